/*
 * Checks how a fault is turned into diagnostics and shown. panic_diagnostics_text names the
 * location twice, then adds the payload text if there is one, then the token line after "; ".
 * make_panic_hook first calls the previous hook, then the writer, then the display, and passes the
 * written text and the write result to the display. fatal_error_message builds the user message
 * from that result and the reason.
 */
#include <gtest/gtest.h>

#include "panic_hook.hpp"
#include "tessal/system/token_diagnostics.hpp"

namespace tessal::shell {
namespace {

TEST(PanicHook, DiagnosticsTextNamesTheLocationTwiceThenTheTokenLine) {
  const system::FaultInfo text_payload{{"src/a.cpp", 12, 7}, std::string("boom\nline")};
  EXPECT_EQ(panic_diagnostics_text(text_payload, "Windows token: x"),
            "panic at src/a.cpp:12:7: panicked at src/a.cpp:12:7:\nboom\nline; Windows token: x");
  const system::FaultInfo no_text{{"b.cpp", 1, 2}, std::nullopt};
  // Without a payload the colon and newline after the second location are dropped.
  EXPECT_EQ(panic_diagnostics_text(no_text, "t"), "panic at b.cpp:1:2: panicked at b.cpp:1:2; t");
}

TEST(PanicHook, PreviousHookFirstThenWriteThenShowWithTheSameText) {
  std::vector<std::string> order;
  std::string written_text, shown_reason;
  // Starts as a failure, so the check below shows that the display really received the writer's
  // result.
  DiagnosticsResult shown_result = fail(std::string());
  auto hook = make_panic_hook([&](const system::FaultInfo&) { order.push_back("previous"); },
                              {[&](std::string_view text) -> DiagnosticsResult {
                                 order.push_back("write");
                                 written_text = text;
                                 return std::filesystem::path("/tmp/d.log");
                               },
                               [&](const DiagnosticsResult& result, std::string_view reason) {
                                 order.push_back("show");
                                 shown_result = result;
                                 shown_reason = reason;
                               }});
  hook(system::FaultInfo{{"c.cpp", 3, 4}, std::string("why")});
  // The previous hook runs before anything is written, and the display runs last.
  EXPECT_EQ(order, (std::vector<std::string>{"previous", "write", "show"}));
  // The token line is whatever system::token_diagnostics returns at fault time, so the test
  // compares against a fresh call.
  EXPECT_EQ(written_text, "panic at c.cpp:3:4: panicked at c.cpp:3:4:\nwhy; " + system::token_diagnostics());
  EXPECT_EQ(shown_reason, written_text);
  ASSERT_TRUE(shown_result);
  EXPECT_EQ(*shown_result, "/tmp/d.log");
}

}  // namespace
}  // namespace tessal::shell

#include "fatal_error_text.hpp"

namespace tessal::shell {
namespace {

TEST(FatalErrorText, WrittenOrNotAndTheReasonCutAt2000Characters) {
  // A successful write adds the file path after the reason. A failed write adds the failure text
  // instead.
  EXPECT_EQ(fatal_error_message(std::filesystem::path("/tmp/a.log"), "line 1\nline 2"),
            "Tessal Wallet завершил работу с ошибкой.\nПричина: line 1\nline 2\n\nДиагностика записана сюда:\n/tmp/a.log");
  EXPECT_EQ(fatal_error_message(fail(std::string("не удалось записать диагностику: ")), "r"),
            "Tessal Wallet завершил работу с ошибкой.\nПричина: r\n\nДиагностику сохранить не удалось:\n"
            "не удалось записать диагностику: ");
  std::string reason;
  // 1500 pairs of "я\n" make 3000 characters. The cut keeps 2000, which is 1000 pairs, with their
  // newlines intact, unlike the diagnostics line.
  for (int i = 0; i < 1500; ++i) reason += "я\n";
  const std::string message = fatal_error_message(std::filesystem::path("/p"), reason);
  std::string expected_reason;
  for (int i = 0; i < 1000; ++i) expected_reason += "я\n";
  EXPECT_EQ(message, "Tessal Wallet завершил работу с ошибкой.\nПричина: " + expected_reason +
                         "\n\nДиагностика записана сюда:\n/p");
}

}  // namespace
}  // namespace tessal::shell
