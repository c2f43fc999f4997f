// The real program, started headless: window, page, bridge, single instance,
// a failed set-up and a start without a display.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <algorithm>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "program_harness.hpp"

namespace tessal::shell::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Tessal Wallet";

class ProgramTest : public ::testing::Test {
 protected:
  // One display and bus serve every test of the suite; starting Xvfb per test would cost seconds
  // each time.
  static void SetUpTestSuite() { session_ = new HeadlessSession(); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  void SetUp() override {
    // ASSERT in SetUp skips the test body when the session failed to start.
    ASSERT_TRUE(session_->ready()) << "Xvfb or dbus-daemon did not start";
    char pattern[] = "/tmp/tessal-program-XXXXXX";
    // Each test gets a fresh home, so data, sockets and diagnostics files of earlier tests cannot
    // be seen.
    home_ = ::mkdtemp(pattern);
    for (const char* folder : {"data", "run", "tmp"}) fs::create_directories(home_ / folder);
    ::chmod((home_ / "run").c_str(), 0700);
    // The artifacts folder outlives TearDown so screenshots remain after the run.
    fs::create_directories(TESSAL_TEST_ARTIFACTS);
  }
  void TearDown() override { fs::remove_all(home_); }

  // A user's environment with nothing of the test runner's own.
  Environment environment(bool with_display = true) const {
    // Built from scratch so the program sees no variable of the runner except the ones listed
    // here.
    Environment variables = {
        {"HOME", home_.native()},
        {"XDG_DATA_HOME", (home_ / "data").native()},
        {"XDG_RUNTIME_DIR", (home_ / "run").native()},
        {"TMPDIR", (home_ / "tmp").native()},
        {"PATH", "/usr/bin:/bin"},
        {"NO_AT_BRIDGE", "1"},
        {"GTK_A11Y", "none"},
        {"LSAN_OPTIONS", std::string("suppressions=") + TESSAL_LSAN_SUPPRESSIONS + ":print_suppressions=0"},
    };
    if (with_display) {
      // Leaving these out is how AStartWithoutADisplayFailsWithDiagnostics gets a start with no
      // display.
      variables["DISPLAY"] = session_->display();
      variables["DBUS_SESSION_BUS_ADDRESS"] = session_->bus_address();
    }
    // Sanitizer options are the only variables taken from the runner.
    for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(inherited)) variables[inherited] = value;
    }
    return variables;
  }

  std::vector<fs::path> diagnostics_files() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(home_ / "tmp")) {
      // rfind at position 0 is a prefix test: only names starting with "tessal-wallet-startup-"
      // count.
      if (entry.path().filename().native().rfind("tessal-wallet-startup-", 0) == 0) files.push_back(entry.path());
    }
    return files;
  }

  static HeadlessSession* session_;
  fs::path home_;
};

// Shared by both fixtures: each suite creates and deletes it in its own set-up and tear-down.
HeadlessSession* ProgramTest::session_ = nullptr;

