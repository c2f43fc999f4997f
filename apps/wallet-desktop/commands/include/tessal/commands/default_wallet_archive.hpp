// Moving the default wallet and its note store aside, under names that carry
// the time, before a new wallet takes the default place. Nothing is deleted,
// copied or replaced.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tessal/commands/job_frame.hpp"
#include "tessal/commands/paths.hpp"
#include "tessal/commands/wallet_gate.hpp"

namespace tessal::commands {

using SystemClockSource = std::chrono::system_clock::time_point (*)();

// Renames the note store (when there is one), then the wallet, to
// "<name>.<seconds>.notes-v1.bak" and "<name>.<seconds>.bak" in the same
// folder. Answers the archived wallet's path text, or nothing when no default
// wallet exists. Runs under the gate, since the gated jobs rewrite these very
// files; a poisoned gate answers its text and nothing is moved.
[[nodiscard]] JobOutcome<std::optional<std::string>> archive_default_wallet(DefaultWalletLocation location,
                                                                           GateHandle gate);

// The same with the system clock given, for tests.
[[nodiscard]] JobOutcome<std::optional<std::string>> archive_default_wallet_at(DefaultWalletLocation location,
                                                                              GateHandle gate,
                                                                              SystemClockSource clock);

}  // namespace tessal::commands
