// Many calls at once: one reply each, gated jobs one at a time, a job that
// faults, and a runtime that shuts down with calls still in flight.
#include <atomic>
#include <future>
#include <set>

#include "command_runner_harness.hpp"
#include "tessal/commands/result_records.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::commands {
namespace {

using namespace std::chrono_literals;
using runner_test::json;
using runner_test::request_line;

constexpr std::string_view kPoisonedText = "локальное хранилище занято; перезапустите кошелёк";

// A signal jobs wait for; the bound only turns a hang into a failure.
class Signal {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  [[nodiscard]] bool wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// Lets jobs through only once `expected` of them are waiting at once.
class Rendezvous {
 public:
  explicit Rendezvous(std::size_t expected) : expected_(expected) {}
  // Each caller bumps the shared count, and the caller that makes it equal `expected_` wakes the
  // others. With 40 expected, callers 1 to 39 block, and the 40th notifies and passes its own
  // predicate at once. The count never resets, so one object serves a single round. A false return
  // means the round did not fill within the bound, so fewer than `expected_` jobs were ever
  // running together.
  [[nodiscard]] bool arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (++arrived_ == expected_) changed_.notify_all();
    return changed_.wait_for(lock, 60s, [this] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t expected_;
  std::size_t arrived_ = 0;
};

// An exception nobody meant to throw, escaping a job.
[[noreturn]] void escape() { throw std::runtime_error("escaped"); }

// The default password passes the password rule. Tests that want that rule to fail pass an empty
// string instead.
json wallet_args(std::string_view password = "pw") { return json{{"path", "/w/a.tslw"}, {"password", password}}; }

// Jobs return this summary, and the expected reply is built by serializing the same value. The
// comparison therefore never spells out the summary's JSON layout.
WalletSummary small_summary() {
  WalletSummary summary;
  summary.receive_address = "tsl1a";
  summary.note_store_status = "ok";
  return summary;
}

// Records the replies a test hook saw, in order with the replies.
class FaultRecorder {
 public:
  // Takes the current hook out and installs a recording one, and the destructor puts the taken
  // hook back. The override therefore lasts exactly as long as the recorder. Each hook call adds
  // "fault: " plus the payload, or "(no text)" when there is none, and notes the calling thread.
  FaultRecorder() : previous_(system::take_fault_hook()) {
    system::set_fault_hook([this](const system::FaultInfo& info) {
      std::lock_guard lock(mutex_);
      events_.push_back("fault: " + info.payload.value_or("(no text)"));
      threads_.insert(std::this_thread::get_id());
    });
  }
  ~FaultRecorder() { system::set_fault_hook(std::move(previous_)); }

  // The test thread adds its own markers under the same mutex as the hook. The event list then
  // shows hook calls and test steps in the order they really happened.
  void note(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Both getters return copies made under the lock, so a caller gets a snapshot even while a job
  // thread may still be writing.
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::set<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  system::FaultHook previous_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::set<std::thread::id> threads_;
};

// Supplies `jobs_`, `state_`, `runtime_`, `services()`, `run` and `run_one`, which the tests below
// use.
class CommandConcurrency : public runner_test::CommandFixture {};

TEST_F(CommandConcurrency, ManyCallsInFlightEachGetExactlyOneReply) {
  constexpr std::size_t kStatusCalls = 40;
  // Every status job waits until all of them run at the same time: the
  // blocking pool must grow to hold them.
  Rendezvous all_status_jobs(kStatusCalls);
  // Every status call sends the path "exists", so each job answers exists=true and isFile=false,
  // as the "status" check expects.
  jobs_->wallet_file_status = [&](std::string path) -> JobOutcome<WalletFileStatus> {
    if (!all_status_jobs.arrive_and_wait()) return fail(std::string("not all jobs ran at once"));
    return WalletFileStatus{path == "exists", false};
  };
  // `gated_inside` counts open jobs currently past the gate, and `gated_most` keeps the highest
  // count seen.
  std::atomic<int> gated_inside{0};
  std::atomic<int> gated_most{0};
  jobs_->open_wallet = [&](WalletOpenRequest request) {
    // The 1ms sleep widens the time each job stays inside. A gate that let two jobs in together
    // would very likely push `gated_most` to 2.
    return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
      const int inside = ++gated_inside;
      gated_most = std::max(gated_most.load(), inside);
      std::this_thread::sleep_for(1ms);
      --gated_inside;
      return small_summary();
    });
  };
  // Even an unreachable node gives `ok` true, which is all the "node" check asks.
  jobs_->local_node_status = [] { return node::LocalNodeStatus::unreachable("нет"); };

