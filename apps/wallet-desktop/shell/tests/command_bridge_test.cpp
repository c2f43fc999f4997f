/*
 * Checks that CommandBridge turns each call from a page into exactly one reply, whether the call
 * is refused, sent to the shell host or sent to the router. FakeHost records each shell command
 * and answers it at once. BridgeTest::call builds a new bridge for each call. The bridge's post
 * function queues its tasks, and drain runs them on the test thread, so replies are counted only
 * after the posted work has run. The last test checks the message reader, the reply envelope and
 * the window label substitution separately.
 */
#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "command_bridge.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell {
namespace {

using nlohmann::json;

// The engine's side, recorded; answers at once.
class FakeHost final : public ShellCommandHost {
 public:
  // Records the label and the command's enum value, so minimize shows up as "window main 0", then
  // answers with a JSON null.
  void window_command(const std::string& label, WindowCommand command, ReplySink reply) override {
    calls.push_back("window " + label + " " + std::to_string(static_cast<int>(command)));
    reply({CommandReply::Outcome::Success, "null"});
  }
  // An absent title records as an empty string. The reply is a JSON-encoded string path.
  void file_dialog(const std::string& label, FileDialogRequest request, ReplySink reply) override {
    calls.push_back("file " + label + " " + request.title.value_or(""));
    reply({CommandReply::Outcome::Success, "\"/picked.tslw\""});
  }
  void message_dialog(const std::string&, MessageDialogRequest, ReplySink reply) override {
    calls.push_back("message");
    reply({CommandReply::Outcome::Success, "\"Ok\""});
  }
  // The recorded host calls, in arrival order. The refusal test expects this to stay empty.
  std::vector<std::string> calls;
};

// Each call builds its own bridge with a fresh ManagedState, so no state carries over from one
// call to the next within a test.
class BridgeTest : public ::testing::Test {
 protected:
  // Runs posted work the way the main loop would, here on the test thread.
  void drain() {
    // Loops until the queue is empty, so a task that posts more work still has that work run
    // before drain returns.
    for (;;) {
      std::function<void()> task;
      {
        // The lock covers only the pop, so a task that posts again can take the same mutex without
        // deadlocking.
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  // The bridge and its post function live only inside this call. Any task still queued after drain
  // would refer to a bridge that no longer exists, so draining before returning is required.
  std::vector<CommandReply> call(CommandHandler handler, BridgeCall bridge_call) {
    CommandBridge bridge(authority_, host_, std::move(handler), std::make_shared<commands::ManagedState>(),
                         [this](std::function<void()> task) {
                           std::lock_guard lock(mutex_);
                           queue_.push_back(std::move(task));
                         });
    std::vector<CommandReply> replies;
    // The reply sink captures replies by reference, and that vector stays alive until drain has
    // finished.
    bridge.dispatch(std::move(bridge_call), [&replies](CommandReply reply) { replies.push_back(std::move(reply)); });
    drain();
    return replies;
  }

  // Builds a call that passes the window checks. The refusal cases alter one field at a time to
  // show which check turns a call away.
  static BridgeCall from_main(std::string command, json arguments = json::object()) {
    return BridgeCall{std::move(command), std::move(arguments), "main", "main", true};
  }

  config::PermissionAuthority authority_ = config::permission_authority();
  FakeHost host_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// Any test that expects refusal or host handling fails if the router is reached.
CommandHandler never_called() {
  return [](commands::CommandCall call) -> bool {
    ADD_FAILURE() << "the router was called for " << call.name;
    return false;
  };
}

// Covers both a command missing from the permissions and one that is known. A call with its last
// flag false, or with the "other" labels, is refused with the same text. The refusal arrives as a
// JSON-encoded string.
TEST_F(BridgeTest, RefusedCallsNeverReachNativeCode) {
  const struct {
    BridgeCall call;
    std::string refusal;
  } cases[] = {
      {from_main("plugin:dialog|message", {{"message", "x"}}), "Command plugin:dialog|message not allowed by ACL"},
      {from_main("plugin:window|set_focus"), "Command plugin:window|set_focus not allowed by ACL"},
      {from_main("no_such_command"), "Command no_such_command not allowed by ACL"},
      {{"wallet_default_path", json::object(), "main", "main", false}, "Command wallet_default_path not allowed by ACL"},
      {{"plugin:window|close", json::object(), "other", "other", true}, "Command plugin:window|close not allowed by ACL"},
  };
  for (const auto& row : cases) {
    const auto replies = call(never_called(), row.call);
    ASSERT_EQ(replies.size(), 1u) << row.call.command;
    EXPECT_EQ(replies[0], (CommandReply{CommandReply::Outcome::Error, json(row.refusal).dump()}));
  }
  // Refusal happens before the host as well as before the router.
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(BridgeTest, ShellCommandsGoToTheHostWithTheirLabel) {
  EXPECT_EQ(call(never_called(), from_main("plugin:window|minimize", {{"label", "main"}}))[0].json, "null");
  EXPECT_EQ(call(never_called(), from_main("plugin:dialog|save", {{"options", {{"title", "T"}}}}))[0].json,
            "\"/picked.tslw\"");
  // The options are a number rather than an object, so the call fails to parse. It yields an error
  // and no host call, which is why only two calls are recorded.
  const auto bad = call(never_called(), from_main("plugin:dialog|open", {{"options", 3}}));
  EXPECT_EQ(bad[0].outcome, CommandReply::Outcome::Error);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"window main 0", "file main T"}));
}

TEST_F(BridgeTest, RouterRepliesFromAnotherThreadArriveOnceThroughThePost) {
  std::thread worker;
  const auto replies = call(
      [&worker](commands::CommandCall routed) {
        EXPECT_EQ(routed.name, "wallet_file_status");
        EXPECT_EQ(routed.arguments, json({{"path", "/a.tslw"}}));
        // The responder is copied into the worker. Answering through it from another thread must
        // still reach the sink through the post, and only the first answer counts.
        worker = std::thread([responder = routed.responder] {
          responder->succeed("{\"exists\":false}");
          responder->succeed("{\"exists\":true}");  // dropped
        });
        // The join comes before returning true, so both succeed calls have happened before drain
        // runs the posted reply.
        worker.join();
        return true;
      },
      from_main("wallet_file_status", {{"path", "/a.tslw"}}));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].json, "{\"exists\":false}");
}

// Returning false means the router does not know the command. Returning true without answering, or
// throwing, both end with the same "ended without an answer" error.
TEST_F(BridgeTest, EveryWayOutOfTheRouterSettlesTheCall) {
  const struct {
    const char* what;
    CommandHandler handler;
    std::string expected_error;
  } cases[] = {
      {"unknown to the router", [](commands::CommandCall) { return false; },
       json("Command open_wallet not found").dump()},
      {"dropped unanswered", [](commands::CommandCall) { return true; },
       json("Command open_wallet ended without an answer").dump()},
      {"threw", [](commands::CommandCall) -> bool { throw std::runtime_error("x"); },
       json("Command open_wallet ended without an answer").dump()},
  };
  // The fault hook is replaced with one that does nothing while the throwing handler runs, then
  // restored after the loop.
  system::FaultHook previous = system::take_fault_hook();
  system::set_fault_hook([](const system::FaultInfo&) {});
  for (const auto& row : cases) {
    const auto replies = call(row.handler, from_main("open_wallet"));
    ASSERT_EQ(replies.size(), 1u) << row.what;
    EXPECT_EQ(replies[0], (CommandReply{CommandReply::Outcome::Error, row.expected_error})) << row.what;
  }
  system::set_fault_hook(std::move(previous));
}

TEST(BridgeMessages, ReadAndAnswer) {
  // A message needs an object with a string command. "args" is optional and defaults to an empty
  // object.
  auto read = read_bridge_message(R"({"command":"open_wallet","args":{"path":"/a"}})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->command, "open_wallet");
  EXPECT_EQ(read->arguments, json({{"path", "/a"}}));
  EXPECT_EQ(read_bridge_message(R"({"command":"x"})")->arguments, json::object());
  // Rejects an empty text, an array, a non-string command, a missing command and JSON that does
  // not parse.
  for (std::string_view bad : {"", "[]", "{\"command\":1}", "{\"args\":{}}", "{"}) {
    EXPECT_FALSE(read_bridge_message(bad)) << bad;
  }
  // The reply's JSON text is spliced in as the value, and ok mirrors the outcome.
  EXPECT_EQ(reply_envelope({CommandReply::Outcome::Success, "{\"a\":1}"}).view(), R"({"ok":true,"value":{"a":1}})");
  EXPECT_EQ(reply_envelope({CommandReply::Outcome::Error, "\"нет\""}).view(), R"({"ok":false,"value":"нет"})");
  // An empty JSON text becomes null rather than an empty value.
  EXPECT_EQ(reply_envelope({CommandReply::Outcome::Success, ""}).view(), R"({"ok":true,"value":null})");
  // The placeholder inside the script text is replaced by the window's label.
  EXPECT_EQ(with_window_label(R"(const windowLabel = "__TESSAL_WINDOW_LABEL__";)", "main"),
            R"(const windowLabel = "main";)");
}

}  // namespace
}  // namespace tessal::shell
