// The folders the program keeps for itself (the application's data folder and
// the web view's data folder) and what is created inside them stay the user's
// alone: the web engine writes its storage there (the local storage holds the
// wallet's path), with the modes it chooses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessal::shell {

// Creates `folder` and every missing ancestor, new ones 0700. When `folder`
// already exists with group or other bits, they are taken off it (its owner
// bits stay). A symbolic link in its place is left as it is: nothing is
// tightened through a link. The error is the system's text.
[[nodiscard]] std::optional<std::string> make_private_folder(const std::filesystem::path& folder);

// The process's file mode creation mask becomes 077, so that files and folders
// made by the web engine's processes (which inherit it) carry no group or
// other bits. The program's own files are 0600 and its folders 0700 anyway.
// Call it in main before any thread exists.
void keep_new_files_private() noexcept;

}  // namespace tessal::shell
