/*
 * Moves an existing default wallet file, and its note store if present, to timestamped backup
 * names under the wallet gate. It returns the archived wallet path as text, or nothing when there
 * is no wallet. Names come from the wallet's file name and the current Unix seconds. Renames never
 * replace an existing file; the note store moves first and is moved back if the wallet rename
 * fails, and the folder is flushed afterwards.
 */
#include "tessal/commands/default_wallet_archive.hpp"

#include "tessal/commands/error_texts.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/platform/files.hpp"
#include "tessal/platform/path_text.hpp"

namespace tessal::commands {
namespace {

struct ArchiveNames {
  std::filesystem::path wallet;
  std::filesystem::path note_store;
  std::filesystem::path archived_wallet;
  std::filesystem::path archived_note_store;
};

// Both archived names are built from the wallet's file name, in its folder.
ArchiveNames archive_names(const std::filesystem::path& wallet_path, std::uint64_t seconds) {
  // A file name whose display text differs from its native string is swapped for the default name;
  // for example, wallet.dat at second 1000 gives wallet.dat.1000.bak and
  // wallet.dat.1000.notes-v1.bak.
  const std::filesystem::path file_name = wallet_path.filename();
  const bool is_text = !file_name.empty() && platform::path_display_text(file_name) == file_name.string();
  const std::string base = is_text ? file_name.string() : std::string(kDefaultWalletFileName);
  const std::string stamp = "." + std::to_string(seconds);

  ArchiveNames names;
  names.wallet = wallet_path;
  names.note_store = note_store_path(wallet_path.string());
  names.archived_wallet = wallet_path;
  names.archived_wallet.replace_filename(base + stamp + ".bak");
  names.archived_note_store = wallet_path;
  names.archived_note_store.replace_filename(base + stamp + ".notes-v1.bak");
  return names;
}

JobOutcome<std::optional<std::string>> archive(const std::filesystem::path& wallet_path, SystemClockSource clock) {
  const auto wallet_existence = platform::file_existence(wallet_path);
  if (!wallet_existence) return fail(describe_write_error(wallet_path, wallet_existence.error()));
  // A missing wallet is a success with an empty result, and nothing is renamed.
  if (*wallet_existence == platform::Existence::Missing) return std::optional<std::string>{};

  // The stamp comes from the supplied clock, and a time that cannot be expressed as Unix seconds
  // fails the job.
  const auto seconds = unix_seconds_at(clock());
  if (!seconds) return fail(seconds.error());
  const ArchiveNames names = archive_names(wallet_path, *seconds);

  const auto store_existence = platform::file_existence(names.note_store);
  if (!store_existence) return fail(describe_write_error(names.note_store, store_existence.error()));
  const bool store_present = *store_existence == platform::Existence::Exists;

  // Never onto an existing name: an archive made within the same second stays.
  if (store_present) {
    // The note store moves before the wallet, so a failure here leaves both files where they were.
    if (auto moved = platform::rename_without_replacing(names.note_store, names.archived_note_store); !moved) {
      return fail(describe_write_error(names.archived_note_store, moved.error()));
    }
  }
  if (auto moved = platform::rename_without_replacing(names.wallet, names.archived_wallet); !moved) {
    // The wallet stays in place, so its notes go back beside it.
    if (store_present) (void)platform::rename_without_replacing(names.archived_note_store, names.note_store);
    return fail(describe_write_error(names.archived_wallet, moved.error()));
  }
  // The renames are done; a folder that cannot be flushed changes nothing in the answer.
  (void)platform::sync_directory(wallet_path.parent_path());
  return std::optional<std::string>(platform::path_display_text(names.archived_wallet));
}

}  // namespace

JobOutcome<std::optional<std::string>> archive_default_wallet(DefaultWalletLocation location, GateHandle gate) {
  // Uses the system clock for the stamp.
  return archive_default_wallet_at(std::move(location), std::move(gate), [] { return std::chrono::system_clock::now(); });
}

JobOutcome<std::optional<std::string>> archive_default_wallet_at(DefaultWalletLocation location, GateHandle gate,
                                                                 SystemClockSource clock) {
  // The archive runs inside run_gated with the wallet's gate.
  return run_gated(*gate, [&] { return archive(location.path, clock); });
}

}  // namespace tessal::commands
