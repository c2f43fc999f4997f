# Script mode: turns a word list (one lower-case ASCII word per line, LF line
# endings, final LF) into a C++ source that defines english_word_list().
#   cmake -DINPUT=<list.txt> -DOUTPUT=<file.cpp> -DEXPECTED_WORDS=<n> -P embed_word_list.cmake
# A list that is not in that shape stops the build; the compiler then checks
# the words are sorted, since lookup relies on it.
if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT OR NOT DEFINED EXPECTED_WORDS)
  message(FATAL_ERROR "embed_word_list: INPUT, OUTPUT and EXPECTED_WORDS are required")
endif()

file(READ "${INPUT}" content)
if(NOT content MATCHES "^([a-z]+\n)+$")
  message(FATAL_ERROR "embed_word_list: ${INPUT} is not one lower-case word per LF-terminated line")
endif()

string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" words "${content}")
list(LENGTH words word_count)
if(NOT word_count EQUAL EXPECTED_WORDS)
  message(FATAL_ERROR "embed_word_list: ${INPUT} holds ${word_count} words, expected ${EXPECTED_WORDS}")
endif()

set(body "")
foreach(word IN LISTS words)
  string(APPEND body "    \"${word}\",\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from the English word list; do not edit.
#include <algorithm>
#include <array>
#include <string_view>

#include \"recovery_phrase_word_list.hpp\"

namespace tessal::recovery_phrase_internal {
namespace {

constexpr std::array<std::string_view, ${word_count}> kEnglishWords{{
${body}}};

static_assert(kEnglishWords.size() == kRecoveryWordListSize);
static_assert(std::ranges::adjacent_find(kEnglishWords, std::ranges::greater_equal{}) == kEnglishWords.end(),
              \"the word list must be sorted without duplicates\");

}  // namespace

std::span<const std::string_view, kRecoveryWordListSize> english_word_list() noexcept { return kEnglishWords; }

}  // namespace tessal::recovery_phrase_internal
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
