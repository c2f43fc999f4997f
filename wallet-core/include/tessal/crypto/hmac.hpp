// HMAC-SHA-384 (RFC 2104, FIPS 198-1) over OpenSSL EVP_MAC, one-shot and
// incremental, and a constant-time check of a received tag.
//
// References: RFC 2104, section 2; RFC 4231 (HMAC-SHA-384 test cases).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tessal/core/bytes.hpp"
#include "tessal/core/expected.hpp"

struct evp_mac_ctx_st;

namespace tessal::crypto {

inline constexpr std::size_t kHmacSha384Bytes = 48;
using HmacSha384Tag = std::array<std::uint8_t, kHmacSha384Bytes>;

enum class MacError : std::uint8_t { Unavailable };

// Incremental HMAC-SHA-384. `update` never fails on its own: a library
// failure is remembered and reported by `finish`, so a caller checks once.
class HmacSha384 {
 public:
  [[nodiscard]] static Expected<HmacSha384, MacError> create(ByteView key) noexcept;

  HmacSha384(HmacSha384&&) noexcept;
  HmacSha384& operator=(HmacSha384&&) noexcept;
  ~HmacSha384();

  void update(ByteView message) noexcept;
  // The tag of everything passed to `update`. Call once.
  [[nodiscard]] Expected<HmacSha384Tag, MacError> finish() noexcept;

 private:
  struct ContextFree {
    void operator()(evp_mac_ctx_st* context) const noexcept;
  };
  explicit HmacSha384(std::unique_ptr<evp_mac_ctx_st, ContextFree> context) noexcept;

  std::unique_ptr<evp_mac_ctx_st, ContextFree> context_;
  bool failed_ = false;
};

[[nodiscard]] Expected<HmacSha384Tag, MacError> hmac_sha384(ByteView key, ByteView message) noexcept;

// True when `received` is exactly the expected tag; reads every byte whatever
// the first difference.
[[nodiscard]] bool hmac_sha384_tag_matches(const HmacSha384Tag& expected, ByteView received) noexcept;

}  // namespace tessal::crypto
