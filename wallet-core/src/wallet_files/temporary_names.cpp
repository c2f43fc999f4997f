/*
 * Draws random file-name suffixes from the operating system's random source and finds the folder
 * that holds a path, for temporary files written beside a wallet file.
 */
#include "wallet_files/temporary_names.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "tessal/platform/os_random.hpp"

namespace tessal::wallet_files {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
static_assert(kAlphabet.size() == 62);

// 248 = 4 * 62: bytes at or above it are dropped so each character is uniform.
constexpr std::uint8_t kUniformBound = 248;

constexpr std::string_view kRandomUnavailable = "operating-system random source is unavailable";

}  // namespace

Expected<std::string, platform::IoError> random_temporary_name(std::string_view prefix) {
  std::string name(prefix);
  std::array<std::uint8_t, 16> pool{};
  // Starting at the pool's end forces a refill on the first pass; 16 random bytes are fetched at a
  // time.
  std::size_t used = pool.size();
  while (name.size() < prefix.size() + kTemporarySuffixCharacters) {
    if (used == pool.size()) {
      if (!platform::fill_os_random(pool)) {
        return fail(platform::io_error_without_code(platform::IoErrorKind::Other, kRandomUnavailable));
      }
      used = 0;
    }
    const std::uint8_t draw = pool[used++];
    // For example 247 maps to 247 % 62 = 61, the character '9', while 250 is skipped and the next
    // byte drawn.
    if (draw < kUniformBound) name.push_back(kAlphabet[draw % kAlphabet.size()]);
  }
  return name;
}

std::filesystem::path containing_folder(const std::filesystem::path& path) {
  std::filesystem::path parent = path.parent_path();
  // A bare file name gives "." rather than an empty path.
  if (parent.empty()) return ".";
  return parent;
}

}  // namespace tessal::wallet_files
