// Arbitrary bytes as a typed recovery phrase. Whatever canonical_recovery_phrase
// accepts must parse back to a seed whose phrase is that same canonical text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessal/core/recovery_phrase.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const auto canonical = tessal::canonical_recovery_phrase(typed);
  if (!canonical) return 0;

  auto seed = tessal::seed_from_recovery_phrase(tessal::SecureString(*canonical));
  if (!seed) std::abort();
  const auto rendered = tessal::recovery_phrase_from_seed(*seed);
  if (!rendered || *rendered != *canonical) std::abort();
  // A canonical phrase is its own canonical form.
  const auto again = tessal::canonical_recovery_phrase(*canonical);
  if (!again || *again != *canonical) std::abort();
  return 0;
}
