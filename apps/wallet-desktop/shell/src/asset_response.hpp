// How the shell answers a request of its application origin from the
// embedded set: status, headers (the content type always among them, the
// content security policy on HTML) and body.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "embedded_assets.hpp"
#include "tessal/config/app_configuration.hpp"

namespace tessal::shell {

struct AssetResponse {
  int status = 200;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  [[nodiscard]] const std::string* header(std::string_view name) const;
};

// The content type of a key by its extension (letters in any case).
[[nodiscard]] std::string_view content_type_for(std::string_view key);

// The served policy: every directive, with the script hash sources added to
// "script-src" and the style ones to "style-src".
[[nodiscard]] std::string content_security_policy_header(const config::ContentSecurityPolicy& policy,
                                                         const std::vector<CspHashSource>& sources);

// "/" stands for "/index.html"; any other path is looked up as it is.
[[nodiscard]] AssetResponse answer_asset_request(const EmbeddedAssetSet& assets,
                                                 const config::ContentSecurityPolicy& policy, std::string_view path);

}  // namespace tessal::shell