  std::vector<std::string> lines;
  std::map<std::string, std::string> kinds;  // id -> what the reply must be
  // Ids run "call-0", "call-1" and so on. They are keyed by their JSON dump, for example
  // "\"call-3\"" with quotes, to match the keys `by_id` uses.
  const auto add = [&](std::string kind, std::string_view command, std::optional<json> args) {
    const std::string id = "call-" + std::to_string(lines.size());
    lines.push_back(request_line(id, command, std::move(args)));
    kinds[json(id).dump()] = std::move(kind);
  };
  // Each index adds one status call, an open on even indexes, and one of four other kinds chosen
  // by index mod 4. For 40 indexes that makes 40 + 20 + 4×10 = 100 lines.
  for (std::size_t index = 0; index < kStatusCalls; ++index) {
    add("status", "wallet_file_status", json{{"path", "exists"}});
    if (index % 2 == 0) add("open", "open_wallet", wallet_args());
    // Differs from "open_wallet" only by case, so command names are matched exactly.
    if (index % 4 == 0) add("not found", "Open_wallet", wallet_args());
    // Leaves out the password, which produces the argument error.
    if (index % 4 == 1) add("argument error", "open_wallet", json{{"path", "/w/a.tslw"}});
    if (index % 4 == 2) add("node", "local_node_status", std::nullopt);
    if (index % 4 == 3) add("save dialog", "wallet_save_dialog_default_path", json{{"filename", "tessal-wallet.tslw"}});
  }

  const auto replies = run(lines);
  // Matching totals both before and after indexing by id mean every id got a reply and none got
  // two.
  ASSERT_EQ(replies.size(), lines.size());
  const auto indexed = runner_test::by_id(replies);
  ASSERT_EQ(indexed.size(), lines.size());
  for (const auto& [id, reply] : indexed) {
    const std::string& kind = kinds.at(id);
    if (kind == "status") {
      EXPECT_TRUE(reply.ok) << reply.payload;
      EXPECT_EQ(reply.payload, (json{{"exists", true}, {"isFile", false}}));
    } else if (kind == "open") {
      EXPECT_EQ(reply.payload, json::parse(serialize_command_result(small_summary())));
    } else if (kind == "not found") {
      EXPECT_EQ(reply.payload, "Command Open_wallet not found");
    } else if (kind == "argument error") {
      EXPECT_FALSE(reply.ok);
      EXPECT_TRUE(reply.payload.get<std::string>().starts_with("invalid args `password`"));
    } else if (kind == "node") {
      EXPECT_TRUE(reply.ok);
    } else {
      EXPECT_EQ(reply.payload, nullptr);
    }
  }
  // Twenty opens were sent together, yet the peak of 1 shows the gate admitted them one at a time.
  EXPECT_EQ(gated_most.load(), 1);
}

TEST_F(CommandConcurrency, GatedJobsRunOneAfterAnotherWhileOthersGoOn) {
  Signal release_first;
  std::atomic<int> started{0};
  jobs_->open_wallet = [&](WalletOpenRequest request) {
    return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
      // `started` counts entries past the gate, and only the first to enter waits. The failure
      // text carries each call's password, so the replies show which call ran with which request.
      if (++started == 1 && !release_first.wait()) return fail(std::string("never released"));
      return fail(std::string("открыт ") + std::string(request.password.view()));
    });
  };
  // Unlike `run`, the live runner lets the test send requests and read replies one at a time.
  runner_test::LiveRunner runner(services(), state_);
  runner.send(request_line("first", "open_wallet", wallet_args("1")));
  runner.send(request_line("second", "open_wallet", wallet_args("2")));
  // Ungated commands answer while the gate is held and the second job waits.
  for (int index = 0; index < 3; ++index) runner.send(request_line(index, "local_node_status"));
  // Numeric ids 0 to 2 tell these node replies apart from the string ids "first" and "second".
  for (int index = 0; index < 3; ++index) {
    const auto reply = runner.next_reply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->id.is_number()) << reply->id;
    EXPECT_TRUE(reply->ok);
  }
  // A count of 1 means the second gated job has not entered while the first holds the gate. No
  // unread reply is waiting either, so neither gated call has been answered yet.
  EXPECT_EQ(started.load(), 1);
  EXPECT_EQ(runner.waiting_replies(), 0u);

  release_first.raise();
  // Either call may have taken the gate first; each gets its own reply.
  std::map<std::string, json> gated;
  for (int index = 0; index < 2; ++index) {
    const auto reply = runner.next_reply();
    ASSERT_TRUE(reply);
    gated[reply->id.get<std::string>()] = reply->payload;
  }
  EXPECT_EQ(gated, (std::map<std::string, json>{{"first", "открыт 1"}, {"second", "открыт 2"}}));
  EXPECT_EQ(started.load(), 2);
  // After the input ends and the runner finishes, no stray reply is left over.
  runner.finish();
  EXPECT_EQ(runner.waiting_replies(), 0u);
}

