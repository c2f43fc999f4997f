#include "tessal/commands/secret_string.hpp"

#include "tessal/core/secure_memory.hpp"

namespace tessal::commands {
namespace {

void wipe_text(std::string& text) noexcept {
  secure_wipe(text.data() + text.size(), text.capacity() - text.size());
  secure_wipe(text.data(), text.size());
  text.clear();
}

}  // namespace

SecretString::SecretString(std::string&& text) noexcept : text_(std::move(text)) {
  // A long text's buffer moved over; a short one was copied out of the
  // object's own storage, which still holds it.
  wipe_text(text);
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    wipe_text(other.text_);
  }
  return *this;
}

void SecretString::wipe() noexcept { wipe_text(text_); }

}  // namespace tessal::commands
