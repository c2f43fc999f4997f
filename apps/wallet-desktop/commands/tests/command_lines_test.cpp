// The runner's line protocol, in process and as the wallet-commands program.
#include <spawn.h>
#include <sys/wait.h>

#include "command_runner_harness.hpp"

extern char** environ;

namespace tessal::commands {
namespace {

using runner_test::json;

// Uses the shared fixture's services and state for the in-process runner.
class CommandLines : public runner_test::CommandFixture {};

// The reply line to a request that cannot be passed on, after its id.
const std::string kMalformed = ",\"ok\":false,\"error\":\"" + std::string(kMalformedRequestText) + "\"}";

// Each row feeds one line to a fresh runner and compares the exact reply line, including key
// order. The rows show several rules: a missing id comes back null, leading spaces and a trailing
// carriage return are tolerated, and names are case-sensitive. The id is kept when the line parses
// but its command is missing or not a string. When the line is not complete JSON the id is null,
// even if the line had one.
TEST_F(CommandLines, RequestsAndTheirReplyLines) {
  jobs_->local_node_status = [] { return node::LocalNodeStatus::unreachable("нет"); };
  // The serialized unreachable status, with null network, height and tip fields and the message
  // passed to `unreachable`.
  const std::string node_value =
      R"({"apiReachable":false,"chainInitialized":false,"networkMatches":null,"height":null,"tipHash":null,"message":"нет"})";
  const struct {
    std::string request;
    std::string reply;  // the exact line
  } rows[] = {
      {R"({"id":1,"command":"local_node_status"})", R"({"id":1,"ok":true,"value":)" + node_value + "}"},
      // Any id comes back as it was sent; none is null.
      {R"({"id":{"tab":[1,"x"]},"command":"local_node_status","args":{}})",
       R"({"id":{"tab":[1,"x"]},"ok":true,"value":)" + node_value + "}"},
      {R"({"command":"local_node_status"})", R"({"id":null,"ok":true,"value":)" + node_value + "}"},
      {"  {\"id\":\"crlf\",\"command\":\"Local_node_status\"}\r",
       R"({"id":"crlf","ok":false,"error":"Command Local_node_status not found"})"},
      {R"({"id":2,"command":"wallet_save_dialog_default_path","args":{"filename":"tessal-wallet.tslw"}})",
       R"({"id":2,"ok":true,"value":null})"},
      {R"({"id":3,"command":"open_wallet","args":{"path":"a.tslw","password":"x"}})",
       R"({"id":3,"ok":false,"error":"выберите абсолютный путь к файлу Tessal с расширением .tslw"})"},
      // Requests the runner cannot pass on.
      {"not json", R"({"id":null)" + kMalformed},
      {R"(["open_wallet"])", R"({"id":null)" + kMalformed},
      {R"({"id":4})", R"({"id":4)" + kMalformed},
      {R"({"id":5,"command":7})", R"({"id":5)" + kMalformed},
      {R"({"id":6,"command":"open_wallet","args":{"password":"hunter2")", R"({"id":null)" + kMalformed},
  };
  for (const auto& row : rows) {
    const auto lines = runner_test::run_raw_lines(row.request + "\n", services(), state_);
    ASSERT_EQ(lines.size(), 1u) << row.request;
    EXPECT_EQ(lines[0], row.reply) << row.request;
  }
}

// Blank and whitespace-only lines get no reply, and a final line without a newline is still
// answered. Neither call has a path, which shows the argument-error wording for a missing key.
TEST_F(CommandLines, BlankLinesAreSkippedAndTheLastLineNeedsNoBreak) {
  const std::string input = "\n   \n" + runner_test::request_line(1, "open_wallet") + "\n\n" +
                            runner_test::request_line(2, "wallet_file_status");
  const auto lines = runner_test::run_raw_lines(input, services(), state_);
  ASSERT_EQ(lines.size(), 2u);
  const auto replies = runner_test::by_id({runner_test::parse_reply(lines[0]), runner_test::parse_reply(lines[1])});
  EXPECT_EQ(replies.at("1").payload,
            "invalid args `path` for command `open_wallet`: command open_wallet missing required key path");
  EXPECT_EQ(replies.at("2").payload,
            "invalid args `path` for command `wallet_file_status`: command wallet_file_status missing required key path");
}

TEST_F(CommandLines, LongLinesAcrossManyReads) {
  // Far longer than one read: the line is put together from many.
  const std::string long_address(100'000, 'a');
  const auto lines = runner_test::run_raw_lines(
      runner_test::request_line(1, "verify_recipient_address_record",
                                json{{"address", long_address}, {"recordPath", "/r/a.tslw"}}) +
          "\n" + runner_test::request_line(2, "Open_wallet") + "\n",
      services(), state_);
  ASSERT_EQ(lines.size(), 2u);
  // The record path ends in .tslw, so validation rejects it. That reply shows the long line was
  // read whole and parsed.
  EXPECT_EQ(runner_test::by_id({runner_test::parse_reply(lines[0]), runner_test::parse_reply(lines[1])}).at("1").payload,
            "выберите абсолютный путь с расширением .tslr");
}

#ifdef TESSAL_WALLET_COMMANDS_PROGRAM
// Runs the program with `input` on its standard input; its standard output
// and exit status.
std::pair<std::string, int> run_program(const std::string& input, const std::string& data_home) {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads the first pipe as standard input and writes the second as standard output. Its
  // copies of the parent's ends are closed so end of input reaches it.
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  // A minimal environment in which XDG_DATA_HOME points at the scratch home, so the program's
  // default wallet path lands under it.
  std::vector<std::string> environment = {"XDG_DATA_HOME=" + data_home, "PATH=/usr/bin:/bin"};
  std::vector<char*> environment_pointers;
  for (auto& entry : environment) environment_pointers.push_back(entry.data());
  environment_pointers.push_back(nullptr);
  std::string program = TESSAL_WALLET_COMMANDS_PROGRAM;
  char* arguments[] = {program.data(), nullptr};
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (spawned != 0) throw std::runtime_error("spawn failed");
  // Input is written on a separate thread while this thread reads output, so neither side blocks
  // on a full pipe. Closing the write end gives the program end of input.
  std::thread writer([&] {
    (void)!::write(to_child[1], input.data(), input.size());
    ::close(to_child[1]);
  });
  std::string output;
  char buffer[4096];
  // Reads until end of file, or until a read error returns a negative count.
  for (ssize_t count; (count = ::read(from_child[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(count));
  }
  writer.join();
  ::close(from_child[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Gives -1 when the child did not exit normally, for example when a signal ended it.
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(WalletCommandsProgram, AnswersEveryCallThenEndsWithItsInput) {
  runner_test::ScratchDataHome home;
  std::string input;
  for (int index = 0; index < 8; ++index) input += runner_test::request_line(index, "local_node_status") + "\n";
  input += runner_test::request_line("default", "wallet_default_path") + "\n";
  // The trailing space makes the name unknown, since names must match exactly.
  input += runner_test::request_line("unknown", "wallet_default_path ") + "\n";
  const auto [output, exit_code] = run_program(input, home.data_home().string());
  EXPECT_EQ(exit_code, 0);
  std::vector<runner_test::ReplyLine> replies;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    replies.push_back(runner_test::parse_reply(output.substr(start, end - start)));
  }
  // `start` reaching the end means the output finished with a newline and left no partial line.
  EXPECT_EQ(start, output.size());
  const auto indexed = runner_test::by_id(replies);
  ASSERT_EQ(indexed.size(), 10u);
  for (int index = 0; index < 8; ++index) EXPECT_TRUE(indexed.at(std::to_string(index)).ok);
  // The default wallet path is built under the scratch data home.
  EXPECT_EQ(indexed.at("\"default\"").payload.at("path"),
            (home.data_home() / "org.tessal.wallet" / "wallets" / "Tessal Wallet.tslw").string());
  EXPECT_EQ(indexed.at("\"unknown\"").payload, "Command wallet_default_path  not found");
}
#endif

}  // namespace
}  // namespace tessal::commands
