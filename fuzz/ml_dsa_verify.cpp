// Arbitrary bytes as an ML-DSA-87 public key, message and signature. Layout:
//   1 byte   public-key length: 0xff for 2591 bytes, 0xfe for 2593, else 2592
//   2 bytes  message length, big-endian (cut to what remains)
//   then the public key, the message, and the rest as the signature.
// A key parses exactly when it has 2592 bytes; a signature of any length
// other than 4627 never verifies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tessal/pq/ml_dsa.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::size_t public_key_length = tessal::pq::kMlDsa87PublicKeyBytes;
  if (data[0] == 0xff) public_key_length -= 1;
  if (data[0] == 0xfe) public_key_length += 1;
  const std::size_t message_length = (std::size_t{data[1]} << 8) | data[2];

  std::span<const std::uint8_t> rest(data + 3, size - 3);
  const auto public_key = rest.first(std::min(public_key_length, rest.size()));
  rest = rest.subspan(public_key.size());
  const auto message = rest.first(std::min(message_length, rest.size()));
  const auto signature = rest.subspan(message.size());

  const auto parsed = tessal::pq::MlDsa87PublicKey::parse(public_key);
  if (parsed.has_value() != (public_key.size() == tessal::pq::kMlDsa87PublicKeyBytes)) std::abort();
  if (!parsed) return 0;
  if (!std::equal(public_key.begin(), public_key.end(), parsed->encoded().begin())) std::abort();
  const bool valid = parsed->verify(message, signature);
  if (valid && signature.size() != tessal::pq::kMlDsa87SignatureBytes) std::abort();
  return 0;
}
