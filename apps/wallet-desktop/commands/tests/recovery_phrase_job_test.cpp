/*
 * Tests the blocking job that reads out a wallet's recovery phrase. The first test makes a wallet
 * with no note store beside it and then a backup bundle from it. It asks both files for the phrase
 * and turns the phrase back into a seed, which must match the original seed and primary address.
 * It also checks that neither folder gains a file. The second test drives refusal cases through a
 * table and compares each error text exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tessal/commands/jobs.hpp"
#include "tessal/core/recovery_phrase.hpp"
#include "workflow_files.hpp"

namespace tessal::commands {
namespace {

using namespace workflow_test;

TEST(WalletRecoveryPhrase, PlainFileAndItsBundleGiveThePhraseThatRestoresTheWallet) {
  ScratchFolder folder, copy_folder;
  const std::string wallet = folder.path("w.tslw");
  const WalletSeed seed = make_wallet(wallet, kPassword, NoteStoreBeside::No);
  const std::string bundle = copy_folder.path("backup.tslw");
  ASSERT_TRUE(write_backup_bundle_file(wallet, note_store_path(wallet), bundle, as_bytes(kPassword), kMainnet));
  // Folder listings are taken before any job runs, so the checks at the end can show that reading
  // the phrase wrote nothing.
  const auto names = folder.names();
  const auto copy_names = copy_folder.names();

  for (const std::string& path : {wallet, bundle}) {
    SCOPED_TRACE(path);
    auto phrase = wallet_recovery_phrase_blocking(open_request(new_gate(), path, kPassword));
    ASSERT_TRUE(phrase) << phrase.error();
    // The phrase must contain 23 spaces with no two in a row.
    EXPECT_EQ(std::count(phrase->begin(), phrase->end(), ' '), 23);
    EXPECT_EQ(phrase->find("  "), SecureString::npos);
    // The secure buffer must hold no spare capacity beyond the phrase text.
    EXPECT_EQ(phrase->size(), phrase->capacity());

    // The phrase is moved into the conversion, so it must not be read after this line.
    const auto restored = seed_from_recovery_phrase(std::move(*phrase));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(std::equal(restored->bytes().begin(), restored->bytes().end(), seed.bytes().begin()));
    EXPECT_EQ(primary_address(*restored), primary_address(seed));
  }
  // Neither file gained a note store.
  EXPECT_EQ(folder.names(), names);
  EXPECT_EQ(copy_folder.names(), copy_names);
}

TEST(WalletRecoveryPhrase, RefusalsAnswerTheirText) {
  ScratchFolder folder;
  const std::string wallet = folder.path("w.tslw");
  (void)make_wallet(wallet);
  // A gate whose gated job threw must afterwards answer kGatePoisonedText; the case table relies
  // on this gate being poisoned here.
  const auto poisoned = new_gate();
  EXPECT_THROW((void)run_gated(*poisoned, []() -> JobOutcome<int> { throw std::runtime_error("fault"); }),
               std::runtime_error);

  // An empty password and a 1025-byte password share one length refusal. A missing wallet's text
  // must include the full path it was asked for.
  const struct {
    std::string path;
    std::string password;
    GateHandle gate;
    std::string expected;
  } cases[] = {
      {wallet, "", new_gate(), "пароль кошелька имеет недопустимую длину"},
      {wallet, std::string(1025, 'p'), new_gate(), "пароль кошелька имеет недопустимую длину"},
      {wallet, "", poisoned, std::string(kGatePoisonedText)},
      {wallet, "Correct horse battery", new_gate(), "неверный пароль или повреждённый файл кошелька"},
      {folder.path("absent.tslw"), kPassword, new_gate(),
       "файл кошелька не найден по пути " + folder.path("absent.tslw") +
           " — возможно, он перемещён или удалён. Выберите другой файл или смените кошелёк."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expected);
    const auto outcome = wallet_recovery_phrase_blocking(open_request(row.gate, row.path, row.password));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), row.expected);
  }
}

}  // namespace
}  // namespace tessal::commands
