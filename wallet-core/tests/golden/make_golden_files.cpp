// Re-makes the fixed-bytes files from their fixed inputs (golden_inputs.hpp):
//   build/<preset>/wallet-core/make_golden_files wallet-core/tests/vectors
// writes own/golden-wallet.tslw, own/golden-wallet.tslw.notes-v1 and
// own/golden-backup.tslw under the given folder. The files only change when
// the inputs, the formats or the cryptography change; that is what their
// test is there to notice.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "golden_inputs.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessal;
  if (argc != 2) {
    std::cerr << "usage: make_golden_files <vectors folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const auto wallet = golden::seal_wallet_file();
  const auto note_store = golden::seal_golden_note_store();
  const auto backup = note_store ? golden::seal_backup_bundle(*note_store) : std::nullopt;
  if (!wallet || !note_store || !backup) {
    std::cerr << "sealing failed\n";
    return 1;
  }
  if (!write_file(folder / golden::kWalletFile, *wallet) || !write_file(folder / golden::kNoteStoreFile, *note_store) ||
      !write_file(folder / golden::kBackupFile, *backup)) {
    std::cerr << "cannot write under " << folder << "\n";
    return 1;
  }
  return 0;
}
