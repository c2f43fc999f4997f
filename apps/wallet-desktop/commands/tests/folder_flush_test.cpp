// A write whose last step, the flush of the folder after the rename, fails
// has put the whole file in place under its name. Every job that writes a
// file answers what is then on disk: its result where the file it needed is
// in place, or a text that says the file was written.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "tessal/commands/jobs.hpp"
#include "tessal/commands/unix_clock.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "tessal/platform/fault_injection.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;
using platform::PlatformCall;
using platform::ScopedFault;

// The password the change row sets; afterwards only it may open the wallet.
const std::string kNewPassword = "a brand new password";
// Status text expected for a store with no notes.
constexpr const char* kEmptyStore = "Локальных записей пока нет; сканирование сети ещё не подключено.";
// Status text expected once the store holds notes.
constexpr const char* kStoreWithNotes = "Это локальная сводка; актуальность цепочки пока не проверяется.";

// The answers of the jobs as one line each, so one table can hold them all.
std::string described(const JobOutcome<WalletSummary>& summary) {
  // Flattens a summary to one line, e.g. the bundle row gives the notes status followed by " /
  // notes 2 / sub-address 4"; an error becomes its text unchanged.
  if (!summary) return summary.error();
  std::string line = "summary: " + summary->note_store_status;
  if (summary->note_count) line += " / notes " + std::to_string(*summary->note_count);
  if (summary->subaddress_index) line += " / sub-address " + std::to_string(*summary->subaddress_index);
  return line;
}
std::string described(const JobOutcome<CreatedSubaddress>& created) {
  if (!created) return created.error();
  return "sub-address " + std::to_string(created->account_index) + "/" + std::to_string(created->address_index);
}
std::string described(const JobOutcome<void>& done) { return done ? "done" : done.error(); }

// The text for a failed flush after the wallet file itself was written; it embeds EIO because that
// is what the fault injects.
std::string unconfirmed_save_text(const std::string& path) {
  return "Файл сохранён в " + path + ", но Windows не подтвердила запись каталога: " +
         platform::render_io_error(platform::io_error_from_os_code(EIO)) +
         ". Не удаляйте файл и сделайте резервную копию.";
}

// One wallet's folder; `source` holds the wallet a bundle is made from.
struct Files {
  // Both scratch folders are declared first, since wallet is built from folder and store from
  // wallet, in this order.
  ScratchFolder folder;
  ScratchFolder source;
  std::string wallet = folder.path("w.tslw");
  std::string store = note_store_path(wallet);
  // Kept so that the note store, which is read with the seed, can be checked afterwards.
  WalletSeed seed;

  // A backup bundle at `wallet` carrying two notes and the range (0, 4); no
  // store beside it.
  void make_bundle() {
    // The bundle is made from a plain wallet in the other folder, so files.wallet holds only the
    // bundle.
    const std::string plain = source.path("plain.tslw");
    seed = make_wallet(plain);
    write_note_store(plain, seed, 2, SubaddressRange{0, 4}, std::nullopt);
    if (!write_backup_bundle_file(plain, note_store_path(plain), wallet, as_bytes(kPassword), kMainnet)) {
      throw std::runtime_error("bundle not written");
    }
  }
  // The range recorded in the store beside the wallet; nullopt for a store that records none.
  std::optional<SubaddressRange> stored_range() const { return read_note_store(wallet, seed).range; }
  bool opens_with(const std::string& password) const {
    return static_cast<bool>(open_wallet_file(wallet, as_bytes(password), kMainnet));
  }
};

struct FlushCase {
  const char* name;
  int failing_flush;                                          // counting the job's folder flushes from 0
  // The outer call runs before the fault is armed, so its setup writes are never faulted; only the
  // returned job runs under the fault.
  std::function<std::function<std::string()>(Files&)> job;  // lays the files out, gives the job
  std::function<std::string(const Files&)> expected;
  std::function<void(Files&)> on_disk;
};

