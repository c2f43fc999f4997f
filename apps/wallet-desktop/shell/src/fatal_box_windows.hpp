// Windows only: the call behind the fatal error box, open to tests.
#pragma once

namespace tessal::shell::windows {

// MessageBoxW's shape: owner window, text, caption, style; answers the button.
using MessageBoxFunction = int (*)(void* owner, const wchar_t* text, const wchar_t* caption, unsigned style);

// MB_ICONERROR alone: the error icon and a single OK button.
inline constexpr unsigned kFatalBoxStyle = 0x10;

// Tests only: boxes go to `box` instead of MessageBoxW; nullptr goes back.
// Returns the function it replaces.
MessageBoxFunction set_message_box_for_tests(MessageBoxFunction box) noexcept;

}  // namespace tessal::shell::windows
