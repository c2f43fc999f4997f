// The application's compiled-in identity. The program reads no configuration
// file, registry value or command-line option of its own.
#pragma once

#include <string_view>

namespace tessal::config {

inline constexpr std::string_view kProductName = "Tessal Wallet";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kApplicationIdentifier = "org.tessal.wallet";
inline constexpr std::string_view kPackageName = "tessal-wallet-desktop";

}  // namespace tessal::config
