// The bridge's wipes where they are used: calls carrying a password and
// answers carrying a phrase go through the bridge as the web view sends them,
// and no block released on the way may still hold the secret.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "bridge_buffers.hpp"
#include "command_bridge.hpp"
#include "released_memory.hpp"
#include "tessal/commands/command_arguments.hpp"
#include "tessal/core/secure_memory.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell {
namespace {

using test::ReleasedMemoryWatch;

// Secrets are drawn at run time: no text of the test program is one.
std::string random_letters(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(letter(random));
  return text;
}

std::string random_phrase(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(3, 8);
  std::string phrase;
  phrase.reserve(24 * 9);
  for (int word = 0; word < 24; ++word) {
    if (word > 0) phrase += ' ';
    phrase += random_letters(random, length(random));
  }
  return phrase;
}

// The engine's side of the shell commands: each window command is answered
// with every text of `answers`, in order (the bridge drops all but the first).
class AnsweringHost final : public ShellCommandHost {
 public:
  void window_command(const std::string&, WindowCommand, ReplySink reply) override {
    ++calls;
    for (const std::string_view text : answers) reply({CommandReply::Outcome::Success, std::string(text)});
  }
  void file_dialog(const std::string&, FileDialogRequest, ReplySink reply) override {
    ADD_FAILURE() << "file dialog";
    reply(error_reply("unexpected"));
  }
  void message_dialog(const std::string&, MessageDialogRequest, ReplySink reply) override {
    ADD_FAILURE() << "message dialog";
    reply(error_reply("unexpected"));
  }
  std::vector<std::string_view> answers;
  int calls = 0;
};

// A stand-in for the router: it takes the call and, as the router does, wipes
// the arguments it was given when it returns; `then` answers (or not).
CommandHandler routed_to(std::function<void(commands::CommandCall&)> then) {
  return [then = std::move(then)](commands::CommandCall call) {
    const WipeGuard release([&call] { commands::wipe_json_strings(call.arguments); });
    then(call);
    return true;
  };
}

// Answers from a worker thread with a text made there, as a task does.
void answer_from_worker(const std::shared_ptr<commands::Responder>& responder, std::string_view text) {
  std::thread([&responder, text] { responder->succeed(std::string(text)); }).join();
}

class BridgeWipes : public ::testing::Test {
 protected:
  // As the web view takes a script message: the engine's JSON text in a block
  // from malloc, read, labelled for the main window and dispatched; each
  // answer handed over as the web view hands it to the engine; posted work
  // run afterwards, as the main loop would.
  void deliver(std::string_view message, bool local_page, CommandHandler handler) {
    CommandBridge bridge(authority_, host_, std::move(handler), std::make_shared<commands::ManagedState>(),
                         [this](std::function<void()> task) {
                           const std::lock_guard lock(mutex_);
                           queue_.push_back(std::move(task));
                         });
    auto* text = static_cast<char*>(std::malloc(message.size() + 1));
    ASSERT_NE(text, nullptr);
    std::memcpy(text, message.data(), message.size());
    text[message.size()] = '\0';
    auto call = [text] {
      const ReceivedText json(text);
      return read_bridge_message(json.view());
    }();
    if (!call) {
      answer(error_reply(call.error()));
    } else {
      call->window_label = "main";
      call->webview_label = "main";
      call->local_page = local_page;
      bridge.dispatch(std::move(*call), [this](CommandReply reply) { answer(std::move(reply)); });
    }
    drain();
  }

  void answer(CommandReply reply) {
    answer_page(std::move(reply), [this](const char* envelope) {
      ++answers_;
      if (envelope != expected_envelope_) unexpected_.emplace_back(envelope);
    });
  }