std::vector<FlushCase> flush_cases() {
  // Jobs keep files by reference; each Files outlives its job within one loop pass.
  const auto open_job = [](Files& files) {
    return [&files] { return described(open_wallet_blocking(open_request(new_gate(), files.wallet, kPassword))); };
  };
  const auto subaddress_job = [](Files& files) {
    return [&files] {
      return described(create_subaddress_blocking(open_request(new_gate(), files.wallet, kPassword)));
    };
  };
  const auto create_job = [](Files& files) {
    return [&files] { return described(create_wallet_blocking(open_request(new_gate(), files.wallet, kPassword))); };
  };
  const auto restore_job = [](Files& files) {
    // The seed is made at setup and kept in files so the restored store can be read with it
    // afterwards.
    files.seed = std::move(generate_wallet_seed().value());
    auto phrase = recovery_phrase_from_seed(files.seed).value();
    // The phrase is copied into the capture so that the job owns it.
    return [&files, words = std::string(phrase.begin(), phrase.end())] {
      return described(restore_wallet_from_recovery_phrase_blocking(
          RestoreRequest{SecretString(std::string(kPassword)), files.wallet, SecretString(std::string(words)), new_gate()}));
    };
  };
  const auto text = [](std::string line) { return [line](const Files&) { return line; }; };
  const auto store_holds = [](std::optional<SubaddressRange> range) {
    return [range](Files& files) { EXPECT_EQ(files.stored_range(), range); };
  };
  const auto wallet_opens = [](Files& files) {
    EXPECT_TRUE(files.opens_with(kPassword));
    EXPECT_TRUE(std::filesystem::exists(files.store));
  };

  return {
      {"open: the bundle's store", 0,
       [=](Files& files) {
         // Opening a bundle writes its store. With that flush failing, the job still answers the
         // full summary, and the store holds the bundle's range.
         files.make_bundle();
         return open_job(files);
       },
       text(std::string("summary: ") + kStoreWithNotes + " / notes 2 / sub-address 4"), store_holds(SubaddressRange{0, 4})},
      {"summary: the empty store", 0,
       [=](Files& files) {
         // No store beside the wallet, so opening writes an empty one, and that flush fails.
         files.seed = make_wallet(files.wallet, kPassword, NoteStoreBeside::No);
         return open_job(files);
       },
       text(std::string("summary: ") + kEmptyStore + " / notes 0"), store_holds(std::nullopt)},
      {"create: the wallet file", 0, create_job, [](const Files& files) { return unconfirmed_save_text(files.wallet); },
       [](Files& files) {
         // Flush 0 is the wallet file's own: the job answers with the saved-but-unconfirmed text
         // and stops before making a store.
         EXPECT_TRUE(files.opens_with(kPassword));
         EXPECT_FALSE(std::filesystem::exists(files.store));  // no summary was made
       }},
      {"create: its note store", 1, create_job, text(std::string("summary: ") + kEmptyStore + " / notes 0"),
       wallet_opens},
      {"restore: the wallet file", 0, restore_job,
       [](const Files& files) { return unconfirmed_save_text(files.wallet); },
       [](Files& files) { EXPECT_TRUE(files.opens_with(kPassword)); }},
      {"restore: its note store", 1, restore_job, text(std::string("summary: ") + kEmptyStore + " / notes 0"),
       store_holds(std::nullopt)},
      {"sub-address: the empty store", 0,
       [=](Files& files) {
         // The first sub-address goes into a freshly written store: index 0/0 and range {0, 0}.
         files.seed = make_wallet(files.wallet, kPassword, NoteStoreBeside::No);
         return subaddress_job(files);
       },
       text("sub-address 0/0"), store_holds(SubaddressRange{0, 0})},
      {"sub-address: the bundle's store", 0,
       [=](Files& files) {
         // The bundle's range {0, 4} grows to {0, 5}, so the new index is 5.
         files.make_bundle();
         return subaddress_job(files);
       },
       text("sub-address 0/5"), store_holds(SubaddressRange{0, 5})},
      {"sub-address: the new range", 0,
       [=](Files& files) {
         files.seed = make_wallet(files.wallet);
         write_note_store(files.wallet, files.seed, 1, SubaddressRange{0, 7}, std::nullopt);
         return subaddress_job(files);
       },
       text("sub-address 0/8"),
       [](Files& files) {
         // The widened range is on disk despite the failed flush.
         EXPECT_EQ(files.stored_range(), (SubaddressRange{0, 8}));
         // The index was issued: the next call goes on after it.
         EXPECT_EQ(described(create_subaddress_blocking(open_request(new_gate(), files.wallet, kPassword))),
                   "sub-address 0/9");
       }},
      {"sub-address: the new range after the empty store", 1,
       [=](Files& files) {
         // Flush 1 fails here, the one after the empty store's, yet the answer and the range match
         // the flush-0 case.
         files.seed = make_wallet(files.wallet, kPassword, NoteStoreBeside::No);
         return subaddress_job(files);
       },
       text("sub-address 0/0"), store_holds(SubaddressRange{0, 0})},
      {"password change", 0,
       [](Files& files) {
         files.seed = make_wallet(files.wallet);
         return [&files] {
           // The change answers with its own unconfirmed text, yet the file already takes only the
           // new password.
           return described(change_wallet_password_blocking(PasswordChangeRequest{
               SecretString(std::string(kPassword)), SecretString(std::string(kNewPassword)), files.wallet, new_gate()}));
         };
       },
       text("файл обновлён, но операционная система не подтвердила сохранение каталога; не удаляйте резервные копии"),
       [](Files& files) {
         EXPECT_TRUE(files.opens_with(kNewPassword));
         EXPECT_FALSE(files.opens_with(kPassword));
       }},
      {"backup", 0,
       [](Files& files) {
         files.seed = make_wallet(files.source.path("plain.tslw"));
         return [&files] {
           // The bundle goes to files.wallet and opens with the password it was made under.
           return described(backup_wallet_file_blocking(
               BackupRequest{SecretString(std::string(kPassword)), files.source.path("plain.tslw"), files.wallet, new_gate()}));
         };
       },
       text("резервная копия создана, но операционная система не подтвердила запись каталога"),
       [](Files& files) { EXPECT_TRUE(files.opens_with(kPassword)); }},
      {"address record export", 0,
       [](Files& files) {
         files.seed = std::move(generate_wallet_seed().value());
         // The record window and the identity give the exported bytes and the short address saved
         // with them.
         const auto window = current_address_record_window().value();
         const auto identity = derive_primary_receive_identity(files.seed, kMainnet, window.low, window.high).value();
         AddressRecordExport request{std::vector<std::uint8_t>(identity.record.begin(), identity.record.end()),
                                     receive_identity_short_address(identity).value(), files.folder.path("me.tslr")};
         // This job answers done even with the flush failing; the file on disk then holds 8841
         // bytes.
         return [request]() mutable { return described(save_receive_address_record_blocking(std::move(request))); };
       },
       text("done"), [](Files& files) { EXPECT_EQ(read_bytes(files.folder.path("me.tslr")).size(), 8841u); }},
  };
}

// Each row gets fresh files, lays them out, runs its job with one folder flush failing, then
// compares the answer and checks the disk.
TEST(FolderFlush, EveryJobAnswersWhatIsOnDisk) {
  for (const auto& row : flush_cases()) {
    SCOPED_TRACE(row.name);
    Files files;
    auto job = row.job(files);
    std::string answer;
    {
      // Fails the folder flush numbered failing_flush with EIO, only within this block.
      ScopedFault folder_flush(PlatformCall::SyncDirectory, EIO, row.failing_flush, 1);
      answer = job();
      // Without the planned flush, the row would pass without testing anything.
      EXPECT_GT(folder_flush.calls_seen(), row.failing_flush) << "the planned flush never came";
    }
    EXPECT_EQ(answer, row.expected(files));
    // The disk checks run after the fault is gone, so follow-up opens and calls behave normally.
    row.on_disk(files);
  }
}

}  // namespace
}  // namespace tessal::commands
