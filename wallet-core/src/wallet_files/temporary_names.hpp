// Random names for the temporary files beside a wallet file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tessal/core/expected.hpp"
#include "tessal/platform/io_error.hpp"

namespace tessal::wallet_files {

// How many names are tried before giving up on collisions.
inline constexpr int kTemporaryNameAttempts = 65'536;

inline constexpr std::size_t kTemporarySuffixCharacters = 6;

// `prefix` followed by six characters, each drawn uniformly from A-Z, a-z, 0-9.
[[nodiscard]] Expected<std::string, platform::IoError> random_temporary_name(std::string_view prefix);

// The folder holding `path`: its parent, or "." when it has none.
[[nodiscard]] std::filesystem::path containing_folder(const std::filesystem::path& path);

}  // namespace tessal::wallet_files
