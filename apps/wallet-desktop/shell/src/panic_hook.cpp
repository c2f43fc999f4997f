/*
 * Formats a fault into one line of text, then builds a hook around it. The hook calls the previous
 * hook first, then writes the text, then shows the result of that write together with the same
 * text.
 */
#include "panic_hook.hpp"

#include "tessal/system/token_diagnostics.hpp"

namespace tessal::shell {

std::string panic_diagnostics_text(const system::FaultInfo& info, std::string_view token_line) {
  std::string text = "panic at ";
  text += info.location.file;
  text += ":" + std::to_string(info.location.line) + ":" + std::to_string(info.location.column);
  text += ": " + system::describe_fault(info) + "; ";
  text += token_line;
  return text;
}

system::FaultHook make_panic_hook(system::FaultHook previous, FatalReporting reporting) {
  return [previous = std::move(previous), reporting = std::move(reporting)](const system::FaultInfo& info) {
    if (previous) previous(info);
    const std::string text = panic_diagnostics_text(info, system::token_diagnostics());
    const DiagnosticsResult written = reporting.write(text);
    reporting.show(written, text);
  };
}

}  // namespace tessal::shell
