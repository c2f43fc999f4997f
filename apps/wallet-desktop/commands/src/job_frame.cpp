/*
 * Checks a password's byte length against its rule's minimum and a shared maximum of 1024,
 * returning the rule's error text, or nothing when the length fits.
 */
#include "tessal/commands/job_frame.hpp"

namespace tessal::commands {

std::optional<std::string> check_password(const SecretString& password, PasswordRule rule) {
  struct Limits {
    std::size_t minimum;
    std::string_view text;
  };
  const Limits limits = [rule]() -> Limits {
    switch (rule) {
      case PasswordRule::ExistingWallet: return {1, "пароль кошелька имеет недопустимую длину"};
      case PasswordRule::CurrentPassword: return {1, "текущий пароль имеет недопустимую длину"};
      case PasswordRule::NewPassword: return {12, "новый пароль должен содержать от 12 до 1024 байт"};
      case PasswordRule::NewWallet: return {12, "для нового кошелька требуется пароль от 12 до 1024 байт"};
      case PasswordRule::RestoredWallet:
        return {12, "для восстановленного кошелька требуется пароль от 12 до 1024 байт"};
    }
    // A rule value outside the listed cases gets the existing-wallet limits.
    return {1, "пароль кошелька имеет недопустимую длину"};
  }();
  // Example: an 11-byte new password fails, a 12-byte one passes, an empty existing-wallet
  // password fails, and 1025 bytes fail under every rule.
  if (password.size() < limits.minimum || password.size() > 1024) return std::string(limits.text);
  return std::nullopt;
}

}  // namespace tessal::commands
