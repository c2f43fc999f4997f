// The network every wallet file, key and node answer is bound to.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessal {

inline constexpr std::string_view kNetworkProfileName = "Tessal-TSL-Mainnet-Consensus-v3";
inline constexpr std::uint32_t kNetworkProfileVersion = 3;

// 32 bytes: the ASCII profile name followed by one zero byte.
struct NetworkProfileId {
  std::array<std::uint8_t, 32> bytes{};

  [[nodiscard]] static NetworkProfileId mainnet() noexcept;
  // 64 lower-case hexadecimal digits, the form the chain node reports.
  [[nodiscard]] std::string to_hex() const;

  friend bool operator==(const NetworkProfileId&, const NetworkProfileId&) = default;
};

static_assert(kNetworkProfileName.size() + 1 == 32);

}  // namespace tessal
