// Driving the command set the way the headless runner does: request lines in
// through a pipe, reply lines out, collected and parsed; and test services
// with their own runtime and a job table a test may change.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessal/commands/command_lines.hpp"
#include "tessal/commands/command_router.hpp"
#include "tessal/commands/task_runtime.hpp"

namespace tessal::commands::runner_test {

using nlohmann::json;

struct ReplyLine {
  json id;
  bool ok = false;
  json payload;  // the value, or the error
};

// {"id": id, "command": command, "args": args}; `args` left out when absent.
inline std::string request_line(const json& id, std::string_view command, std::optional<json> args = std::nullopt) {
  json request = {{"id", id}, {"command", command}};
  if (args) request["args"] = std::move(*args);
  return request.dump();
}

inline ReplyLine parse_reply(const std::string& line) {
  const json reply = json::parse(line);
  ReplyLine parsed;
  parsed.id = reply.at("id");
  parsed.ok = reply.at("ok").get<bool>();
  parsed.payload = parsed.ok ? reply.at("value") : reply.at("error");
  EXPECT_EQ(reply.size(), 3u) << line;
  return parsed;
}

// Runs `lines` through the line protocol and returns the raw reply lines in
// the order they were written.
inline std::vector<std::string> run_raw_lines(const std::string& input, const CommandServices& services,
                                              std::shared_ptr<const ManagedState> state) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  std::thread writer([&input, write_end = pipe_ends[1]] {
    std::size_t written = 0;
    while (written < input.size()) {
      const auto count = ::write(write_end, input.data() + written, input.size() - written);
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    ::close(write_end);
  });
  std::mutex mutex;
  std::vector<std::string> output;
  run_command_lines(
      pipe_ends[0],
      [&](std::string_view line) {
        std::lock_guard lock(mutex);
        output.emplace_back(line);
      },
      services, std::move(state));
  writer.join();
  ::close(pipe_ends[0]);
  return output;
}

inline std::vector<ReplyLine> run_lines(const std::vector<std::string>& lines, const CommandServices& services,
                                        std::shared_ptr<const ManagedState> state) {
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  std::vector<ReplyLine> replies;
  for (const auto& line : run_raw_lines(input, services, std::move(state))) replies.push_back(parse_reply(line));
  return replies;
}

// Replies by id; fails the test when an id answers twice.
inline std::map<std::string, ReplyLine> by_id(const std::vector<ReplyLine>& replies) {
  std::map<std::string, ReplyLine> indexed;
  for (const auto& reply : replies) {
    EXPECT_TRUE(indexed.emplace(reply.id.dump(), reply).second) << "second reply for " << reply.id.dump();
  }
  return indexed;
}

// The runner on a thread of its own, fed line by line, its replies read as
// they come.
class LiveRunner {
 public:
  LiveRunner(const CommandServices& services, std::shared_ptr<const ManagedState> state) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    read_end_ = pipe_ends[0];
    write_end_ = pipe_ends[1];
    runner_ = std::thread([this, services, state = std::move(state)] {
      run_command_lines(
          read_end_,
          [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
            arrived_.notify_all();
          },
          services, state);
    });
  }
  ~LiveRunner() { finish(); }
  LiveRunner(const LiveRunner&) = delete;
  LiveRunner& operator=(const LiveRunner&) = delete;

  void send(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(write_end_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // The next reply, or nothing after `timeout`: a bound far beyond any real
  // wait (a loaded machine running many Argon2id derivations included) that
  // only turns a hang into a failure.
  std::optional<ReplyLine> next_reply(std::chrono::seconds timeout = std::chrono::seconds(900)) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !lines_.empty(); })) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return parse_reply(line);
  }

  // Replies that arrived and were not read yet.
  std::size_t waiting_replies() {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }

  // Ends the input and waits until every call has replied.
  void finish() {
    if (write_end_ >= 0) ::close(std::exchange(write_end_, -1));
    if (runner_.joinable()) runner_.join();
    if (read_end_ >= 0) ::close(std::exchange(read_end_, -1));
  }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
  std::thread runner_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> lines_;
};

// A runtime of its own per test, the real jobs unless a test replaces some,
// and one managed state (one gate) for every call.
class CommandFixture : public ::testing::Test {
 protected:
  CommandServices services() { return CommandServices{runtime_, jobs_}; }

  std::vector<ReplyLine> run(const std::vector<std::string>& lines) { return run_lines(lines, services(), state_); }

  // The one reply of one call.
  ReplyLine run_one(std::string_view command, std::optional<json> args = std::nullopt) {
    const auto replies = run({request_line(1, command, std::move(args))});
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? ReplyLine{} : replies.front();
  }

  TaskRuntime runtime_{TaskRuntime::Options{.worker_threads = 2, .blocking = {}}};
  std::shared_ptr<CommandJobs> jobs_ = std::make_shared<CommandJobs>();
  std::shared_ptr<const ManagedState> state_ = std::make_shared<const ManagedState>();
};

// Points the per-user data folders at a fresh temporary folder for one test.
class ScratchDataHome {
 public:
  ScratchDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessal-commands-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    if (const char* previous = ::getenv("XDG_DATA_HOME")) previous_ = previous;
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  ~ScratchDataHome() {
    if (previous_) ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDataHome(const ScratchDataHome&) = delete;
  ScratchDataHome& operator=(const ScratchDataHome&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (root_ / name).string(); }
  [[nodiscard]] std::filesystem::path data_home() const { return root_ / "data"; }

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

}  // namespace tessal::commands::runner_test
