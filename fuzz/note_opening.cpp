// Arbitrary bytes as a serialized note opening. Whatever parses must lie
// within the supply bounds and serialize back to the same bytes; every
// refusal must render its text.
#include "tessal/core/note_opening.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tessal::ByteView bytes(data, size);
  auto opening = tessal::parse_note_opening(bytes);
  if (!opening) {
    if (tessal::render(opening.error()).empty()) std::abort();
    return 0;
  }
  if (opening->amount < 1 || opening->amount > tessal::kMaxNoteAmount) std::abort();
  const tessal::SerializedNoteOpening serialized =
      tessal::serialize_note_opening(opening->amount, opening->blinding_factor, opening->spend_secret);
  if (!std::equal(serialized.bytes().begin(), serialized.bytes().end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