// The same, with a window manager on the display, so that windows can be minimised.
class ManagedProgramTest : public ProgramTest {
 protected:
  // Hides ProgramTest's set-up, so this suite's shared session has openbox on the display.
  static void SetUpTestSuite() { session_ = new HeadlessSession(true); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  // Waits until `check` holds for the window `id`.
  template <class Check>
  static bool eventually(Check check, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (check()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(ProgramTest, WindowPageBridgeAndPolicy) {
  auto variables = environment();
  const fs::path report = home_ / "report.json";
  const fs::path screenshot = fs::path(TESSAL_TEST_ARTIFACTS) / "main-window.png";
  fs::remove(screenshot);
  variables["TESSAL_TEST_PROBE"] = std::string(TESSAL_PROBES) + "/page_checks.js";
  variables["TESSAL_TEST_REPORT"] = report.native();
  variables["TESSAL_TEST_SCREENSHOT"] = screenshot.native();
  variables["TESSAL_TEST_CLOSE"] = "1";
  Child program = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "program.log");
  // If the program does not exit within 90 s, it is killed and exit_code stays empty, which fails
  // the assertion below.
  const auto exit_code = wait_for_exit(program, 90s);
  if (!exit_code) kill_and_reap(program, SIGKILL);
  ASSERT_EQ(exit_code, 0) << read_text(home_ / "program.log");

  // The third argument turns off exceptions, so a missing or broken report parses to a discarded
  // value, which is not an object.
  const auto facts = nlohmann::json::parse(read_text(report), nullptr, false);
  ASSERT_TRUE(facts.is_object()) << read_text(report) << read_text(home_ / "program.log");
  EXPECT_EQ(facts["title"], kTitle);
  EXPECT_EQ(facts["customTitleBar"], true);
  EXPECT_EQ(facts["viewSize"], nlohmann::json({1180, 820}));
  const auto& page = facts["value"];
  EXPECT_EQ(page["inner"], nlohmann::json({1180, 820}));
  EXPECT_EQ(page["marker"], true);
  EXPECT_EQ(page["origin"], "tessal://localhost");
  EXPECT_EQ(page["desktop"], true);
  EXPECT_EQ(page["windowLabel"], "main");
  // The default wallet folder is expected under XDG_DATA_HOME as set by environment().
  const fs::path wallets = home_ / "data" / "org.tessal.wallet" / "wallets";
  EXPECT_EQ(page["defaultPath"], nlohmann::json({{"directory", wallets.native()},
                                                 {"path", (wallets / "Tessal Wallet.tslw").native()}}))
      << page.dump();
  EXPECT_EQ(page["argumentError"],
            "invalid args `path` for command `wallet_file_status`: command wallet_file_status missing required key path");
  EXPECT_EQ(page["refused"], nlohmann::json({"Command plugin:window|set_title not allowed by ACL",
                                             "Command plugin:event|listen not allowed by ACL"}));
  EXPECT_EQ(page["alert"], "undefined");
  EXPECT_EQ(page["confirm"], "Command plugin:dialog|message not allowed by ACL");
  EXPECT_EQ(page["inlineRan"], false);
  EXPECT_EQ(page["fetch"], "failed");
  const std::string violations = page["violations"].dump();
  EXPECT_NE(violations.find("script-src"), std::string::npos) << violations;
  EXPECT_NE(violations.find("connect-src"), std::string::npos) << violations;

  // The web view's own data lives in a separate folder under the same data home.
  EXPECT_TRUE(fs::is_directory(home_ / "data" / "Tessal" / "Wallet" / "EBWebView"));
  EXPECT_TRUE(fs::exists(screenshot));
}

TEST_F(ProgramTest, ASecondStartHandsOverAndACrashedFirstIsReplaced) {
  Child first = spawn({TESSAL_PROGRAM}, environment(), home_ / "first.log");
  // The title appearing is taken as the first instance having started.
  ASSERT_TRUE(session_->wait_for_window(kTitle, 60s)) << read_text(home_ / "first.log");

  const auto started = std::chrono::steady_clock::now();
  Child second = spawn({TESSAL_PROGRAM}, environment(), home_ / "second.log");
  const auto second_exit = wait_for_exit(second, 20s);
  const auto took = std::chrono::steady_clock::now() - started;
  if (!second_exit) kill_and_reap(second, SIGKILL);
  // Exit code 0 from the second start means it handed over and left instead of opening its own
  // window.
  EXPECT_EQ(second_exit, 0) << read_text(home_ / "second.log");
  // The search for the first instance takes at most 1 s (40 tries 25 ms
  // apart, tested in the unit tests); loading the toolkit's libraries adds
  // seconds on a busy machine, so here the bound only guards against a hang.
  EXPECT_LT(took, 30s);
  RecordProperty("second_start_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // Still one window: the second start added none.
  EXPECT_EQ(session_->count_windows(kTitle), 1);

  // SIGKILL gives the first instance no chance to remove its socket file, which is what the rest
  // of the test needs.
  kill_and_reap(first, SIGKILL);  // leaves its socket file behind
  EXPECT_TRUE(fs::exists(home_ / "run" / "org.tessal.wallet.sock"));
  Child third = spawn({TESSAL_PROGRAM}, environment(), home_ / "third.log");
  EXPECT_TRUE(session_->wait_for_window(kTitle, 60s)) << read_text(home_ / "third.log");
  // A wait of 500 ms that ends without an exit code means the third start is still running rather
  // than handing over to the dead socket.
  EXPECT_FALSE(wait_for_exit(third, 500ms)) << "the new start must stay as the first instance";
  kill_and_reap(third, SIGTERM);
}

// The desktop matches the window to the installed desktop entry by its class
// (StartupWMClass), and the window carries the program's icon in every size.
TEST_F(ProgramTest, TheWindowNamesTheDesktopEntrysClassAndCarriesTheIcon) {
  std::string window_class;
  // If no line has the key, the loop ends with the last line read, which the assertion below
  // rejects.
  for (std::istringstream entry(read_text(TESSAL_DESKTOP_ENTRY)); std::getline(entry, window_class);) {
    if (window_class.rfind("StartupWMClass=", 0) == 0) break;
  }
  ASSERT_EQ(window_class.rfind("StartupWMClass=", 0), 0u);
  // Keeps what follows the first '=': "StartupWMClass=abc" gives "abc".
  window_class = window_class.substr(window_class.find('=') + 1);

  Child program = spawn({TESSAL_PROGRAM}, environment(), home_ / "program.log");
  ASSERT_TRUE(session_->wait_for_window(kTitle, 60s)) << read_text(home_ / "program.log");
  const auto ids = session_->windows_titled(kTitle);
  ASSERT_EQ(ids.size(), 1u);
  const std::string properties = session_->window_properties(ids[0], {"WM_CLASS", "_NET_WM_ICON"});
  // The program is stopped before the checks so a failing EXPECT does not leave it running.
  kill_and_reap(program, SIGTERM);
  // WM_CLASS holds the instance and class names; both must equal the desktop entry's class.
  EXPECT_NE(properties.find("WM_CLASS(STRING) = \"" + window_class + "\", \"" + window_class + "\"\n"),
            std::string::npos)
      << properties.substr(0, 200);
  for (const char* size : {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64", "256 x 256"}) {
    EXPECT_NE(properties.find(std::string("Icon (") + size + "):"), std::string::npos) << size;
  }
}

TEST_F(ProgramTest, AMissingMainWindowEndsWith101AndADiagnosticsFile) {
  auto variables = environment();
  variables["TESSAL_TEST_DROP_MAIN_WINDOW"] = "1";
  variables["TESSAL_TEST_FATAL_RECORD"] = (home_ / "box.txt").native();
  Child program = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "program.log");
  const auto exit_code = wait_for_exit(program, 60s);
  if (!exit_code) kill_and_reap(program, SIGKILL);
  EXPECT_EQ(exit_code, 101) << read_text(home_ / "program.log");

  const auto files = diagnostics_files();
  ASSERT_EQ(files.size(), 1u);
  // The file name must end in "-0.log".
  EXPECT_EQ(files[0].filename().native().substr(files[0].filename().native().size() - 6), "-0.log");
  const std::string line = read_text(files[0]);
  const auto setup = line.find("Failed to setup app: ");
  const auto hook = line.find("error encountered during setup hook: ");
  const auto missing = line.find("Missing main window configuration");
  ASSERT_NE(setup, std::string::npos) << line;
  // The three messages must appear in this order in the file.
  EXPECT_LT(setup, hook);
  EXPECT_LT(hook, missing);
  EXPECT_NE(missing, std::string::npos);
  EXPECT_NE(line.find("Windows token diagnostics unavailable: "), std::string::npos);
  // The only newline is the last character, so the whole diagnostics record is one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);

  const std::string box = read_text(home_ / "box.txt");
  EXPECT_EQ(box.rfind("Tessal Wallet завершил работу с ошибкой.\nПричина: panic at ", 0), 0u) << box;
  EXPECT_NE(box.find("Диагностика записана сюда:\n" + files[0].native()), std::string::npos) << box;
}

TEST_F(ProgramTest, ContextThreadFailuresEndWith101) {
  struct Case {
    const char* fault;
    const char* reason;      // in the diagnostics file and the box
    const char* error_line;  // on standard error, or empty
  };
  // "refuse" checks that standard error does not mention a context panic; "panic" checks the line
  // given.
  const Case cases[] = {
      {"refuse", "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)", ""},
      {"panic", "the test asked the context to fail",
       "tessal-wallet: the generated application context panicked while it was created\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.fault);
    // Emptying tmp before each case means diagnostics_files sees only the file of this case.
    fs::remove_all(home_ / "tmp");
    fs::create_directories(home_ / "tmp");
    fs::remove(home_ / "box.txt");
    auto variables = environment();
    variables["TESSAL_TEST_CONTEXT_THREAD"] = test.fault;
    variables["TESSAL_TEST_FATAL_RECORD"] = (home_ / "box.txt").native();
    Child program = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "program.log");
    const auto exit_code = wait_for_exit(program, 60s);
    if (!exit_code) kill_and_reap(program, SIGKILL);
    const std::string output = read_text(home_ / "program.log");
    EXPECT_EQ(exit_code, 101) << output;
    // An empty error_line string selects the branch that checks the panic message is absent.
    if (*test.error_line) {
      EXPECT_NE(output.find(test.error_line), std::string::npos) << output;
    } else {
      EXPECT_EQ(output.find("application context panicked"), std::string::npos) << output;
    }
    const auto files = diagnostics_files();
    ASSERT_EQ(files.size(), 1u) << output;
    EXPECT_NE(read_text(files[0]).find(test.reason), std::string::npos) << read_text(files[0]);
    // One box, shown on the main thread whichever thread failed, then dismissed.
    const std::string box = read_text(home_ / "box.txt");
    // The test takes one form feed in the record as one shown box.
    EXPECT_EQ(std::count(box.begin(), box.end(), '\f'), 1) << box;
    EXPECT_EQ(box.rfind("Tessal Wallet завершил работу с ошибкой.\nПричина: panic at ", 0), 0u) << box;
    EXPECT_NE(box.find(test.reason), std::string::npos) << box;
    EXPECT_NE(box.find("Диагностика записана сюда:\n" + files[0].native()), std::string::npos) << box;
  }
}

// The fatal box of a job waits for the main loop; when the loop ends first,
// the wait ends too: the text goes to standard error and the process exits
// (the job's thread is joined at exit).
TEST_F(ProgramTest, AJobPanickingWhileTheWindowClosesLetsTheProcessEnd) {
  auto variables = environment();
  variables["TESSAL_TEST_PANIC_WHILE_CLOSING"] = "1";
  Child program = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "program.log");
  const auto exit_code = wait_for_exit(program, 60s);
  if (!exit_code) kill_and_reap(program, SIGKILL);
  const std::string output = read_text(home_ / "program.log");
  // Exit code 0 even though a job panicked: the process ended normally after the window closed.
  ASSERT_EQ(exit_code, 0) << output;
  EXPECT_NE(output.find("Tessal Wallet: Tessal Wallet завершил работу с ошибкой.\nПричина: panic at "),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("a command job panicked while the window closed"), std::string::npos) << output;
  // The panic is still recorded in exactly one diagnostics file.
  EXPECT_EQ(diagnostics_files().size(), 1u);
}

TEST_F(ProgramTest, AStartWithoutADisplayFailsWithDiagnostics) {
  Child program = spawn({TESSAL_PROGRAM}, environment(false), home_ / "program.log");
  const auto exit_code = wait_for_exit(program, 60s);
  if (!exit_code) kill_and_reap(program, SIGKILL);
  // Without a display the failure ends with exit code 1, not the 101 of the failures above.
  EXPECT_EQ(exit_code, 1);
  const std::string output = read_text(home_ / "program.log");
  EXPECT_NE(output.find("Tessal Wallet завершил работу с ошибкой."), std::string::npos) << output;
  EXPECT_NE(output.find("Диагностика записана сюда:"), std::string::npos) << output;
  const auto files = diagnostics_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(read_text(files[0]).find("Tessal Wallet failure: failed to initialize GTK"), std::string::npos);
}

// A loopback port that nothing listens on now.
int free_loopback_port() {
  // Binding to port 0 lets the kernel pick a free port; getsockname then reads which one.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(listener);
    return -1;
  }
  ::close(listener);
  // The port comes back in network byte order, hence ntohs; -1 on failure fails the ASSERT_GT
  // checks.
  return ntohs(address.sin_port);
}

bool answers_on(int port) {
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // connect to loopback succeeds only when something listens on the port.
  const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(client);
  return connected;
}

// Whether either port answers within `limit`.
bool any_answers_within(const std::vector<int>& ports, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The do-while tries every port at least once, even with a limit of zero.
  do {
    for (const int port : ports) {
      if (answers_on(port)) return true;
    }
    std::this_thread::sleep_for(200ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The web engine opens its remote inspector on the port its variables name.
// The shipped program clears them before the engine starts; the test variant
// keeps them (a WebDriver attaches there), which shows that the check sees an
// open port.
TEST_F(ProgramTest, TheShippedProgramOffersNoRemoteInspector) {
  struct Case {
    const char* program;
    bool inspector_expected;
  };
  // The test variant runs first and must show an open port, which proves the check can detect one
  // before the shipped program is expected to show none.
  for (const Case& c : {Case{TESSAL_TEST_PROGRAM, true}, Case{TESSAL_PROGRAM, false}}) {
    // Two ports, one for each inspector variable set below.
    const std::vector<int> ports = {free_loopback_port(), free_loopback_port()};
    ASSERT_GT(ports[0], 0);
    ASSERT_GT(ports[1], 0);
    auto variables = environment();
    variables["WEBKIT_INSPECTOR_HTTP_SERVER"] = "127.0.0.1:" + std::to_string(ports[0]);
    variables["WEBKIT_INSPECTOR_SERVER"] = "127.0.0.1:" + std::to_string(ports[1]);
    Child program = spawn({c.program}, variables, home_ / "program.log");
    ASSERT_TRUE(session_->wait_for_window(kTitle, 60s)) << read_text(home_ / "program.log");
    // The engine starts its server with the window's web view; a few seconds
    // more cover the page's load.
    EXPECT_EQ(any_answers_within(ports, c.inspector_expected ? 30s : 5s), c.inspector_expected) << c.program;
    kill_and_reap(program, SIGTERM);
  }
}

// Every entry below `root` that has group or other permission bits.
std::vector<std::string> entries_open_to_others(const fs::path& root) {
  std::vector<std::string> open;
  struct stat status {};
  // The root is checked with lstat as well, since the iterator yields only entries below it.
  if (::lstat(root.c_str(), &status) == 0 && (status.st_mode & 077) != 0) open.push_back(root.native());
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // Symbolic links are skipped because their own permission bits are not what guards access.
    if (::lstat(it->path().c_str(), &status) != 0 || S_ISLNK(status.st_mode)) continue;
    // 077 masks the group and other bits: a mode of 0755 gives 055, which counts, and 0700 gives
    // 0.
    if ((status.st_mode & 077) != 0) open.push_back(it->path().native());
  }
  return open;
}

TEST_F(ProgramTest, TheProgramsOwnFoldersAndWhatTheWebViewWritesThereAreTheUsersAlone) {
  const fs::path data_folder = home_ / "data" / "org.tessal.wallet";
  const fs::path web_folder = home_ / "data" / "Tessal" / "Wallet" / "EBWebView";
  // The second pass creates both folders with 0755 beforehand, so the program must tighten folders
  // that already exist as well as create new ones with owner-only permissions.
  for (const bool found_looser : {false, true}) {
    // Starts each pass from an empty data home so the first pass leaves nothing for the second.
    fs::remove_all(home_ / "data");
    fs::create_directories(home_ / "data");
    if (found_looser) {
      for (const fs::path& folder : {data_folder, web_folder}) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
      }
    }
    auto variables = environment();
    variables["TESSAL_TEST_PROBE"] = std::string(TESSAL_PROBES) + "/local_storage.js";
    variables["TESSAL_TEST_REPORT"] = (home_ / "report.json").native();
    variables["TESSAL_TEST_CLOSE"] = "1";
    Child program = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "program.log");
    const auto exit_code = wait_for_exit(program, 90s);
    if (!exit_code) kill_and_reap(program, SIGKILL);
    ASSERT_EQ(exit_code, 0) << read_text(home_ / "program.log");
    const auto report = nlohmann::json::parse(read_text(home_ / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object()) << read_text(home_ / "report.json");
    // The probe reads back what the page stored in local storage.
    EXPECT_EQ(report["value"]["stored"], "/home/probe/wallets/Tessal Wallet.tslw");
    ASSERT_TRUE(report["value"]["defaultPath"].is_object()) << report.dump();

    // The web engine has written its storage, the commands their folder.
    bool local_storage = false;
    for (const auto& entry : fs::recursive_directory_iterator(web_folder)) {
      // Any regular file whose path contains "localstorage" counts as the engine's storage having
      // been written.
      local_storage = local_storage || (entry.is_regular_file() && entry.path().native().find("localstorage") !=
                                                                      std::string::npos);
    }
    EXPECT_TRUE(local_storage) << "found looser: " << found_looser;
    EXPECT_TRUE(fs::is_directory(data_folder / "wallets"));
    for (const fs::path& root : {data_folder, web_folder}) {
      // An empty list means no entry in either tree has group or other permission bits.
      EXPECT_EQ(entries_open_to_others(root), std::vector<std::string>()) << "found looser: " << found_looser;
    }
  }
}

}  // namespace
}  // namespace tessal::shell::testing

namespace tessal::shell::testing {
namespace {

// A second start hands over to the first, which brings its window forward
// only when it is visible and not minimised: a minimised window stays
// minimised, a hidden one stays hidden.
TEST_F(ManagedProgramTest, ASecondStartLeavesAMinimisedOrHiddenWindowAsItIs) {
  struct Case {
    const char* name;
    bool hide;  // hidden by the program itself; otherwise minimised through the window manager
  };
  // The hidden case sets TESSAL_TEST_HIDE_WINDOW for the first start; the minimised case minimises
  // through the window manager.
  for (const Case& test : {Case{"minimised", false}, Case{"hidden", true}}) {
    SCOPED_TRACE(test.name);
    auto variables = environment();
    if (test.hide) variables["TESSAL_TEST_HIDE_WINDOW"] = "1";
    Child first = spawn({TESSAL_TEST_PROGRAM}, variables, home_ / "first.log");
    std::string id;
    ASSERT_TRUE(eventually([&] {
      const auto ids = session_->windows_titled(kTitle);
      // Takes the id only when exactly one window has the title.
      if (ids.size() == 1) id = ids[0];
      return !id.empty();
    }, 60s)) << read_text(home_ / "first.log");
    const auto iconic = [&] {
      const std::string state = session_->window_properties(id, {"WM_STATE", "_NET_WM_STATE"});
      // Iconic requires both the WM_STATE state and _NET_WM_STATE_HIDDEN, so the window counts as
      // minimised only when both properties report it.
      return state.find("window state: Iconic") != std::string::npos &&
             state.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
    };
    if (test.hide) {
      ASSERT_TRUE(eventually([&] { return session_->map_state(id) == "IsUnMapped"; }));
    } else {
      // Minimising is only attempted once the window is mapped and viewable.
      ASSERT_TRUE(eventually([&] { return session_->map_state(id) == "IsViewable"; }));
      ASSERT_TRUE(session_->minimise(id));
      ASSERT_TRUE(eventually(iconic)) << session_->window_properties(id, {"WM_STATE", "_NET_WM_STATE"});
    }

    Child second = spawn({TESSAL_PROGRAM}, environment(), home_ / "second.log");
    const auto second_exit = wait_for_exit(second, 30s);
    if (!second_exit) kill_and_reap(second, SIGKILL);
    EXPECT_EQ(second_exit, 0) << read_text(home_ / "second.log");
    // The first instance takes the handed-over start on its loop: give it time
    // to act on it, then the window must be as it was.
    std::this_thread::sleep_for(2s);
    if (test.hide) {
      EXPECT_EQ(session_->map_state(id), "IsUnMapped");
    } else {
      EXPECT_TRUE(iconic()) << session_->window_properties(id, {"WM_STATE", "_NET_WM_STATE"});
      // A minimised window is also unmapped, so a raise would show up as a change of map state.
      EXPECT_EQ(session_->map_state(id), "IsUnMapped");
    }
    // A zero wait only polls: no exit code means the first instance is still running.
    EXPECT_FALSE(wait_for_exit(first, 0ms)) << read_text(home_ / "first.log");
    kill_and_reap(first, SIGTERM);
  }
}

}  // namespace
}  // namespace tessal::shell::testing
