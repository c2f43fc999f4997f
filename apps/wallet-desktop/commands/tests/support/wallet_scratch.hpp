// A fresh temporary folder for one test, removed afterwards, and small helpers
// to put wallet files into it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessal/commands/job_requests.hpp"

namespace tessal::commands::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, which needs the string's writable buffer, and
    // creates a new unique folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessal-commands-XXXXXX").string();
    // Throwing stops the test before it writes anywhere outside a folder of its own.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a failed cleanup is ignored.
    std::filesystem::remove_all(root_, ignored);
  }
  // Copying is deleted so that only one object ever removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (root_ / name).string(); }
  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  // Every name in the folder, sorted.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> result;
    // Only the folder's own entries are listed, not subfolders, and only their file names rather
    // than full paths.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) result.push_back(entry.path().filename());
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::filesystem::path root_;
};

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads raw bytes through the stream buffer. A file that cannot be opened yields an empty
  // vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream truncates any existing file, and write failures are not reported.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

inline SecretString secret(std::string text) { return SecretString(std::move(text)); }

// Parameters come in the order path, password, gate, while the request is built as password, path,
// gate.
inline WalletOpenRequest open_request(const std::string& path, std::string password, GateHandle gate) {
  return WalletOpenRequest{secret(std::move(password)), path, std::move(gate)};
}

}  // namespace tessal::commands::test