TEST_F(CommandConcurrency, WaitingForTheGateStarvesNoOtherJob) {
  // One call holds the gate and the other 23 block waiting for it, each on a blocking thread.
  constexpr int kWaiting = 24;
  Signal release;
  std::atomic<int> entered{0};
  jobs_->open_wallet = [&](WalletOpenRequest request) {
    return run_gated(*request.gate, [&]() -> JobOutcome<WalletSummary> {
      if (++entered == 1 && !release.wait()) return fail(std::string("never released"));
      return small_summary();
    });
  };
  runner_test::LiveRunner runner(services(), state_);
  for (int index = 0; index < kWaiting; ++index) runner.send(request_line(index, "open_wallet", wallet_args()));
  // The real node check, while every other blocking thread waits for the gate.
  runner.send(request_line("node", "local_node_status"));
  // The gated calls cannot finish before the release, so the first reply must be the node's.
  const auto node = runner.next_reply();
  ASSERT_TRUE(node);
  EXPECT_EQ(node->id, "node");
  EXPECT_TRUE(node->ok);
  EXPECT_FALSE(node->payload.at("message").get<std::string>().empty());

  release.raise();
  for (int index = 0; index < kWaiting; ++index) {
    const auto reply = runner.next_reply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok) << reply->payload;
  }
  // Every one of the 24 calls ran its body exactly once.
  EXPECT_EQ(entered.load(), kWaiting);
  // The pool grew to hold every waiting job instead of queuing the node check behind them.
  EXPECT_GE(runtime_.blocking_thread_count(), static_cast<std::size_t>(kWaiting));
}

TEST_F(CommandConcurrency, FaultingJobGivesTheInterruptedTextAndPoisonsTheGate) {
  FaultRecorder recorder;
  jobs_->open_wallet = [](WalletOpenRequest request) {
    // The job panics inside `run_gated`, which leaves the gate poisoned.
    return run_gated(*request.gate, []() -> JobOutcome<WalletSummary> { system::panic("test fault in a job"); });
  };
  runner_test::LiveRunner runner(services(), state_);
  runner.send(request_line(1, "open_wallet", wallet_args()));
  const auto interrupted = runner.next_reply();
  ASSERT_TRUE(interrupted);
  recorder.note("reply");
  EXPECT_FALSE(interrupted->ok);
  EXPECT_EQ(interrupted->payload, "фоновая операция открытия кошелька была прервана");
  // The hook ran first, on the job's thread.
  EXPECT_EQ(recorder.events(), (std::vector<std::string>{"fault: test fault in a job", "reply"}));
  // A single thread id that is not the test thread's shows the hook ran once, on the job's side.
  ASSERT_EQ(recorder.threads().size(), 1u);
  EXPECT_NE(*recorder.threads().begin(), std::this_thread::get_id());
  EXPECT_TRUE(state_->gate->poisoned());

  // Every later gated job answers the poisoned gate before its password rule;
  // the others carry on.
  *jobs_ = CommandJobs{};
  // `create_subaddress` shares the gate, so both calls get the same poisoned text despite their
  // empty passwords.
  runner.send(request_line(2, "open_wallet", wallet_args("")));
  runner.send(request_line(3, "create_subaddress", wallet_args("")));
  for (int id = 2; id <= 3; ++id) {
    const auto reply = runner.next_reply();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->payload, kPoisonedText) << reply->id;
  }
  runner.send(request_line(4, "local_node_status"));
  // Ungated commands still answer ok, even for a wallet path that does not exist.
  runner.send(request_line(5, "wallet_file_status", json{{"path", "/nonexistent/a.tslw"}}));
  for (int id = 4; id <= 5; ++id) {
    const auto reply = runner.next_reply();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok) << reply->payload;
  }
}

