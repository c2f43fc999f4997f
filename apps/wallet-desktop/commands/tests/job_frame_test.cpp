/*
 * Tests the job frame through three pieces. Password length rules are counted in bytes, with a
 * separate limit and refusal text for each rule. The wallet command gate runs one job at a time
 * and becomes poisoned when a job throws. SecretString takes over a moved string's buffer and
 * zeroes the bytes left behind or released. open_like_job stands in for a command that checks its
 * password inside run_gated, so the tests can show that a poisoned gate answers before any
 * password check runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "tessal/commands/job_frame.hpp"

namespace tessal::commands {
namespace {

// Moves the text in, so the helper's own copy does not linger after the call.
SecretString secret(std::string text) { return SecretString(std::move(text)); }

TEST(PasswordRules, LengthsInBytes) {
  // Lengths are counted in bytes, so these six letters meet the 12-byte minimum of the NewWallet
  // row.
  const std::string cyrillic_six = "пароль";  // six letters, twelve bytes
  ASSERT_EQ(cyrillic_six.size(), 12u);
  // From the rows: ExistingWallet and CurrentPassword accept 1 to 1024 bytes. NewPassword,
  // NewWallet and RestoredWallet need 12 to 1024 bytes.
  const struct {
    PasswordRule rule;
    std::string password;
    const char* text;  // nullptr: accepted
  } cases[] = {
      {PasswordRule::ExistingWallet, "", "пароль кошелька имеет недопустимую длину"},
      {PasswordRule::ExistingWallet, "x", nullptr},
      {PasswordRule::ExistingWallet, std::string(1024, 'x'), nullptr},
      {PasswordRule::ExistingWallet, std::string(1025, 'x'), "пароль кошелька имеет недопустимую длину"},
      {PasswordRule::CurrentPassword, "", "текущий пароль имеет недопустимую длину"},
      {PasswordRule::CurrentPassword, std::string(1025, 'x'), "текущий пароль имеет недопустимую длину"},
      {PasswordRule::NewPassword, std::string(11, 'x'), "новый пароль должен содержать от 12 до 1024 байт"},
      {PasswordRule::NewPassword, std::string(12, 'x'), nullptr},
      {PasswordRule::NewWallet, std::string(11, 'x'), "для нового кошелька требуется пароль от 12 до 1024 байт"},
      {PasswordRule::NewWallet, cyrillic_six, nullptr},
      {PasswordRule::NewWallet, std::string(1025, 'x'), "для нового кошелька требуется пароль от 12 до 1024 байт"},
      {PasswordRule::RestoredWallet, "",
       "для восстановленного кошелька требуется пароль от 12 до 1024 байт"},
      {PasswordRule::RestoredWallet, std::string(1024, 'x'), nullptr},
  };
  for (const auto& row : cases) {
    // check_password returns a refusal text when it refuses and nothing when it accepts, so a true
    // result means refusal.
    const auto result = check_password(secret(row.password), row.rule);
    if (row.text) {
      // Streaming the size names the failing row, since several rows differ only in length.
      ASSERT_TRUE(result) << row.password.size();
      EXPECT_EQ(*result, row.text);
    } else {
      EXPECT_FALSE(result) << row.password.size();
    }
  }
}

// Returns 7 when accepted; the password check runs inside the gated body, so a poisoned gate
// answers before it.
JobOutcome<int> open_like_job(WalletCommandGate& gate, const SecretString& password) {
  return run_gated(gate, [&]() -> JobOutcome<int> {
    if (auto text = check_password(password, PasswordRule::ExistingWallet)) return fail(*text);
    return 7;
  });
}

TEST(WalletGate, PoisonedByAFaultAndAnsweredBeforeThePasswordCheck) {
  WalletCommandGate gate;
  EXPECT_EQ(open_like_job(gate, secret("pw")).value(), 7);
  // A throw escapes run_gated as an exception rather than a failed outcome, and it leaves the gate
  // poisoned.
  EXPECT_THROW((void)run_gated(gate, []() -> JobOutcome<int> { throw std::runtime_error("torn down"); }),
               std::runtime_error);
  EXPECT_TRUE(gate.poisoned());
  // The empty password would fail the length rule and "pw" would pass it, yet both get the
  // poisoned text, so the gate answers before the body runs.
  for (const char* password : {"", "pw"}) {
    const auto outcome = open_like_job(gate, secret(password));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), kGatePoisonedText);
  }
}

TEST(WalletGate, AnOrdinaryFailureDoesNotPoison) {
  WalletCommandGate gate;
  // A failure returned as an outcome, here the empty password, leaves the gate usable.
  EXPECT_FALSE(open_like_job(gate, secret("")));
  EXPECT_FALSE(gate.poisoned());
}

TEST(WalletGate, NeverTwoJobsAtOnce) {
  WalletCommandGate gate;
  // inside counts bodies running at this moment; most keeps the highest count any body saw.
  std::atomic<int> inside{0}, most{0};
  std::vector<std::thread> jobs;
  for (int i = 0; i < 8; ++i) {
    jobs.emplace_back([&] {
      (void)run_gated(gate, [&]() -> JobOutcome<int> {
        const int now = ++inside;
        int seen = most.load();
        // Raises most to now unless a higher value is already stored; on failure
        // compare_exchange_weak reloads seen and the loop tests again.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // The sleep widens the window in which an overlapping job would push inside to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
        return 0;
      });
    });
  }
  for (auto& job : jobs) job.join();
  // A peak of 1 across eight threads means no two bodies ever overlapped.
  EXPECT_EQ(most.load(), 1);
}

TEST(SecretString, TakesTheBufferAndWipesWhatStaysBehind) {
  // Moving a short string leaves its bytes in the source object, so SecretString must zero them
  // there.
  std::string short_text = "short";  // lives inside the string object
  const char* inline_storage = short_text.data();
  SecretString taken(std::move(short_text));
  EXPECT_EQ(taken.view(), "short");
  // Reads through the pointer into the moved-from string's inline buffer: all five bytes must now
  // be zero.
  EXPECT_TRUE(std::all_of(inline_storage, inline_storage + 5, [](char c) { return c == 0; }));

  // 100 characters is too long for the inline buffer, so this text lives on the heap.
  std::string long_text(100, 'p');
  const char* heap = long_text.data();
  SecretString stolen(std::move(long_text));
  EXPECT_EQ(stolen.view().data(), heap);  // moved, not copied
}

TEST(SecretString, WipesItsOwnStorageOnRelease) {
  // Raw storage with placement new lets the test read the object's bytes after its destructor has
  // run.
  alignas(SecretString) unsigned char storage[sizeof(SecretString)];
  auto* text = new (storage) SecretString(std::string("hunter2"));
  const char* inline_bytes = text->view().data();
  // The offset of the inline text inside the object, so the same bytes can be found after
  // destruction.
  const std::size_t offset = static_cast<std::size_t>(inline_bytes - reinterpret_cast<const char*>(storage));
  ASSERT_LT(offset, sizeof(storage));  // a short text sits in the object itself
  text->~SecretString();
  // Each of the seven bytes of "hunter2" must read zero once the object is destroyed.
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(storage[offset + i], 0) << i;
}

}  // namespace
}  // namespace tessal::commands