  void drain() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mt19937 random_{20261214};
  config::PermissionAuthority authority_ = config::permission_authority();
  AnsweringHost host_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::string expected_envelope_;
  int answers_ = 0;
  std::vector<std::string> unexpected_;
};

// json::parse's own token buffers go back to malloc unwiped, holding the last
// string they read whole and the start of each longer one they outgrew; that
// is the parser's, not the bridge's. In each message here a wallet path longer
// than the password follows it and overwrites what those buffers end with, so
// a whole password left behind is the bridge's.
TEST_F(BridgeWipes, CallsCarryingAPasswordLeaveNoCopyInReleasedMemory) {
  const std::string password = random_letters(random_, 32);
  const std::string arguments =
      R"({"password":")" + password + R"(","path":"/home/someone/.local/share/tessal-wallet/wallets/main.tslw"})";
  const struct {
    const char* what;
    std::string message;
    bool local_page;
    std::string envelope;
    int host_calls;
    bool routed;
  } cases[] = {
      {"a malformed message", R"({"args":)" + arguments + R"(,"command":7})", true,
       R"({"ok":false,"value":"invalid bridge message"})", 0, false},
      {"refused", R"({"command":"open_wallet","args":)" + arguments + "}", false,
       R"({"ok":false,"value":"Command open_wallet not allowed by ACL"})", 0, false},
      {"a shell command", R"({"command":"plugin:window|minimize","args":)" + arguments + "}", true,
       R"({"ok":true,"value":null})", 1, false},
      {"routed", R"({"command":"open_wallet","args":)" + arguments + "}", true,
       R"({"ok":true,"value":{"opened":true}})", 0, true},
  };
  host_.answers = {"null"};
  for (const auto& row : cases) {
    host_.calls = 0;
    answers_ = 0;
    expected_envelope_ = row.envelope;
    bool routed = false;
    bool password_arrived = false;
    {
      const ReleasedMemoryWatch watch(password);
      deliver(row.message, row.local_page, routed_to([&](commands::CommandCall& call) {
                routed = true;
                const auto found = call.arguments.find("password");
                password_arrived = found != call.arguments.end() && found->is_string() &&
                                   found->get_ref<const std::string&>() == password;
                answer_from_worker(call.responder, R"({"opened":true})");
              }));
      EXPECT_EQ(watch.blocks_with_secret(), 0u) << row.what;
    }
    EXPECT_EQ(answers_, 1) << row.what;
    EXPECT_EQ(host_.calls, row.host_calls) << row.what;
    EXPECT_EQ(routed, row.routed) << row.what;
    EXPECT_EQ(password_arrived, row.routed) << row.what;
  }
  EXPECT_EQ(unexpected_, std::vector<std::string>());
}

TEST_F(BridgeWipes, AnswersCarryingASecretLeaveNoCopyInReleasedMemory) {
  const std::string phrase = random_phrase(random_);
  const std::string phrase_answer = '"' + phrase + '"';
  // Short enough to lie inside the string object: a move copies it and leaves
  // the bytes behind, in whatever block held that object.
  const std::string word = random_letters(random_, 10);
  const std::string word_answer = '"' + word + '"';
  std::shared_ptr<commands::Responder> kept;
  const std::string window_call = R"({"command":"plugin:window|minimize","args":{}})";
  const std::string phrase_call = R"({"command":"wallet_recovery_phrase","args":{"path":"/w.tslw"}})";
  const struct {
    const char* what;
    const std::string& message;
    std::string_view secret;
    std::vector<std::string_view> host_answers;
    CommandHandler handler;
    std::function<void()> later;
    std::string envelope;
  } cases[] = {
      {"a shell command's answer on the main thread, and a second one dropped", window_call, phrase,
       {phrase_answer, phrase_answer}, nullptr, nullptr, R"({"ok":true,"value":)" + phrase_answer + "}"},
      {"the router's answer from another thread", phrase_call, phrase, {},
       routed_to([&](commands::CommandCall& call) { answer_from_worker(call.responder, phrase_answer); }), nullptr,
       R"({"ok":true,"value":)" + phrase_answer + "}"},
      {"the router's answer given twice from another thread, the second dropped", phrase_call, phrase, {},
       routed_to([&](commands::CommandCall& call) {
         answer_from_worker(call.responder, phrase_answer);
         answer_from_worker(call.responder, phrase_answer);
       }),
       nullptr, R"({"ok":true,"value":)" + phrase_answer + "}"},
      {"a short answer from another thread", phrase_call, word, {},
       routed_to([&](commands::CommandCall& call) { answer_from_worker(call.responder, word_answer); }), nullptr,
       R"({"ok":true,"value":)" + word_answer + "}"},
      {"an answer from another thread after the router threw, dropped", phrase_call, phrase, {},
       routed_to([&](commands::CommandCall& call) {
         kept = call.responder;
         throw std::runtime_error("no task");
       }),
       [&] {
         answer_from_worker(kept, phrase_answer);
         kept.reset();
       },
       R"({"ok":false,"value":"Command wallet_recovery_phrase ended without an answer"})"},
  };
  system::FaultHook previous = system::take_fault_hook();
  system::set_fault_hook([](const system::FaultInfo&) {});
  for (const auto& row : cases) {
    host_.answers = row.host_answers;
    answers_ = 0;
    expected_envelope_ = row.envelope;
    {
      const ReleasedMemoryWatch watch(row.secret);
      deliver(row.message, true, row.handler ? row.handler : routed_to([](commands::CommandCall&) {
        ADD_FAILURE() << "routed";
      }));
      if (row.later) row.later();
      drain();
      EXPECT_EQ(watch.blocks_with_secret(), 0u) << row.what;
    }
    EXPECT_EQ(answers_, 1) << row.what;
  }
  system::set_fault_hook(std::move(previous));
  EXPECT_EQ(unexpected_, std::vector<std::string>());
}

// The watch itself: it must find a secret left in a block released on any
// thread, wherever in the block, and not one that was wiped.
TEST(ReleasedMemoryWatch, FindsASecretLeftInAReleasedBlockAndNotAWipedOne) {
  std::mt19937 random(7);
  const std::string secret = random_letters(random, 40);
  const ReleasedMemoryWatch watch(secret);
  { const std::string left = "at an offset: " + secret; }
  EXPECT_EQ(watch.blocks_with_secret(), 1u);
  std::thread([&secret] { const std::string left(secret); }).join();
  EXPECT_EQ(watch.blocks_with_secret(), 2u);
  {
    std::string wiped(secret);
    secure_wipe(wiped.data(), wiped.capacity());
  }
  auto* aligned = static_cast<char*>(::operator new(128, std::align_val_t{64}));
  std::memcpy(aligned + 64, secret.data(), secret.size());
  ::operator delete(aligned, std::align_val_t{64});
  EXPECT_EQ(watch.blocks_with_secret(), 3u);
}

}  // namespace
}  // namespace tessal::shell
