// Windows side of the fatal error box: MessageBoxW with no owner window, the
// error icon and one OK button, on the calling thread. It blocks only that
// thread until it is dismissed; boxes of different threads are independent.
#include <windows.h>

#include <atomic>
#include <string>

#include "fatal_box_windows.hpp"
#include "fatal_error_box.hpp"
#include "tessal/platform/utf16_text.hpp"

namespace tessal::shell {
namespace {

std::atomic<windows::MessageBoxFunction> test_box{nullptr};

std::wstring wide(std::string_view text) {
  const std::u16string utf16 = platform::utf8_to_utf16(text);
  return std::wstring(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size());
}

int system_box(void* owner, const wchar_t* text, const wchar_t* caption, unsigned style) {
  return ::MessageBoxW(static_cast<HWND>(owner), text, caption, style);
}

}  // namespace

namespace windows {

MessageBoxFunction set_message_box_for_tests(MessageBoxFunction box) noexcept { return test_box.exchange(box); }

}  // namespace windows

void show_fatal_error(const DiagnosticsResult& result, std::string_view reason) {
  const std::string message = fatal_error_message(result, reason);
  // Both texts as UTF-16 ending in a zero character; the answer is ignored.
  const std::wstring text = wide(message);
  const std::wstring caption = wide(kFatalBoxCaption);
  const windows::MessageBoxFunction box = test_box.load();
  (void)(box != nullptr ? box : system_box)(nullptr, text.c_str(), caption.c_str(), windows::kFatalBoxStyle);
}

}  // namespace tessal::shell
