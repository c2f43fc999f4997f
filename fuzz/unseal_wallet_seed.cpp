// Feeds arbitrary bytes to unseal_wallet_seed. Input layout: one byte giving
// the password length (0..32), the password, then the sealed bytes. Fuzz
// builds lower the Argon2id cost, so runs explore the format, not the KDF.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tessal/core/seed_vault.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t password_length = std::min<std::size_t>(data[0] % 33, size - 1);
  const tessal::ByteView password(data + 1, password_length);
  const tessal::ByteView sealed(data + 1 + password_length, size - 1 - password_length);

  auto seed = tessal::unseal_wallet_seed(sealed, password);
  if (!seed) {
    // Every failure has a text in both renderings.
    if (tessal::render_portable(seed.error()).empty() || tessal::render_vault(seed.error()).empty()) std::abort();
    return 0;
  }
  // Whatever opened must seal again and open to the same seed.
  if (password.size() < tessal::kMinSealPasswordBytes) return 0;
  auto resealed = tessal::seal_wallet_seed(*seed, password);
  if (!resealed) std::abort();
  auto reopened = tessal::unseal_wallet_seed(*resealed, password);
  if (!reopened || !std::equal(reopened->bytes().begin(), reopened->bytes().end(), seed->bytes().begin())) std::abort();
  return 0;
}
