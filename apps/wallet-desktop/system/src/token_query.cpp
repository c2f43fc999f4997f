#include "token_query.hpp"

#include <cstring>

namespace tessal::system::token {

std::optional<std::size_t> answer_words(std::uint32_t needed) noexcept {
  if (needed == 0 || needed > kMaxAnswerBytes) return std::nullopt;
  return (static_cast<std::size_t>(needed) + 7) / 8;
}

std::optional<std::vector<std::uint64_t>> query_information(const InformationCall& call) {
  // The first call only learns the size; its own result does not matter.
  std::uint32_t needed = 0;
  (void)call(nullptr, 0, needed);
  const auto words = answer_words(needed);
  if (!words) return std::nullopt;
  std::vector<std::uint64_t> buffer(*words, 0);
  std::uint32_t filled = 0;
  if (!call(buffer.data(), static_cast<std::uint32_t>(*words * 8), filled)) return std::nullopt;
  return buffer;
}

std::optional<std::uint32_t> first_dword(const std::optional<std::vector<std::uint64_t>>& answer) noexcept {
  if (!answer || answer->empty()) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, answer->data(), sizeof value);  // the platform's own byte order
  return value;
}

}  // namespace tessal::system::token
