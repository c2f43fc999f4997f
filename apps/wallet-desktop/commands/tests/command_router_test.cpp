// The router: byte-exact names, the synchronous save-folder command and the
// argument error texts, driven through the runner's line protocol.
#include <future>

#include "command_runner_harness.hpp"

namespace tessal::commands {
namespace {

using runner_test::json;
using runner_test::request_line;

// Pins the router's command names byte for byte and checks what callers get back. Requests pass
// through the fixture's line-protocol runner for unknown names and for the save-folder command's
// argument table. Direct calls to command_router show three cases: a synchronous command answers
// before the call returns, an asynchronous one is answered later by its task, and an unknown name
// returns false with the responder untouched.
class CommandRouter : public runner_test::CommandFixture {};

TEST(CommandNames, FourteenNamesOfTheirOwnLengths) {
  const struct {
    std::string_view name;
    std::size_t length;
  } rows[] = {
      {"open_wallet", 11},
      {"create_wallet", 13},
      {"create_subaddress", 17},
      {"local_node_status", 17},
      {"backup_wallet_file", 18},
      {"wallet_file_status", 18},
      {"wallet_default_path", 19},
      {"wallet_recovery_phrase", 22},
      {"change_wallet_password", 22},
      {"save_receive_address_record", 27},
      {"wallet_archive_default_wallet", 29},
      {"verify_recipient_address_record", 31},
      {"wallet_save_dialog_default_path", 31},
      {"restore_wallet_from_recovery_phrase", 35},
  };
  // Fails to compile when a command is added to or removed from kCommandNames without a matching
  // row here.
  static_assert(std::size(rows) == kCommandNames.size());
  for (const auto& row : rows) {
    // Guards the literal itself: a typo changes its length, e.g. open_wallet missing a letter
    // gives 10, not 11.
    EXPECT_EQ(row.name.size(), row.length);
    const auto found = find_command(row.name);
    ASSERT_TRUE(found) << row.name;
    // Round trip: the found command must map back to exactly the same bytes.
    EXPECT_EQ(command_name_text(*found), row.name);
  }
}

TEST_F(CommandRouter, UnrecognisedNamesGetTheShellsNotFoundText) {
  // Near misses of real names: case, a leading or trailing space, the empty name, one byte short,
  // a trailing NUL (12 bytes), and same-length variants of the two 31-byte names, so matching must
  // compare every byte and not just the length.
  const std::string names[] = {
      "Open_wallet",
      "OPEN_WALLET",
      "open_wallet ",
      " open_wallet",
      "",
      "open_walle",
      std::string("open_wallet\0", 12),
      "verify_recipient_address_recorD",  // 31 bytes, like two real names
      "wallet_save_dialog_default_pat_",
      "plugin:dialog|open",
  };
  std::vector<std::string> lines;
  for (std::size_t index = 0; index < std::size(names); ++index) {
    ASSERT_FALSE(find_command(names[index])) << index;
    // The arguments are valid for open_wallet, so the name is the only reason to refuse; the loop
    // index doubles as the request id.
    lines.push_back(request_line(index, names[index], json{{"path", "/w/a.tslw"}, {"password", "x"}}));
  }
  // Keyed by the dumped id rather than by position, which is why lookups below use
  // json(index).dump(); by_id also fails the test if any id is answered twice.
  const auto replies = runner_test::by_id(run(lines));
  ASSERT_EQ(replies.size(), std::size(names));
  for (std::size_t index = 0; index < std::size(names); ++index) {
    const auto& reply = replies.at(json(index).dump());
    EXPECT_FALSE(reply.ok);
    // The name is echoed byte for byte, so the empty name yields two spaces between Command and
    // not.
    EXPECT_EQ(reply.payload, "Command " + names[index] + " not found") << index;
  }
}

TEST_F(CommandRouter, SaveDialogFolderReadsItsFileName) {
  runner_test::ScratchDataHome home;
  // Any argument value that is not an object with the exact key filename, including no arguments
  // at all, gets this same missing-key text.
  const std::string missing =
      "invalid args `filename` for command `wallet_save_dialog_default_path`: "
      "command wallet_save_dialog_default_path missing required key filename";
  const std::string mistyped_prefix = "invalid args `filename` for command `wallet_save_dialog_default_path`: ";
  const struct {
    std::optional<json> args;
    bool ok;
    json payload;
  } rows[] = {
      {std::nullopt, false, missing},
      {json::object(), false, missing},
      {json::array({"tessal-wallet.tslw"}), false, missing},
      {json("tessal-wallet.tslw"), false, missing},
      {json{{"Filename", "tessal-wallet.tslw"}}, false, missing},
      {json{{"filename", 5}}, false, mistyped_prefix + "invalid type: integer, expected a string"},
      {json{{"filename", 5.5}}, false, mistyped_prefix + "invalid type: floating point number, expected a string"},
      {json{{"filename", nullptr}}, false, mistyped_prefix + "invalid type: null, expected a string"},
      {json{{"filename", true}}, false, mistyped_prefix + "invalid type: boolean, expected a string"},
      {json{{"filename", json::array()}}, false, mistyped_prefix + "invalid type: sequence, expected a string"},
      {json{{"filename", json::object()}}, false, mistyped_prefix + "invalid type: map, expected a string"},
      {json{{"filename", "other.tslw"}}, false, "недопустимое имя файла кошелька"},
      // Not at low integrity here: no folder to propose.
      {json{{"filename", "tessal-wallet.tslw"}, {"unused", 1}}, true, nullptr},
      {json{{"filename", "tessal-wallet-backup.tslw"}}, true, nullptr},
  };
  for (const auto& row : rows) {
    const auto reply = run_one("wallet_save_dialog_default_path", row.args);
    EXPECT_EQ(reply.ok, row.ok) << (row.args ? row.args->dump() : "no args");
    EXPECT_EQ(reply.payload, row.payload) << (row.args ? row.args->dump() : "no args");
  }
  // The data home was redirected to a scratch folder, and none of the rows may create it.
  EXPECT_FALSE(std::filesystem::exists(home.data_home()));
}

TEST_F(CommandRouter, SynchronousCommandAnswersBeforeTheRouterReturns) {
  std::optional<CommandReply> reply;
  CommandCall call;
  call.name = "wallet_save_dialog_default_path";
  call.arguments = json{{"filename", "tessal-wallet.tslw"}};
  call.responder = std::make_shared<Responder>([&](CommandReply answer) { reply = std::move(answer); });
  call.state = state_;
  EXPECT_TRUE(command_router(std::move(call), services()));
  // Set by the responder during command_router itself, since nothing waits here.
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (CommandReply{CommandReply::Outcome::Success, "null"}));
}

TEST_F(CommandRouter, AsynchronousCommandIsAcceptedAndAnsweredByItsTask) {
  // Without `password` the router still says yes; the task answers later.
  std::promise<CommandReply> replied;
  CommandCall call;
  call.name = "open_wallet";
  call.arguments = json{{"path", "/w/a.tslw"}};
  call.responder = std::make_shared<Responder>([&](CommandReply answer) { replied.set_value(std::move(answer)); });
  call.state = state_;
  EXPECT_TRUE(command_router(std::move(call), services()));
  auto future = replied.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // The error payload is JSON text, hence the escaped quotes around the message.
  EXPECT_EQ(future.get(),
            (CommandReply{CommandReply::Outcome::Error,
                          "\"invalid args `password` for command `open_wallet`: "
                          "command open_wallet missing required key password\""}));
}

TEST_F(CommandRouter, UnrecognisedNameIsReleasedWithoutAReply) {
  bool replied = false;
  auto responder = std::make_shared<Responder>([&](CommandReply) { replied = true; });
  CommandCall call;
  call.name = "open_wallet ";
  call.responder = responder;
  call.state = state_;
  EXPECT_FALSE(command_router(std::move(call), services()));
  EXPECT_FALSE(replied);
  // answered() stays false: the router released the responder without replying.
  EXPECT_FALSE(responder->answered());
}

}  // namespace
}  // namespace tessal::commands
