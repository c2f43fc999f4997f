// HKDF (RFC 5869) with SHA-256, SHA-384 or SHA-512, as two separate steps:
// extract (salt, input keying material) -> PRK, and expand (PRK, info) -> L bytes.
//
// References: RFC 5869, sections 2.2 (extract) and 2.3 (expand).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"
#include "tessal/core/secure_memory.hpp"

namespace tessal::crypto {

enum class HkdfHash : std::uint8_t { Sha256, Sha384, Sha512 };

// HashLen in bytes: 32, 48 or 64.
[[nodiscard]] constexpr std::size_t hash_length(HkdfHash hash) noexcept {
  switch (hash) {
    case HkdfHash::Sha256:
      return 32;
    case HkdfHash::Sha384:
      return 48;
    case HkdfHash::Sha512:
      return 64;
  }
  return 0;
}

// The largest L that expand can produce: 255 * HashLen.
[[nodiscard]] constexpr std::size_t hkdf_max_output(HkdfHash hash) noexcept { return 255 * hash_length(hash); }

enum class HkdfError : std::uint8_t {
  OutputTooLong,   // L above 255 * HashLen
  InvalidKey,      // a PRK shorter than HashLen
  Unavailable,     // the library refused the operation
};

// A pseudorandom key from extract, HashLen bytes, wiped when released.
class HkdfPrk {
 public:
  [[nodiscard]] HkdfHash hash() const noexcept { return hash_; }
  [[nodiscard]] ByteView bytes() const noexcept { return ByteView(storage_.data(), hash_length(hash_)); }

 private:
  friend Expected<HkdfPrk, HkdfError> hkdf_extract(HkdfHash, ByteView, ByteView) noexcept;
  explicit HkdfPrk(HkdfHash hash) noexcept : hash_(hash) {}

  HkdfHash hash_;
  SecretArray<64> storage_;
};

// PRK = HMAC-Hash(salt, IKM). An empty salt stands for HashLen zero bytes.
[[nodiscard]] Expected<HkdfPrk, HkdfError> hkdf_extract(HkdfHash hash, ByteView salt,
                                                        ByteView input_keying_material) noexcept;

// OKM = T(1) | T(2) | ... truncated to `output.size()` bytes. Refuses an output
// longer than 255 * HashLen and leaves it zeroed on any failure.
[[nodiscard]] Expected<void, HkdfError> hkdf_expand(const HkdfPrk& prk, ByteView info,
                                                    std::span<std::uint8_t> output) noexcept;

// Expand from a key that did not come from extract (it must be at least HashLen bytes).
[[nodiscard]] Expected<void, HkdfError> hkdf_expand(HkdfHash hash, ByteView prk, ByteView info,
                                                    std::span<std::uint8_t> output) noexcept;

}  // namespace tessal::crypto
