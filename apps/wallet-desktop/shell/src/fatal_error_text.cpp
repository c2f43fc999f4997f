/*
 * Assembles the fatal text: a fixed heading, the reason cut to the character limit, a blank line,
 * then either the diagnostics file's display path or the error from writing it.
 */
#include "fatal_error_text.hpp"

#include "tessal/platform/path_text.hpp"
#include "utf8_text.hpp"

namespace tessal::shell {

std::string fatal_error_message(const DiagnosticsResult& result, std::string_view reason) {
  std::string message = "Tessal Wallet завершил работу с ошибкой.\nПричина: ";
  message += first_characters(reason, kFatalReasonCharacterLimit);
  message += "\n\n";
  if (result) {
    message += "Диагностика записана сюда:\n" + platform::path_display_text(*result);
  } else {
    message += "Диагностику сохранить не удалось:\n" + first_characters(result.error(), std::string::npos);
  }
  return message;
}

}  // namespace tessal::shell
