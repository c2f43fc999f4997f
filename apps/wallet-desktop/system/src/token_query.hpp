// Reading one token information class, with the size rules of the token
// line: ask for the size, refuse 0 or more than 64 KiB, then read into a
// zeroed buffer of 8-byte words. Pure, so the rules are tested on every host;
// the Windows side passes GetTokenInformation in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessal::system::token {

inline constexpr std::uint32_t kMaxAnswerBytes = 65'536;

// The call's shape: fills at most `length` bytes of `buffer` (which may be
// null with length 0), sets `needed` to the size the answer needs, and says
// whether it succeeded.
using InformationCall = std::function<bool(void* buffer, std::uint32_t length, std::uint32_t& needed)>;

// The 8-byte words an answer of `needed` bytes takes; nothing for 0 or more than 64 KiB.
[[nodiscard]] std::optional<std::size_t> answer_words(std::uint32_t needed) noexcept;

// The answer as 8-byte words (8-byte aligned), or nothing.
[[nodiscard]] std::optional<std::vector<std::uint64_t>> query_information(const InformationCall& call);

// The answer's first 32-bit field (a DWORD flag or count), when it has one.
[[nodiscard]] std::optional<std::uint32_t> first_dword(const std::optional<std::vector<std::uint64_t>>& answer) noexcept;

}  // namespace tessal::system::token
