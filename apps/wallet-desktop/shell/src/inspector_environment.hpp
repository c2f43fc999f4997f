// The web engine opens its remote inspector, and with it page automation, on
// a TCP port named in the environment; any local user who reaches that port
// can run script in the page and call the bridge. The shipped program closes
// that door before the engine starts.
#pragma once

#include <array>

namespace tessal::shell {

// WEBKIT_INSPECTOR_SERVER: the inspector's own protocol (what a WebDriver
// attaches to); WEBKIT_INSPECTOR_HTTP_SERVER: the same over HTTP and WebSocket.
// The engine's child processes inherit the environment, so they see neither.
inline constexpr std::array<const char*, 2> kInspectorVariables = {"WEBKIT_INSPECTOR_SERVER",
                                                                    "WEBKIT_INSPECTOR_HTTP_SERVER"};

// Removes those variables from the process's environment. unsetenv is not
// thread-safe: call it first thing in main, before any thread exists.
void clear_inspector_environment() noexcept;

}  // namespace tessal::shell
