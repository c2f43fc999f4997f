/*
 * Tests claim_single_instance. The first claim for an identifier in a folder becomes FirstInstance
 * and receives later starts through its callback. Later claims become SecondInstance and forward
 * their arguments and working folder. Each test gets a fresh mkdtemp folder and usually uses the
 * quick_ timing. Received gathers forwarded starts under its mutex. The last tests check the
 * per-user folder's permissions and the forwarded message's decoding and size limit.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "single_instance.hpp"

namespace tessal::shell {
namespace {

namespace fs = std::filesystem;

class InstanceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessal-instance-XXXXXX").native();
    // mkdtemp fills in the XXXXXX in place and returns that same buffer.
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  // A shorter timing than the default one used in AnUnreachableFirstStillEndsTheSecond.
  InstanceTiming quick_{4, std::chrono::milliseconds(5), std::chrono::milliseconds(2000)};
};

struct Received {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ForwardedStart> starts;
};

// The callback holds received by reference, so received must outlive every claim that uses it;
// each test declares it first for that reason.
std::function<void(ForwardedStart)> record_into(Received& received) {
  return [&received](ForwardedStart start) {
    std::lock_guard lock(received.mutex);
    received.starts.push_back(std::move(start));
    received.arrived.notify_all();
  };
}

TEST_F(InstanceFolder, ALaterStartReachesTheFirst) {
  Received received;
  auto first = claim_single_instance(folder_, "org.tessal.wallet", {}, record_into(received), quick_);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(std::holds_alternative<FirstInstance>(*first));

  const ForwardedStart second_start{{"tessal-wallet", "--x", "ж"}, "/home/a"};
  auto second = claim_single_instance(folder_, "org.tessal.wallet", second_start, {}, quick_);
  ASSERT_TRUE(second);
  ASSERT_TRUE(std::holds_alternative<SecondInstance>(*second));
  // The starts are checked at once without waiting on arrived, so delivery to the first must
  // already have happened when the second claim returns.
  EXPECT_TRUE(std::get<SecondInstance>(*second).reached_first);
  std::lock_guard lock(received.mutex);
  ASSERT_EQ(received.starts.size(), 1u);
  EXPECT_EQ(received.starts[0].arguments, second_start.arguments);
  EXPECT_EQ(received.starts[0].working_folder, "/home/a");

  // Another identifier is another program.
  auto other = claim_single_instance(folder_, "org.other", {}, {}, quick_);
  ASSERT_TRUE(other);
  EXPECT_TRUE(std::holds_alternative<FirstInstance>(*other));
}

TEST_F(InstanceFolder, ASocketLeftByACrashedFirstDoesNotLockTheUserOut) {
  // What a killed first instance leaves: a bound socket file nobody listens on.
  const fs::path stale = folder_ / "org.tessal.wallet.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
  // Binding creates the socket file, and closing the descriptor then leaves the file behind with
  // no listener.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(stale));

  Received received;
  auto claim = claim_single_instance(folder_, "org.tessal.wallet", {}, record_into(received), quick_);
  ASSERT_TRUE(claim) << claim.error();
  ASSERT_TRUE(std::holds_alternative<FirstInstance>(*claim));
  // The new first instance must listen on a fresh socket rather than the stale one for this later
  // start to reach it.
  auto second = claim_single_instance(folder_, "org.tessal.wallet", {{"a"}, "/"}, {}, quick_);
  EXPECT_TRUE(std::get<SecondInstance>(*second).reached_first);
}

TEST_F(InstanceFolder, AFirstThatEndedFreesTheClaim) {
  {
    auto first = claim_single_instance(folder_, "org.tessal.wallet", {}, [](ForwardedStart) {}, quick_);
    ASSERT_TRUE(std::holds_alternative<FirstInstance>(*first));
  }
  auto again = claim_single_instance(folder_, "org.tessal.wallet", {}, [](ForwardedStart) {}, quick_);
  ASSERT_TRUE(again);
  EXPECT_TRUE(std::holds_alternative<FirstInstance>(*again));
}

TEST_F(InstanceFolder, AnUnreachableFirstStillEndsTheSecond) {
  // The lock is held (by this test) but nobody listens.
  auto lock = claim_single_instance(folder_, "org.tessal.wallet", {}, [](ForwardedStart) {}, quick_);
  // Removing the socket file makes the first unreachable while its lock stays held.
  fs::remove(folder_ / "org.tessal.wallet.sock");
  const auto started = std::chrono::steady_clock::now();
  auto second = claim_single_instance(folder_, "org.tessal.wallet", {}, {});  // the real timing
  ASSERT_TRUE(second);
  EXPECT_FALSE(std::get<SecondInstance>(*second).reached_first);
  // 40 tries 25 ms apart: about one second of looking, then it gives up.
  const auto took = std::chrono::steady_clock::now() - started;
  // 40 tries have 39 gaps between them, and 39 × 25 ms = 975 ms, the least time it can take. The
  // 10 s bound catches a hang.
  EXPECT_GE(took, std::chrono::milliseconds(39 * 25));
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(InstanceFolder, ThePerUserFolderMustBePrivateAndOurs) {
  const char* saved_runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* saved_temporary = std::getenv("TMPDIR");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", folder_.c_str(), 1);
  auto created = single_instance_folder();
  ASSERT_TRUE(created) << created.error();
  struct stat status {};
  ASSERT_EQ(::stat(created->c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ::chmod(created->c_str(), 0755);  // opened to others: refused
  EXPECT_FALSE(single_instance_folder());
  ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);  // not private either
  ::chmod(folder_.c_str(), 0700);
  ::chmod(created->c_str(), 0700);
  // Once XDG_RUNTIME_DIR is set and private, that folder itself is returned, not a subfolder of
  // it.
  EXPECT_EQ(*single_instance_folder(), folder_);
  // Restores both variables so later tests see the original environment.
  saved_runtime ? ::setenv("XDG_RUNTIME_DIR", saved_runtime, 1) : ::unsetenv("XDG_RUNTIME_DIR");
  saved_temporary ? ::setenv("TMPDIR", saved_temporary, 1) : ::unsetenv("TMPDIR");
}

TEST(ForwardedStartMessage, RoundTripAndBounds) {
  const ForwardedStart start{{"a", "b c"}, "/w"};
  auto decoded = decode_forwarded_start(encode_forwarded_start(start));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->arguments, start.arguments);
  // Refused inputs: empty text, missing fields, a non-string argument, a non-string working folder
  // and a top-level array.
  for (std::string_view bad : {"", "{}", R"({"args":[1],"cwd":"/"})", R"({"args":[],"cwd":1})", "[]"}) {
    EXPECT_FALSE(decode_forwarded_start(bad)) << bad;
  }
  // One byte over kForwardMessageLimit is refused.
  EXPECT_FALSE(decode_forwarded_start(std::string(kForwardMessageLimit + 1, ' ')));
}

}  // namespace
}  // namespace tessal::shell
