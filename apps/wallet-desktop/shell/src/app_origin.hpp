// The application's own origin: the custom scheme from which the shell serves
// the embedded front end. Only pages of this origin may use the bridge.
#pragma once

#include <string>
#include <string_view>

namespace tessal::shell {

inline constexpr std::string_view kAppScheme = "tessal";
inline constexpr std::string_view kAppHost = "localhost";

// "tessal://localhost/" + the path inside the front end ("index.html").
[[nodiscard]] std::string app_url(std::string_view path);

// True when `uri` is exactly of the scheme and host above: no user part, no
// port, scheme and host compared without regard to ASCII case.
[[nodiscard]] bool is_app_origin(std::string_view uri) noexcept;

}  // namespace tessal::shell
