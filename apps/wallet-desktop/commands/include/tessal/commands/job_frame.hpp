// The frame shared by the command jobs: the outcome type, the password rules
// and the gated run (take the gate, answer a poisoned gate, then the work).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessal/commands/secret_string.hpp"
#include "tessal/commands/wallet_gate.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::commands {

// A job's result, or the one Russian text the page shows.
template <class T>
using JobOutcome = Expected<T, std::string>;

enum class PasswordRule {
  ExistingWallet,   // open, sub-address, recovery phrase, backup: 1..1024
  CurrentPassword,  // password change, current: 1..1024
  NewPassword,      // password change, new: 12..1024
  NewWallet,        // create: 12..1024
  RestoredWallet,   // restore: 12..1024
};

// The rule's Russian text when `password` breaks it; lengths count bytes.
[[nodiscard]] std::optional<std::string> check_password(const SecretString& password, PasswordRule rule);

// Takes the gate (waiting without a time-out), answers a poisoned gate with
// its text, otherwise runs `work` with the gate held; releases it on every path.
template <class Work>
[[nodiscard]] auto run_gated(WalletCommandGate& gate, Work&& work) -> decltype(work()) {
  const auto held = gate.hold();
  if (held.gate_poisoned()) return fail(std::string(kGatePoisonedText));
  return work();
}

}  // namespace tessal::commands
