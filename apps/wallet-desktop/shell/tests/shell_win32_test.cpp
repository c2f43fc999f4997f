// The Windows side of the shell's diagnostics: the fatal box's MessageBoxW
// call and where diagnostics may go.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "diagnostics_file.hpp"
#include "fatal_box_windows.hpp"
#include "fatal_error_box.hpp"
#include "tessal/platform/utf16_text.hpp"

namespace tessal::shell {
namespace {

// One recorded MessageBoxW call, holding the owner, text, caption and style exactly as passed.
struct BoxCall {
  void* owner;
  std::wstring text;
  std::wstring caption;
  unsigned style;
};
// Shared between recording_box and the fixture; SetUp clears it so each test sees only its own
// calls.
std::vector<BoxCall> boxes;

int recording_box(void* owner, const wchar_t* text, const wchar_t* caption, unsigned style) {
  boxes.push_back({owner, text, caption, style});
  // Answers as if OK were pressed.
  return IDOK;
}

std::wstring wide(std::string_view text) {
  const std::u16string utf16 = platform::utf8_to_utf16(text);
  // Reinterpreting the UTF-16 code units as wchar_t relies on wchar_t being 16 bits wide on
  // Windows.
  return std::wstring(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size());
}

class RecordedBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes.clear();
    // The previous function is kept so TearDown can restore it, and later tests then reach the
    // real box.
    previous_ = windows::set_message_box_for_tests(recording_box);
  }
  void TearDown() override { windows::set_message_box_for_tests(previous_); }

 private:
  windows::MessageBoxFunction previous_ = nullptr;
};

TEST_F(RecordedBoxes, OneOwnerlessErrorBoxWithTheRussianText) {
  const DiagnosticsResult written = std::filesystem::path(L"C:\\Users\\\x0410\x043D\x043D\x0430\\startup-1-2-0.log");
  const DiagnosticsResult failed = fail(std::string("не удалось записать диагностику: "));
  // A written path and a failure must each produce exactly one ownerless box with the same caption
  // and style. Its text must equal fatal_error_message for that result, converted to UTF-16.
  for (const auto* result : {&written, &failed}) {
    boxes.clear();
    show_fatal_error(*result, "panic at a.cpp:1:2: panicked at a.cpp:1:2:\nboom");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, L"Tessal Wallet");
    EXPECT_EQ(boxes[0].style, 0x10u);  // MB_ICONERROR alone: one OK button
    EXPECT_EQ(boxes[0].text, wide(fatal_error_message(*result, "panic at a.cpp:1:2: panicked at a.cpp:1:2:\nboom")));
  }
  // The loop clears boxes on each pass, so these checks run on the box from the failed result.
  // That text must start with the program name and a fixed word, and must contain a second fixed
  // word after a line break.
  EXPECT_EQ(boxes[0].text.rfind(L"Tessal Wallet \x0437\x0430\x0432\x0435\x0440\x0448\x0438\x043B", 0), 0u);
  EXPECT_NE(boxes[0].text.find(L"\n\x0414\x0438\x0430\x0433\x043D\x043E\x0441\x0442\x0438\x043A\x0443"),
            std::wstring::npos);
}

TEST_F(RecordedBoxes, TheWrittenPathIsShownWithUnpairedSurrogatesReplaced) {
  // 0xD800 on its own is an unpaired high surrogate, which has no UTF-8 form.
  const DiagnosticsResult written = std::filesystem::path(std::wstring(L"C:\\a") + wchar_t(0xD800) + L"\\s.log");
  show_fatal_error(written, "r");
  ASSERT_EQ(boxes.size(), 1u);
  const std::wstring& text = boxes[0].text;
  // The path fills the last 11 characters of the text: 4 for C:\a, 1 for the U+FFFD that replaces
  // the surrogate, and 6 for \s.log.
  EXPECT_EQ(text.substr(text.size() - 11), std::wstring(L"C:\\a") + wchar_t(0xFFFD) + L"\\s.log");
}

// Sets an environment variable for one test, then puts the old state back.
class Variable {
 public:
  Variable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t buffer[4096];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 4096);
    // A length of 0 means the variable is unset. A length of 4096 or more is the buffer size
    // needed, not the value's length. In both cases old_ stays empty, so the destructor deletes
    // the variable.
    if (length > 0 && length < 4096) old_ = std::wstring(buffer, length);
    ::SetEnvironmentVariableW(name, value);
  }
  // A null value removes the variable, which restores an unset state.
  ~Variable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

TEST(DiagnosticsPlacesWindows, LocalAppDataIsReadAsUtf8) {
  {
    Variable local(L"LOCALAPPDATA", L"C:\\Users\\\x0410\x043D\x043D\x0430\\AppData\\Local");
    // The non-ASCII letters of the wide value must come back UTF-8 encoded, two bytes per letter.
    EXPECT_EQ(current_diagnostics_places().local_app_data,
              "C:\\Users\\\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0\\AppData\\Local");
  }
  {
    Variable unset(L"LOCALAPPDATA", nullptr);
    EXPECT_EQ(current_diagnostics_places().local_app_data, std::nullopt);
  }
}

TEST(DiagnosticsPlacesWindows, TemporaryFolderAndProgramFile) {
  const DiagnosticsPlaces places = current_diagnostics_places();
  wchar_t temporary[MAX_PATH + 1];
  // When the path fits, GetTempPathW returns its length without the terminating null, so the
  // wstring built from it compares exactly.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(places.temporary_folder, std::filesystem::path(std::wstring(temporary, length)));
  EXPECT_TRUE(std::filesystem::is_directory(places.temporary_folder));
  ASSERT_TRUE(places.executable);
  EXPECT_EQ(places.executable->extension(), L".exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(*places.executable));
}

}  // namespace
}  // namespace tessal::shell
