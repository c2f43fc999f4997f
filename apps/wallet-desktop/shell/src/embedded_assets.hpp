// The front end compiled into the program: each file kept as one brotli
// stream and unpacked afresh on every request, plus the script and style
// hash sources that the content security policy adds to each page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessal::shell {

struct EmbeddedAsset {
  std::string_view key;  // the path inside the front end, with a leading "/"
  std::span<const std::uint8_t> compressed;
};

enum class CspHashKind { Script, Style };

struct CspHashSource {
  CspHashKind kind = CspHashKind::Script;
  std::string_view source;  // "'sha256-…'"
};

struct PageHashSources {
  std::string_view page;
  std::span<const CspHashSource> sources;
};

class EmbeddedAssetSet {
 public:
  EmbeddedAssetSet(std::span<const EmbeddedAsset> entries, std::span<const CspHashSource> global_sources,
                   std::span<const PageHashSources> page_sources) noexcept
      : entries_(entries), global_sources_(global_sources), page_sources_(page_sources) {}

  // Nothing to prepare: the set is static data.
  void setup() const noexcept {}

  // The unpacked bytes of the entry with exactly this key; nothing when no
  // entry has it or its stream does not decode.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  [[nodiscard]] std::span<const EmbeddedAsset> entries() const noexcept { return entries_; }

  // The page-independent sources, then the page's own.
  [[nodiscard]] std::vector<CspHashSource> hash_sources(std::string_view page_key) const;

 private:
  std::span<const EmbeddedAsset> entries_;
  std::span<const CspHashSource> global_sources_;
  std::span<const PageHashSources> page_sources_;
};

// Unpacks one brotli stream with 4 KiB work buffers.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> unpack_brotli(std::span<const std::uint8_t> stream);

// The program's front end (generated at build time).
[[nodiscard]] const EmbeddedAssetSet& front_end_assets();

}  // namespace tessal::shell
