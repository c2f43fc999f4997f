/*
 * Checks the Brotli-packed fixture assets and the HTTP answers built from them. The entries are
 * matched against the files on disk, and lookup is shown to be byte-exact. Damaged streams must
 * fail to unpack. answer_asset_request picks the content type by extension, and only HTML gets the
 * Content-Security-Policy header, extended with the page's hash sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "asset_response.hpp"
#include "fixture_assets.hpp"
#include "tessal/config/app_configuration.hpp"

namespace tessal::shell {
namespace {

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Entry order as the set lists it. Index 4, /nested/big.txt, is the large text used below.
const std::vector<std::string> kKeys = {"/assets/app-Ab12.js", "/assets/style-Cd34.css", "/index.html", "/mark.SVG",
                                        "/nested/big.txt"};

TEST(EmbeddedAssets, EveryFileUnpacksToItsBytesUnderItsKey) {
  const auto& set = fixture_assets();
  std::vector<std::string> keys;
  for (const auto& entry : set.entries()) keys.emplace_back(entry.key);
  EXPECT_EQ(keys, kKeys);
  for (const auto& key : kKeys) {
    auto bytes = set.get(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, file_bytes(std::string(TESSAL_FIXTURE_SITE) + key)) << key;
  }
  // Compressed for real: the 50,000-byte text is far smaller packed.
  EXPECT_LT(set.entries()[4].compressed.size(), 40000u);
}

TEST(EmbeddedAssets, EveryStreamDeclaresATwentyTwoBitWindow) {
  // RFC 7932 9.1: WBITS 22 is the bit 1 followed by 101, least significant first.
  for (const auto& entry : fixture_assets().entries()) EXPECT_EQ(entry.compressed[0] & 0x0F, 0x0B) << entry.key;
}

// No case folding, no added leading slash and no trailing slash are allowed. An empty key or "/"
// finds nothing here, although answer_asset_request serves "/" as the index page.
TEST(EmbeddedAssets, LookupIsExact) {
  const auto& set = fixture_assets();
  for (std::string_view key : {"index.html", "/INDEX.html", "/index.html/", "/Index.html", "/mark.svg", "", "/"}) {
    EXPECT_FALSE(set.get(key)) << key;
  }
}

// A truncated stream, a stream with a byte after its end and bytes that are no stream at all must
// all fail rather than unpack partly.
TEST(EmbeddedAssets, DamagedStreamsCountAsAbsent) {
  const auto& entry = fixture_assets().entries()[4];
  std::vector<std::uint8_t> stream(entry.compressed.begin(), entry.compressed.end());
  EXPECT_TRUE(unpack_brotli(stream));
  EXPECT_FALSE(unpack_brotli(std::span(stream).first(stream.size() / 2))) << "truncated";
  auto trailing = stream;
  trailing.push_back(0);
  EXPECT_FALSE(unpack_brotli(trailing)) << "bytes after the end";
  EXPECT_FALSE(unpack_brotli(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF})) << "no stream";
}

TEST(EmbeddedAssets, HashSourcesOfTheModuleScriptAndOfInlineContent) {
  const auto& set = fixture_assets();
  const auto page = set.hash_sources("/index.html");
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].kind, CspHashKind::Script);
  EXPECT_EQ(page[0].source, "'sha256-nIiWUiJJjAeAUtiKhRj3b9rlTNhRVhQZ9ye1lEHYkM8='");
  // The 53 characters are the 8-character "'sha256-" prefix, 44 base64 characters for a 32-byte
  // digest and the closing quote.
  EXPECT_EQ(page[0].source.size(), 53u);
  EXPECT_EQ(page[1].kind, CspHashKind::Style);
  EXPECT_EQ(page[1].source, "'sha256-mX+s7KJgWpgxJola85xdpAFPBQaV091gzM2oPjgTW2w='");
  EXPECT_EQ(page[2].kind, CspHashKind::Script);
  EXPECT_EQ(page[2].source, "'sha256-UqLDfmCvJsc/HxyYTrEunHj/eJcqs6Dph5KZHCgcaWg='");
  // Another page gets only one source.
  EXPECT_EQ(set.hash_sources("/other.html").size(), 1u);  // the page-independent one only
}

TEST(AssetResponse, ContentTypesByExtension) {
  const struct {
    std::string_view key, type;
  } cases[] = {
      {"/index.html", "text/html"},     {"/a/b.JS", "text/javascript"}, {"/s.css", "text/css"},
      {"/m.svg", "image/svg+xml"},      {"/i.png", "image/png"},        {"/f.woff2", "font/woff2"},
      {"/x", "application/octet-stream"}, {"/dir.v2/x", "application/octet-stream"},
  };
  for (const auto& row : cases) EXPECT_EQ(content_type_for(row.key), row.type) << row.key;
}

TEST(AssetResponse, HtmlCarriesThePolicyWithItsHashSources) {
  const auto policy = config::app_configuration().content_security_policy;
  for (std::string_view path : {"/index.html", "/"}) {
    const auto response = answer_asset_request(fixture_assets(), policy, path);
    EXPECT_EQ(response.status, 200);
    ASSERT_TRUE(response.header("Content-Type"));
    EXPECT_EQ(*response.header("Content-Type"), "text/html");
    ASSERT_TRUE(response.header("Content-Security-Policy"));
    // The directives are in alphabetical order. Both script hashes go into script-src and the
    // style hash into style-src.
    EXPECT_EQ(*response.header("Content-Security-Policy"),
              "base-uri 'self'; connect-src 'none'; default-src 'self'; font-src 'self'; form-action 'none'; "
              "frame-ancestors 'none'; img-src 'self' data:; object-src 'none'; "
              "script-src 'self' 'sha256-nIiWUiJJjAeAUtiKhRj3b9rlTNhRVhQZ9ye1lEHYkM8=' "
              "'sha256-UqLDfmCvJsc/HxyYTrEunHj/eJcqs6Dph5KZHCgcaWg='; "
              "style-src 'self' 'sha256-mX+s7KJgWpgxJola85xdpAFPBQaV091gzM2oPjgTW2w='");
  }
  const auto script = answer_asset_request(fixture_assets(), policy, "/assets/app-Ab12.js");
  EXPECT_EQ(*script.header("Content-Type"), "text/javascript");
  // Non-HTML answers carry no policy, and a missing key gives 404 as plain text.
  EXPECT_FALSE(script.header("Content-Security-Policy"));
  const auto missing = answer_asset_request(fixture_assets(), policy, "/missing.js");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(*missing.header("Content-Type"), "text/plain");
}

}  // namespace
}  // namespace tessal::shell
