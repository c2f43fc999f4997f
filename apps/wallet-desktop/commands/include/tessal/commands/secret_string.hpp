// A password or recovery phrase on its way from the page to the wallet core.
// It takes over the text's buffer without copying it, and wipes the whole
// buffer, spare capacity included, before the memory is released.
#pragma once

#include <string>
#include <string_view>

#include "tessal/core/bytes.hpp"

namespace tessal::commands {

class SecretString {
 public:
  SecretString() noexcept = default;
  // Takes `text`'s buffer; what a short text leaves behind in `text` is wiped.
  explicit SecretString(std::string&& text) noexcept;
  ~SecretString() { wipe(); }

  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  SecretString(SecretString&& other) noexcept : SecretString(std::move(other.text_)) {}
  SecretString& operator=(SecretString&& other) noexcept;

  [[nodiscard]] std::string_view view() const noexcept { return text_; }
  [[nodiscard]] ByteView bytes() const noexcept { return as_bytes(text_); }
  [[nodiscard]] std::size_t size() const noexcept { return text_.size(); }

 private:
  // Spare capacity first, then the used bytes, then the length.
  void wipe() noexcept;

  std::string text_;
};

}  // namespace tessal::commands