TEST_F(CommandConcurrency, EveryJobTornDownGivesItsCommandsText) {
  FaultRecorder recorder;
  auto& jobs = *jobs_;
  // `escape` is marked noreturn, so these lambdas compile with their declared return types and no
  // return statement.
  jobs.open_wallet = [](WalletOpenRequest) -> JobOutcome<WalletSummary> { escape(); };
  // Both jobs have the same signature, so one lambda serves both.
  jobs.create_wallet = jobs.open_wallet;
  jobs.restore_wallet_from_recovery_phrase = [](RestoreRequest) -> JobOutcome<WalletSummary> { escape(); };
  jobs.create_subaddress = [](WalletOpenRequest) -> JobOutcome<CreatedSubaddress> { escape(); };
  jobs.wallet_recovery_phrase = [](WalletOpenRequest) -> JobOutcome<SecureString> { escape(); };
  jobs.change_wallet_password = [](PasswordChangeRequest) -> JobOutcome<void> { escape(); };
  jobs.backup_wallet_file = [](BackupRequest) -> JobOutcome<void> { escape(); };
  jobs.save_receive_address_record = [](AddressRecordExport) -> JobOutcome<void> { escape(); };
  jobs.verify_recipient_address_record = [](std::string, std::string) -> JobOutcome<VerifiedAddressRecord> {
    escape();
  };
  jobs.wallet_file_status = [](std::string) -> JobOutcome<WalletFileStatus> { escape(); };
  jobs.archive_default_wallet = [](DefaultWalletLocation, GateHandle) -> JobOutcome<std::optional<std::string>> {
    escape();
  };
  // The node job faults through `system::panic` instead of a plain exception, and still yields a
  // status.
  jobs.local_node_status = []() -> node::LocalNodeStatus { system::panic("node check fault"); };
  runner_test::ScratchDataHome home;

  const json wallet = wallet_args();
  // Each row gives arguments complete enough to reach the job, plus the expected `ok` flag and
  // payload.
  const struct {
    std::string_view command;
    json args;
    bool ok;
    json payload;
  } rows[] = {
      {"open_wallet", wallet, false, "фоновая операция открытия кошелька была прервана"},
      {"create_wallet", wallet, false, "фоновая операция создания кошелька была прервана"},
      {"create_subaddress", wallet, false, "фоновая операция создания дополнительного адреса прервана"},
      {"wallet_recovery_phrase", wallet, false, "операция восстановления была прервана"},
      {"restore_wallet_from_recovery_phrase", json{{"path", "/w/a.tslw"}, {"phrase", "p"}, {"password", "p"}}, false,
       "операция восстановления была прервана"},
      {"change_wallet_password", json{{"path", "/w/a.tslw"}, {"currentPassword", "c"}, {"newPassword", "n"}}, false,
       "фоновая операция смены пароля была прервана"},
      {"backup_wallet_file", json{{"sourcePath", "/w/a.tslw"}, {"destinationPath", "/w/b.tslw"}, {"password", "p"}},
       false, "фоновая операция резервного копирования была прервана"},
      {"save_receive_address_record", json{{"path", "/r/a.tslr"}, {"address", "a"}, {"record", json::array()}}, false,
       "операция экспорта адресной записи была прервана"},
      {"verify_recipient_address_record", json{{"address", "a"}, {"recordPath", "/r/a.tslr"}}, false,
       "операция проверки адресной записи была прервана"},
      {"wallet_file_status", json{{"path", "x"}}, false, "проверка файла кошелька была прервана"},
      {"wallet_archive_default_wallet", json::object(), false, "архивирование файла кошелька было прервано"},
      // The node check answers with a status in every case.
      {"local_node_status", json::object(), true,
       json{{"apiReachable", false},
            {"chainInitialized", false},
            {"networkMatches", nullptr},
            {"height", nullptr},
            {"tipHash", nullptr},
            {"message", "Не удалось проверить локальный обозреватель Tessal."}}},
  };
  for (const auto& row : rows) {
    const auto reply = run_one(row.command, row.args);
    EXPECT_EQ(reply.ok, row.ok) << row.command;
    EXPECT_EQ(reply.payload, row.payload) << row.command;
  }
  // Escaped exceptions and panics both reach the fault hook, so the 12 rows give 12 events.
  EXPECT_EQ(recorder.events().size(), std::size(rows));
  // None of these job lambdas calls `run_gated`, and the gate is left unpoisoned.
  EXPECT_FALSE(state_->gate->poisoned());
}

