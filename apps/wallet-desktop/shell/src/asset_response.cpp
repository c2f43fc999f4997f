/*
 * Turns a path of the application origin into an AssetResponse. The key is looked up in the
 * embedded set, and a miss becomes a plain-text 404. A hit gets its content type from the key's
 * lower-cased extension, plus nosniff and no-store headers. HTML keys also carry a
 * Content-Security-Policy: the configured policy with that page's hash sources appended.
 */
#include "asset_response.hpp"

#include <array>

namespace tessal::shell {
namespace {

std::string lower_extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // Empty when there is no dot or the last dot sits in a directory name: "/a.b/c" has none, while
  // "/x.JS" gives "js".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string extension(key.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

bool is_html(std::string_view key) {
  const std::string extension = lower_extension(key);
  return extension == "html" || extension == "htm";
}

}  // namespace

const std::string* AssetResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Names match exactly and with case, and the first header of that name wins.
    if (key == name) return &value;
  }
  return nullptr;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes = {{
      {"html", "text/html"},        {"htm", "text/html"},          {"js", "text/javascript"},
      {"mjs", "text/javascript"},   {"css", "text/css"},           {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"ico", "image/x-icon"},       {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},          {"webp", "image/webp"},
      {"json", "application/json"}, {"woff2", "font/woff2"},       {"woff", "font/woff"},
      {"txt", "text/plain"},        {"wasm", "application/wasm"},
  }};
  const std::string extension = lower_extension(key);
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  // An unknown or missing extension falls back to a generic binary type.
  return "application/octet-stream";
}

std::string content_security_policy_header(const config::ContentSecurityPolicy& policy,
                                           const std::vector<CspHashSource>& sources) {
  // Edited as a copy, so the configured policy stays unchanged between requests.
  config::ContentSecurityPolicy served = policy;
  for (const auto& source : sources) {
    // Indexing adds a missing directive as empty, so the first source goes in without a leading
    // blank: "'self'" plus "'sha256-X'" becomes "'self' 'sha256-X'".
    std::string& directive = served[source.kind == CspHashKind::Script ? "script-src" : "style-src"];
    directive += directive.empty() ? "" : " ";
    directive += source.source;
  }
  std::string header;
  for (const auto& [name, value] : served) {
    if (!header.empty()) header += "; ";
    // Each directive is written as "name value", joined by "; " in the container's iteration
    // order.
    header += name + " " + value;
  }
  return header;
}

AssetResponse answer_asset_request(const EmbeddedAssetSet& assets, const config::ContentSecurityPolicy& policy,
                                   std::string_view path) {
  // Only exactly "/" is mapped; an empty path is looked up as it is.
  const std::string_view key = path == "/" ? std::string_view("/index.html") : path;
  auto body = assets.get(key);
  AssetResponse response;
  if (!body) {
    constexpr std::string_view kNotFound = "not found";
    response.status = 404;
    response.reason = "Not Found";
    response.headers = {{"Content-Type", "text/plain"}};
    response.body.assign(kNotFound.begin(), kNotFound.end());
    return response;
  }
  response.reason = "OK";
  response.body = std::move(*body);
  response.headers = {{"Content-Type", std::string(content_type_for(key))},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "no-store"}};
  // Only .html and .htm keys get the policy; every other asset is served without one.
  if (is_html(key)) {
    response.headers.emplace_back("Content-Security-Policy",
                                  content_security_policy_header(policy, assets.hash_sources(key)));
  }
  return response;
}

}  // namespace tessal::shell
