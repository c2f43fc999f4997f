/*
 * Tests the fault machinery through a recording hook. It checks the description format, that panic
 * runs the hook once and unwinds past std::exception handlers, that escaped exceptions run the
 * hook with or without text, and that hooks can chain.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tessal/system/fault.hpp"

namespace tessal::system {
namespace {

// Installs a recording hook for one test and puts the previous one back.
class RecordingHook {
 public:
  // take_fault_hook puts the default back and returns what was installed. The recorder then
  // replaces the default, and the destructor restores the saved hook before `seen` is destroyed.
  RecordingHook() : previous_(take_fault_hook()) {
    set_fault_hook([this](const FaultInfo& info) { seen.push_back(describe_fault(info)); });
  }
  ~RecordingHook() { set_fault_hook(std::move(previous_)); }
  std::vector<std::string> seen;

 private:
  FaultHook previous_;
};

TEST(Fault, DescriptionNamesTheLocationAndTheText) {
  EXPECT_EQ(describe_fault({{"src/a.cpp", 12, 7}, std::string("boom")}), "panicked at src/a.cpp:12:7:\nboom");
  EXPECT_EQ(describe_fault({{"src/a.cpp", 12, 7}, std::nullopt}), "panicked at src/a.cpp:12:7");
}

TEST(Fault, PanicRunsTheHookOnceThenUnwinds) {
  RecordingHook hook;
  bool caught = false;
  try {
    panic("store is inconsistent");
  } catch (const FaultUnwind& fault) {
    caught = true;
    EXPECT_EQ(fault.info().payload, "store is inconsistent");
    // The location is a default argument taken at the call site, so it names this test file.
    EXPECT_NE(std::string(fault.info().location.file).find("fault_test.cpp"), std::string::npos);
  }
  EXPECT_TRUE(caught);
  ASSERT_EQ(hook.seen.size(), 1u);
  // A FaultUnwind with an empty FaultInfo still counts as already reported.
  report_escaped_exception(std::make_exception_ptr(FaultUnwind(std::make_shared<FaultInfo>())));
  EXPECT_EQ(hook.seen.size(), 1u);  // not reported twice
}

TEST(Fault, FaultUnwindIsNotAStandardException) {
  RecordingHook hook;
  bool swallowed_as_std = false;
  try {
    try {
      panic("x");
    } catch (const std::exception&) {
      swallowed_as_std = true;
    }
  } catch (const FaultUnwind&) {
  }
  EXPECT_FALSE(swallowed_as_std);
}

TEST(Fault, EscapedExceptionsRunTheHook) {
  RecordingHook hook;
  report_escaped_exception(std::make_exception_ptr(std::runtime_error("disk vanished")));
  // An int lands in catch (...), so its report has no payload and no ":\n".
  report_escaped_exception(std::make_exception_ptr(42));
  ASSERT_EQ(hook.seen.size(), 2u);
  EXPECT_NE(hook.seen[0].find(":\ndisk vanished"), std::string::npos);
  EXPECT_EQ(hook.seen[1].find(":\n"), std::string::npos);
}

TEST(Fault, NewHookCanChainToItsPredecessor) {
  RecordingHook outer;
  FaultHook previous = take_fault_hook();
  int inner_calls = 0;
  // `previous` is the outer recorder, captured by copy; the outer destructor later installs its
  // saved hook over this one.
  set_fault_hook([&, previous](const FaultInfo& info) {
    previous(info);
    ++inner_calls;
  });
  run_fault_hook({{"f", 1, 1}, std::string("t")});
  EXPECT_EQ(inner_calls, 1);
  EXPECT_EQ(outer.seen.size(), 1u);
}

}  // namespace
}  // namespace tessal::system