// Builds its own runtime instead of using the fixture, with one worker thread and one blocking
// thread.
TEST(CommandRuntimeShutdown, CallsInFlightAreStillAnsweredOnce) {
  auto state = std::make_shared<const ManagedState>();
  auto jobs = std::make_shared<CommandJobs>();
  Signal started;
  Signal release;
  // The first job announces that it has started, then holds the only blocking thread until it is
  // released.
  jobs->wallet_file_status = [&](std::string) -> JobOutcome<WalletFileStatus> {
    started.raise();
    if (!release.wait()) return fail(std::string("never released"));
    return WalletFileStatus{};
  };
  // One blocking thread: the second job stays queued behind the first.
  auto runtime = std::make_unique<TaskRuntime>(
      TaskRuntime::Options{.worker_threads = 1, .blocking = {.maximum_threads = 1, .idle_timeout = 60s}});
  std::array<std::promise<CommandReply>, 2> replies;
  std::array<std::atomic<int>, 2> counts{};
  for (std::size_t index = 0; index < 2; ++index) {
    CommandCall call;
    call.name = "wallet_file_status";
    call.arguments = json{{"path", "p"}};
    // Only the first reply fulfils the promise, since a second `set_value` would throw. The
    // per-call count still records any extra reply.
    call.responder = std::make_shared<Responder>([&, index](CommandReply reply) {
      if (++counts[index] == 1) replies[index].set_value(std::move(reply));
    });
    call.state = state;
    // The router must accept both calls before teardown begins.
    ASSERT_TRUE(command_router(std::move(call), CommandServices{*runtime, jobs}));
  }
  // Waits until the first job is really running on the single blocking thread.
  ASSERT_TRUE(started.wait());
  // The runtime is destroyed on its own thread, so the test thread can watch replies arrive during
  // teardown. The test releases the first job only after the queued call has been answered.
  std::thread stopper([&] { runtime.reset(); });
  // The other job, queued or refused, never runs: its call hears the
  // interrupted text while the first job still runs.
  auto queued = replies[1].get_future();
  ASSERT_EQ(queued.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(queued.get(),
            (CommandReply{CommandReply::Outcome::Error, "\"проверка файла кошелька была прервана\""}));
  release.raise();
  stopper.join();
  auto running = replies[0].get_future();
  // A zero wait suffices because the first reply was set before runtime destruction returned.
  ASSERT_EQ(running.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(running.get(), (CommandReply{CommandReply::Outcome::Success, "{\"exists\":false,\"isFile\":false}"}));
  // Teardown added no second reply to either call.
  EXPECT_EQ(counts[0].load(), 1);
  EXPECT_EQ(counts[1].load(), 1);
}

}  // namespace
}  // namespace tessal::commands
