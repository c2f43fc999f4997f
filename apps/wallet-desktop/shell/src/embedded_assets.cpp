/*
 * Serves front-end files that are kept as brotli streams, decoding the matching stream on every
 * lookup through two fixed 4 KiB buffers, and gathers content security policy hash sources: the
 * global ones, then those of each page entry with the asked-for name.
 */
#include "embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tessal::shell {
namespace {

constexpr std::size_t kWorkBufferSize = 4096;

struct DecoderRelease {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

// Input is copied in 4 KiB chunks only once the decoder has used up the last one. A 10000-byte
// stream goes in as 4096, 4096 and 1808 bytes. Success also needs all of the input to be consumed,
// and running out of input while the decoder still wants more is treated as truncation.
std::optional<std::vector<std::uint8_t>> unpack_brotli(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderRelease> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::vector<std::uint8_t> output;
  // The compressed size is only a first guess at capacity; larger output makes the vector grow.
  output.reserve(stream.size());
  std::array<std::uint8_t, kWorkBufferSize> input_buffer{};
  std::array<std::uint8_t, kWorkBufferSize> output_buffer{};
  std::size_t offset = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = input_buffer.data();
  for (;;) {
    if (available_in == 0 && offset < stream.size()) {
      available_in = std::min(kWorkBufferSize, stream.size() - offset);
      std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(offset), available_in, input_buffer.begin());
      offset += available_in;
      next_in = input_buffer.data();
    }
    std::size_t available_out = output_buffer.size();
    std::uint8_t* next_out = output_buffer.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The output is taken after every call, since each call may produce bytes whatever result it
    // returns.
    output.insert(output.end(), output_buffer.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream make it malformed.
        if (available_in != 0 || offset != stream.size()) return std::nullopt;
        return output;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (offset == stream.size() && available_in == 0) return std::nullopt;  // truncated
        continue;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

// The first entry whose key matches decides the answer: if its stream fails to decode, the result
// is nothing and later entries are not searched.
std::optional<std::vector<std::uint8_t>> EmbeddedAssetSet::get(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.key == key) return unpack_brotli(entry.compressed);
  }
  return std::nullopt;
}

// Every page entry with a matching name adds its sources, not only the first one.
std::vector<CspHashSource> EmbeddedAssetSet::hash_sources(std::string_view page_key) const {
  std::vector<CspHashSource> sources(global_sources_.begin(), global_sources_.end());
  for (const auto& page : page_sources_) {
    if (page.page == page_key) sources.insert(sources.end(), page.sources.begin(), page.sources.end());
  }
  return sources;
}

}  // namespace tessal::shell
