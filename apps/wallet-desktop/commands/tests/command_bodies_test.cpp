// The asynchronous command bodies: arguments read in order, the path rules
// before any job, the request each job receives, and the reply each outcome
// becomes. The jobs here are recorders, so that only the bodies are tested.
#include <fstream>

#include "command_runner_harness.hpp"
#include "tessal/commands/result_records.hpp"

namespace tessal::commands {
namespace {

using runner_test::json;
using runner_test::request_line;

// Expected refusal for a wallet path that is not absolute or lacks the wallet extension.
constexpr std::string_view kWalletRule = "выберите абсолютный путь к файлу Tessal с расширением .tslw";
constexpr std::string_view kRecordRule = "выберите абсолютный путь с расширением .tslr";

// Builds the missing-key text in the same format CommandArguments produces, so expected payloads
// match the real reader.
std::string missing(std::string_view command, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
         std::string(command) + " missing required key " + std::string(key);
}
std::string mistyped(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// Every wallet job answers this summary, and expected payloads are its serialization, so any
// change to the reply shows up here.
WalletSummary canned_summary() {
  WalletSummary summary;
  summary.receive_address = "tsl1receive";
  summary.receive_record = {1, 2, 3};
  summary.note_count = 0;
  summary.total_atomic = 0;
  summary.note_store_status = "ok";
  return summary;
}

// Replaces every job with one that notes what it received and answers a
// fixed result.
class CommandBodies : public runner_test::CommandFixture {
 protected:
  // Each job in jobs_ is swapped for a recorder that notes its name, paths, secrets and gate, then
  // answers a fixed result. Rows can then state exactly what a job received, or that none ran.
  void SetUp() override {
    auto& jobs = *jobs_;
    // open_wallet and create_wallet share this factory because both take a WalletOpenRequest.
    const auto wallet_job = [this](std::string name) {
      return [this, name](WalletOpenRequest request) {
        // The password is appended raw, so an empty one leaves two spaces: "open_wallet /w/a.tslw
        // (registered gate)".
        note(name + " " + request.wallet_path + " " + std::string(request.password.view()) + gate_name(request.gate));
        return JobOutcome<WalletSummary>(canned_summary());
      };
    };
    jobs.open_wallet = wallet_job("open_wallet");
    jobs.create_wallet = wallet_job("create_wallet");
    jobs.restore_wallet_from_recovery_phrase = [this](RestoreRequest request) {
      note("restore " + request.wallet_path + " " + std::string(request.phrase.view()) + " " +
           std::string(request.password.view()) + gate_name(request.gate));
      return JobOutcome<WalletSummary>(canned_summary());
    };
    jobs.create_subaddress = [this](WalletOpenRequest request) {
      note("create_subaddress " + request.wallet_path + " " + std::string(request.password.view()) +
           gate_name(request.gate));
      return JobOutcome<CreatedSubaddress>(CreatedSubaddress{"tsl1sub", {9}, 0, 1});
    };
    jobs.wallet_recovery_phrase = [this](WalletOpenRequest request) {
      note("wallet_recovery_phrase " + request.wallet_path + " " + std::string(request.password.view()) +
           gate_name(request.gate));
      return JobOutcome<SecureString>(SecureString(phrase_));
    };
    jobs.change_wallet_password = [this](PasswordChangeRequest request) {
      note("change_wallet_password " + request.wallet_path + " " + std::string(request.current_password.view()) +
           " " + std::string(request.new_password.view()) + gate_name(request.gate));
      return JobOutcome<void>();
    };
    jobs.backup_wallet_file = [this](BackupRequest request) {
      note("backup_wallet_file " + request.source_path + " " + request.destination_path + " " +
           std::string(request.password.view()) + gate_name(request.gate));
      // Fails with its own text so a row can check that the body passes a job's error through
      // unchanged.
      return JobOutcome<void>(fail(std::string("текст задания")));
    };
    jobs.save_receive_address_record = [this](AddressRecordExport request) {
      // The record is written out as a JSON array, e.g. [0,255], so the note shows the exact bytes
      // received.
      note("save_receive_address_record " + request.record_path + " " + request.address + " " +
           json(request.record).dump());
      return JobOutcome<void>();
    };
    jobs.verify_recipient_address_record = [this](std::string address, std::string record_path) {
      note("verify_recipient_address_record " + address + " " + record_path);
      // These three numbers are what the verify row expects under sequence, expiresAtUnixSeconds
      // and networkProfileVersion.
      return JobOutcome<VerifiedAddressRecord>(VerifiedAddressRecord{7, 1'700'000'000, 3});
    };
    jobs.wallet_file_status = [this](std::string path) {
      // Brackets make leading and trailing spaces visible, as in the " x " row.
      note("wallet_file_status [" + path + "]");
      return JobOutcome<WalletFileStatus>(WalletFileStatus{true, false});
    };
    jobs.archive_default_wallet = [this](DefaultWalletLocation location, GateHandle gate) {
      note("archive_default_wallet " + location.path.string() + gate_name(gate));
      return JobOutcome<std::optional<std::string>>(std::optional<std::string>("/archived.bak"));
    };
    jobs.local_node_status = [this] {
      note("local_node_status");
      return node::LocalNodeStatus::unreachable("нет узла");
    };
  }

  // The bodies run asynchronously, so jobs may note from another thread; the mutex guards notes_.
  void note(std::string line) {
    std::lock_guard lock(mutex_);
    notes_.push_back(std::move(line));
  }
  // Returns the notes and clears them, so each row sees only what its own command caused.
  std::vector<std::string> take_notes() {
    std::lock_guard lock(mutex_);
    return std::exchange(notes_, {});
  }
  // "registered gate" only when the job got the very handle held in state_->gate; a null or
  // different handle reads "other gate". Every expected note says "registered", so the bodies must
  // pass the shared gate on.
  std::string gate_name(const GateHandle& gate) const {
    return gate && gate == state_->gate ? " (registered gate)" : " (other gate)";
  }

  // Quotes, a backslash, a newline, a control byte and non-ASCII letters, so the recovery phrase
  // reply exercises JSON escaping.
  std::string phrase_ = "abandon \"ability\" able\\about\n\x01 ёж";
  std::mutex mutex_;
  std::vector<std::string> notes_;
};

struct Row {
  std::string command;
  std::optional<json> args;
  bool ok;
  json payload;
  std::string job;  // what the job received; empty when no job may run
};

// Runs each row, compares its ok flag and payload, and then requires no notes for a row with an
// empty job, or exactly its one note otherwise.
void expect_rows(CommandBodies& fixture, const std::vector<Row>& rows,
                 const std::function<runner_test::ReplyLine(const Row&)>& run_row,
                 const std::function<std::vector<std::string>()>& take_notes) {
  for (const auto& row : rows) {
    // The label names the command and its arguments, so a failing row can be found among many of
    // the same command.
    const std::string label = row.command + " " + (row.args ? row.args->dump() : "(no args)");
    const auto reply = run_row(row);
    EXPECT_EQ(reply.ok, row.ok) << label;
    EXPECT_EQ(reply.payload, row.payload) << label;
    const auto notes = take_notes();
    if (row.job.empty()) {
      EXPECT_TRUE(notes.empty()) << label << ": a job ran: " << (notes.empty() ? "" : notes.front());
    } else {
      EXPECT_EQ(notes, std::vector<std::string>{row.job}) << label;
    }
  }
  (void)fixture;
}

// Order shown by the rows: a missing path wins even when the password is present, and a path type
// error comes before a missing password. All arguments are read before the path rule runs. Extra
// keys and case variants such as "Password" are ignored.
TEST_F(CommandBodies, ArgumentsInReadingOrderThenPathRulesThenTheJob) {
  // Parsed from the real serializer, so the expected payload follows whatever
  // serialize_command_result emits for the summary.
  const json summary = json::parse(serialize_command_result(canned_summary()));
  const std::vector<Row> rows = {
      {"open_wallet", std::nullopt, false, missing("open_wallet", "path"), ""},
      {"open_wallet", json::object(), false, missing("open_wallet", "path"), ""},
      {"open_wallet", json::array(), false, missing("open_wallet", "path"), ""},
      {"open_wallet", json{{"password", ""}}, false, missing("open_wallet", "path"), ""},
      {"open_wallet", json{{"path", 7}, {"password", ""}}, false,
       mistyped("open_wallet", "path", "invalid type: integer, expected a string"), ""},
      {"open_wallet", json{{"path", "/w/a.tslw"}}, false, missing("open_wallet", "password"), ""},
      // A mistyped password is named by its kind only, never shown.
      {"open_wallet", json{{"path", "/w/a.tslw"}, {"password", json::array({"s", "e"})}}, false,
       mistyped("open_wallet", "password", "invalid type: sequence, expected a string"), ""},
      {"open_wallet", json{{"path", "/w/a.tslw"}, {"password", 1234}}, false,
       mistyped("open_wallet", "password", "invalid type: integer, expected a string"), ""},
      // A bad path is reported before a bad password, and no job starts.
      {"open_wallet", json{{"path", "a.tslw"}, {"password", ""}}, false, kWalletRule, ""},
      {"open_wallet", json{{"path", "/w/a.txt"}, {"password", "pw"}}, false, kWalletRule, ""},
      {"open_wallet", json{{"path", "/w/a.tslw"}, {"password", ""}, {"Password", "x"}, {"extra", 1}}, true, summary,
       "open_wallet /w/a.tslw  (registered gate)"},
      {"create_wallet", json{{"path", "/w/new.tslw"}, {"password", "long enough pw"}}, true, summary,
       "create_wallet /w/new.tslw long enough pw (registered gate)"},
      // `password` is never read after a mistyped `phrase`.
      {"restore_wallet_from_recovery_phrase", json{{"path", "/w/a.tslw"}, {"phrase", json::array({"a"})}}, false,
       mistyped("restore_wallet_from_recovery_phrase", "phrase", "invalid type: sequence, expected a string"), ""},
      {"restore_wallet_from_recovery_phrase", json{{"path", "relative"}, {"phrase", "words"}}, false,
       missing("restore_wallet_from_recovery_phrase", "password"), ""},
      {"restore_wallet_from_recovery_phrase", json{{"path", "relative"}, {"phrase", "w"}, {"password", "p"}}, false,
       kWalletRule, ""},
      {"restore_wallet_from_recovery_phrase", json{{"path", "/w/r.tslw"}, {"phrase", "w o"}, {"password", "p"}},
       true, summary, "restore /w/r.tslw w o p (registered gate)"},
      {"create_subaddress", json{{"path", "/w/a.TSLW"}, {"password", "p"}}, true,
       json::parse(serialize_command_result(CreatedSubaddress{"tsl1sub", {9}, 0, 1})),
       "create_subaddress /w/a.TSLW p (registered gate)"},
      {"change_wallet_password", json{{"path", "/w/a.tslw"}, {"newPassword", "n"}}, false,
       missing("change_wallet_password", "currentPassword"), ""},
      {"change_wallet_password", json{{"path", "/w/a.tslw"}, {"currentPassword", "c"}, {"newPassword", false}}, false,
       mistyped("change_wallet_password", "newPassword", "invalid type: boolean, expected a string"), ""},
      {"change_wallet_password", json{{"path", "/w/a.tslw"}, {"currentPassword", ""}, {"newPassword", "n"}}, true,
       nullptr, "change_wallet_password /w/a.tslw  n (registered gate)"},
      {"backup_wallet_file", json{{"sourcePath", "/w/a.tslw"}, {"destinationPath", "/w/b.txt"}, {"password", "p"}},
       false, kWalletRule, ""},
      {"backup_wallet_file", json{{"sourcePath", "a.tslw"}, {"destinationPath", "b.txt"}, {"password", "p"}}, false,
       kWalletRule, ""},
      {"backup_wallet_file", json{{"sourcePath", "/w/a.tslw"}, {"destinationPath", "/w/b.tslw"}}, false,
       missing("backup_wallet_file", "password"), ""},
      // The job's own text passes through unchanged.
      {"backup_wallet_file", json{{"sourcePath", "/w/a.tslw"}, {"destinationPath", "/w/b.tslw"}, {"password", "p"}},
       false, "текст задания", "backup_wallet_file /w/a.tslw /w/b.tslw p (registered gate)"},
  };
  // Uses the same runner and note taker as the other tables; a row whose note differs fails with
  // its label.
  expect_rows(
      *this, rows, [this](const Row& row) { return run_one(row.command, row.args); },
      [this] { return take_notes(); });
}

TEST_F(CommandBodies, RecordBytesAndRecordPaths) {
  // Every byte error arrives under the "record" key of save_receive_address_record, followed by
  // the reader's reason.
  const auto record_error = [](std::string_view reason) {
    return mistyped("save_receive_address_record", "record", reason);
  };
  // A record request with an accepted path and address by default, so a row varies only the part
  // it tests.
  const auto save = [](json record, std::string path = "/r/a.tslr") {
    return json{{"path", std::move(path)}, {"address", "tsl1a"}, {"record", std::move(record)}};
  };
  // Worked cases: {0, 255, 256} fails at index 2; -1 is a bad value rather than a bad type; the
  // string "AAEC" is refused as a non-sequence; the ".TSLR" case shows the extension check ignores
  // case.
  const std::vector<Row> rows = {
      {"save_receive_address_record", save(json::array({0, 255, 256})), false,
       record_error("invalid value: integer 256 at index 2, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save(json::array({-1})), false,
       record_error("invalid value: integer -1 at index 0, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save(json::array({1.0})), false,
       record_error("invalid type: floating point number at index 0, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save(json::array({true})), false,
       record_error("invalid type: boolean at index 0, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save(json::array({"1"})), false,
       record_error("invalid type: string at index 0, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save("AAEC"), false,
       record_error("invalid type: string, expected a sequence of integers from 0 to 255"), ""},
      {"save_receive_address_record", json{{"path", "/r/a.tslr"}, {"record", json::array()}}, false,
       missing("save_receive_address_record", "address"), ""},
      // Every argument is read before the path rule runs.
      {"save_receive_address_record", save(json::array({256}), "/r/a.tslw"), false,
       record_error("invalid value: integer 256 at index 0, expected an integer from 0 to 255"), ""},
      {"save_receive_address_record", save(json::array(), "/r/a.tslw"), false, kRecordRule, ""},
      {"save_receive_address_record", save(json::array()), true, nullptr,
       "save_receive_address_record /r/a.tslr tsl1a []"},
      {"save_receive_address_record", save(json::array({0, 255}), "/r/a.TSLR"), true, nullptr,
       "save_receive_address_record /r/a.TSLR tsl1a [0,255]"},
      {"verify_recipient_address_record", json{{"address", "tsl1a"}, {"recordPath", "/r/a.tslw"}}, false, kRecordRule,
       ""},
      {"verify_recipient_address_record", json{{"recordPath", "/r/a.tslr"}}, false,
       missing("verify_recipient_address_record", "address"), ""},
      {"verify_recipient_address_record", json{{"address", "tsl1a"}, {"recordPath", "/r/a.tslr"}}, true,
       json{{"sequence", 7}, {"expiresAtUnixSeconds", 1'700'000'000}, {"networkProfileVersion", 3}},
       "verify_recipient_address_record tsl1a /r/a.tslr"},
      // No rule for the file status: any text is the path.
      {"wallet_file_status", json{{"path", "relative.tslw"}}, true, json{{"exists", true}, {"isFile", false}},
       "wallet_file_status [relative.tslw]"},
      {"wallet_file_status", json{{"path", " x "}}, true, json{{"exists", true}, {"isFile", false}},
       "wallet_file_status [ x ]"},
      {"wallet_file_status", json::object(), false, missing("wallet_file_status", "path"), ""},
  };
  // The byte errors come before the record rule, and every refused row expects no job note.
  expect_rows(
      *this, rows, [this](const Row& row) { return run_one(row.command, row.args); },
      [this] { return take_notes(); });
}

// Every command of the table, with arguments it accepts and the keys among
// them that name a file. A command added to the table without a row here
// fails the first check, so its paths cannot skip the NUL test.
struct PathRow {
  std::string command;
  json args;
  std::vector<std::string> path_keys;
  std::string refusal;  // the answer to a NUL byte in any of those keys
};

// wallet_file_status has no path rule of its own (it accepts "/etc/passwd"), yet a NUL byte draws
// the wallet rule's text. A NUL in the save dialog's filename draws the filename refusal.
std::vector<PathRow> path_rows() {
  const std::string wallet_rule(kWalletRule);
  const std::string record_rule(kRecordRule);
  return {
      {"open_wallet", json{{"path", "/w/a.tslw"}, {"password", "p"}}, {"path"}, wallet_rule},
      {"create_wallet", json{{"path", "/w/a.tslw"}, {"password", "p"}}, {"path"}, wallet_rule},
      {"restore_wallet_from_recovery_phrase", json{{"path", "/w/a.tslw"}, {"phrase", "w"}, {"password", "p"}},
       {"path"}, wallet_rule},
      {"create_subaddress", json{{"path", "/w/a.tslw"}, {"password", "p"}}, {"path"}, wallet_rule},
      {"wallet_recovery_phrase", json{{"path", "/w/a.tslw"}, {"password", "p"}}, {"path"}, wallet_rule},
      {"change_wallet_password", json{{"path", "/w/a.tslw"}, {"currentPassword", "c"}, {"newPassword", "n"}},
       {"path"}, wallet_rule},
      {"backup_wallet_file", json{{"sourcePath", "/w/a.tslw"}, {"destinationPath", "/w/b.tslw"}, {"password", "p"}},
       {"sourcePath", "destinationPath"}, wallet_rule},
      {"save_receive_address_record", json{{"path", "/r/a.tslr"}, {"address", "tsl1a"}, {"record", json::array()}},
       {"path"}, record_rule},
      {"verify_recipient_address_record", json{{"address", "tsl1a"}, {"recordPath", "/r/a.tslr"}}, {"recordPath"},
       record_rule},
      {"wallet_file_status", json{{"path", "/etc/passwd"}}, {"path"}, wallet_rule},
      {"wallet_default_path", json::object(), {}, ""},
      {"wallet_archive_default_wallet", json::object(), {}, ""},
      {"local_node_status", json::object(), {}, ""},
      {"wallet_save_dialog_default_path", json{{"filename", "tessal-wallet.tslw"}}, {"filename"},
       "недопустимое имя файла кошелька"},
  };
}

TEST_F(CommandBodies, EveryPathArgumentRefusesANulByteBeforeAnyJob) {
  const auto rows = path_rows();
  std::vector<std::string> covered;
  for (const auto& row : rows) covered.push_back(row.command);
  // Compared as sequences, so the rows must cover every command of kCommandNames and also follow
  // its order.
  EXPECT_EQ(covered, std::vector<std::string>(kCommandNames.begin(), kCommandNames.end()));

  // Gives the commands without a path a scratch data home in which to create their default folder.
  runner_test::ScratchDataHome home;  // the commands without a path may create the default folder
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // The arguments as they are pass the rules: the job runs (or, for the
    // commands without one, the call succeeds).
    const auto accepted = run_one(row.command, row.args);
    // Commands with a job count as accepted once a note appears; those without one must reply ok.
    const bool job_ran = !take_notes().empty();
    EXPECT_TRUE(accepted.ok || job_ran) << accepted.payload;
    for (const auto& key : row.path_keys) {
      SCOPED_TRACE(key);
      // The text before the NUL byte is a path the rule accepts, and so is
      // the whole text but for the NUL: only the NUL can refuse it.
      const std::string path = row.args.at(key).get<std::string>();
      json args = row.args;
      // Appends a NUL and then the extension again, e.g. "/w/a.tslw" becomes "/w/a.tslw\0.tslw",
      // so the text still ends as the rule wants.
      args[key] = path + std::string(1, '\0') + ".tslw";
      // Record paths get ".tslr" after the NUL instead, so a wrong extension cannot be what
      // refuses them.
      if (path.ends_with(".tslr")) args[key] = path + std::string(1, '\0') + ".tslr";
      const auto refused = run_one(row.command, args);
      EXPECT_FALSE(refused.ok);
      EXPECT_EQ(refused.payload, row.refusal);
      // A refusal for a NUL must come before any job starts.
      EXPECT_TRUE(take_notes().empty()) << "a job ran";
    }
  }
}

TEST_F(CommandBodies, RecoveryPhraseIsRepliedAsAJsonString) {
  // Reads the raw reply line rather than a parsed one, so the exact bytes of the escaped phrase
  // are compared.
  const auto lines = runner_test::run_raw_lines(
      request_line(1, "wallet_recovery_phrase", json{{"path", "/w/a.tslw"}, {"password", "p"}}) + "\n", services(),
      state_);
  ASSERT_EQ(lines.size(), 1u);
  // The same escaping as every other text reply.
  EXPECT_EQ(lines[0], "{\"id\":1,\"ok\":true,\"value\":" + serialize_text_result(phrase_) + "}");
  // Parsing the reply gives back the phrase unchanged, control byte and non-ASCII letters
  // included.
  EXPECT_EQ(runner_test::parse_reply(lines[0]).payload, phrase_);
  EXPECT_EQ(take_notes(), std::vector<std::string>{"wallet_recovery_phrase /w/a.tslw p (registered gate)"});
}

TEST_F(CommandBodies, LocalNodeStatusReadsNothing) {
  // Arguments that are a bare string rather than an object are still accepted, since this command
  // reads none.
  const auto reply = run_one("local_node_status", json("anything"));
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.payload, json::parse(serialize_command_result(node::LocalNodeStatus::unreachable("нет узла"))));
  EXPECT_EQ(take_notes(), std::vector<std::string>{"local_node_status"});
}

TEST_F(CommandBodies, DefaultPathCommandsFindTheDefaultWalletInTheTask) {
  runner_test::ScratchDataHome home;
  // The default folder lies under the data home, and the command creates it, as the directory
  // check below shows.
  const auto folder = home.data_home() / "org.tessal.wallet" / "wallets";
  const auto reply = run_one("wallet_default_path");
  ASSERT_TRUE(reply.ok) << reply.payload;
  EXPECT_EQ(reply.payload, (json{{"directory", folder.string()}, {"path", (folder / "Tessal Wallet.tslw").string()}}));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(take_notes().empty());

  // Archiving uses the same default path and the registered gate; the reply is the path the job
  // answered.
  const auto archived = run_one("wallet_archive_default_wallet", json::object());
  EXPECT_TRUE(archived.ok);
  EXPECT_EQ(archived.payload, "/archived.bak");
  EXPECT_EQ(take_notes(), std::vector<std::string>{"archive_default_wallet " + (folder / "Tessal Wallet.tslw").string() +
                                                   " (registered gate)"});
}

TEST_F(CommandBodies, DefaultPathFailureIsRepliedAndNoJobStarts) {
  runner_test::ScratchDataHome home;
  // A file where the data folder should be: the folder cannot be made.
  std::filesystem::create_directories(home.data_home());
  { std::ofstream blocker(home.data_home() / "org.tessal.wallet"); }
  // Both commands refuse with the same prefix followed by the system's detail, and neither starts
  // a job.
  for (const std::string command : {"wallet_default_path", "wallet_archive_default_wallet"}) {
    const auto reply = run_one(command);
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_TRUE(reply.payload.get<std::string>().starts_with("не удалось подготовить каталог данных кошелька: "))
        << reply.payload;
  }
  EXPECT_TRUE(take_notes().empty());
}

TEST_F(CommandBodies, NoDataFolderIsRepliedAndNoJobStarts) {
  // Neither an absolute XDG_DATA_HOME nor an absolute HOME: no data folder.
  runner_test::ScratchDataHome home;
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // HOME is saved so it can be restored once both commands have been tried.
  std::optional<std::string> previous_home;
  if (const char* value = ::getenv("HOME")) previous_home = value;
  ::unsetenv("HOME");
  for (const std::string command : {"wallet_default_path", "wallet_archive_default_wallet"}) {
    const auto reply = run_one(command, json::object());
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.payload, "не удалось определить каталог данных приложения") << command;
  }
  // Restored with EXPECTs only before this point, so no failed assertion skips the restore.
  if (previous_home) ::setenv("HOME", previous_home->c_str(), 1);
  EXPECT_TRUE(take_notes().empty());
  // The relative XDG_DATA_HOME is never used as a folder: nothing named "relative" appears in the
  // working directory.
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

}  // namespace
}  // namespace tessal::commands
