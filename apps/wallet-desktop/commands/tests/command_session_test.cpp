// A whole user session through the runner, on real files with the real jobs:
// create, open, sub-address, export and check a record, the phrase, a new
// password, a backup and its opening, a restore, archiving the default wallet.
#include "command_runner_harness.hpp"

namespace tessal::commands {
namespace {

using runner_test::json;

// Plays one user session through a single LiveRunner, on real files in a scratch data home,
// sending one request and waiting for its reply before the next. The fixture base's runtime, jobs
// and managed state are built before these members, so the runner starts with valid services.
// home_ is declared before runner_, so the data folder is redirected before the runner starts and
// restored only after the runner is destroyed.
class CommandSession : public runner_test::CommandFixture {
 protected:
  // One call at a time, in one runner, the way the page makes them.
  runner_test::ReplyLine call(std::string_view command, json args = json::object()) {
    // Ids count up from 1, and because each reply is awaited before the next send, the reply
    // belongs to this request.
    runner_.send(runner_test::request_line(++last_id_, command, std::move(args)));
    auto reply = runner_.next_reply();
    // A missing reply is recorded as a failure, and an empty ReplyLine (not ok, null payload) lets
    // the session go on.
    if (!reply) ADD_FAILURE() << command << ": no reply";
    return reply.value_or(runner_test::ReplyLine{});
  }
  json value_of(std::string_view command, json args = json::object()) {
    auto reply = call(command, std::move(args));
    // Used for steps that must succeed; the payload is then the value.
    EXPECT_TRUE(reply.ok) << command << ": " << reply.payload;
    return reply.payload;
  }

  runner_test::ScratchDataHome home_;
  runner_test::LiveRunner runner_{services(), state_};
  int last_id_ = 0;
};

TEST_F(CommandSession, FromANewWalletToAnArchivedDefaultWallet) {
  const std::string wallet = home_.path("session.tslw");
  const std::string password = "correct horse battery";
  const std::string new_password = "пароль подлиннее";

  EXPECT_EQ(value_of("wallet_file_status", {{"path", wallet}}), (json{{"exists", false}, {"isFile", false}}));
  const json created = value_of("create_wallet", {{"path", wallet}, {"password", password}});
  ASSERT_TRUE(created.is_object());
  const json address = created.at("receiveAddress");
  const json record = created.at("receiveRecord");
  EXPECT_EQ(created.at("networkProfileVersion"), 3);
  EXPECT_EQ(value_of("wallet_file_status", {{"path", wallet}}), (json{{"exists", true}, {"isFile", true}}));

  EXPECT_EQ(value_of("open_wallet", {{"path", wallet}, {"password", password}}).at("receiveAddress"), address);
  const auto wrong = call("open_wallet", {{"path", wallet}, {"password", "not the password"}});
  EXPECT_FALSE(wrong.ok);
  // The refusal must not echo the password it was given.
  EXPECT_EQ(wrong.payload.get<std::string>().find("not the password"), std::string::npos);

  const json subaddress = value_of("create_subaddress", {{"path", wallet}, {"password", password}});
  EXPECT_TRUE(subaddress.at("address").is_string());
  // Opening afterwards must report the sub-address just made.
  EXPECT_EQ(value_of("open_wallet", {{"path", wallet}, {"password", password}}).at("subaddressAddress"),
            subaddress.at("address"));

  const std::string record_path = home_.path("receive.tslr");
  EXPECT_EQ(value_of("save_receive_address_record", {{"path", record_path}, {"address", address}, {"record", record}}),
            nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(record_path));
  const json verified = value_of("verify_recipient_address_record", {{"address", address}, {"recordPath", record_path}});
  EXPECT_EQ(verified.at("networkProfileVersion"), 3);

  const json phrase = value_of("wallet_recovery_phrase", {{"path", wallet}, {"password", password}});
  ASSERT_TRUE(phrase.is_string());
  EXPECT_GT(phrase.get<std::string>().size(), 0u);

  EXPECT_EQ(value_of("change_wallet_password",
                     {{"path", wallet}, {"currentPassword", password}, {"newPassword", new_password}}),
            nullptr);
  // The old password no longer opens the file, while the new one gives the same receive address.
  EXPECT_FALSE(call("open_wallet", {{"path", wallet}, {"password", password}}).ok);
  EXPECT_EQ(value_of("open_wallet", {{"path", wallet}, {"password", new_password}}).at("receiveAddress"), address);

  const std::string backup = home_.path("session-backup.tslw");
  EXPECT_EQ(value_of("backup_wallet_file",
                     {{"sourcePath", wallet}, {"destinationPath", backup}, {"password", new_password}}),
            nullptr);
  // The backup carries the current password and the same keys.
  EXPECT_EQ(value_of("open_wallet", {{"path", backup}, {"password", new_password}}).at("receiveAddress"), address);

  const std::string restored = home_.path("restored.tslw");
  // The phrase alone fixes the keys: restoring it under another password gives the same receive
  // address.
  EXPECT_EQ(value_of("restore_wallet_from_recovery_phrase",
                     {{"path", restored}, {"phrase", phrase}, {"password", password}})
                .at("receiveAddress"),
            address);

  // The default wallet: made, then moved aside; a second archive finds none.
  const json location = value_of("wallet_default_path");
  const std::string default_wallet = location.at("path");
  EXPECT_TRUE(value_of("create_wallet", {{"path", default_wallet}, {"password", password}}).is_object());
  // Returns the path the default wallet was moved to; the original path is then empty, and a
  // second call answers null.
  const json archived = value_of("wallet_archive_default_wallet");
  ASSERT_TRUE(archived.is_string());
  EXPECT_TRUE(std::filesystem::is_regular_file(archived.get<std::string>()));
  EXPECT_FALSE(std::filesystem::exists(default_wallet));
  EXPECT_EQ(value_of("wallet_archive_default_wallet"), nullptr);

  runner_.finish();
  // finish closes the input and joins, so every reply has been read and none is left over.
  EXPECT_EQ(runner_.waiting_replies(), 0u);
  // No job left the shared gate poisoned.
  EXPECT_FALSE(state_->gate->poisoned());
}

}  // namespace
}  // namespace tessal::commands
