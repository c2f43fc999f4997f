/*
 * A Hold locks the gate's mutex for its lifetime and poisons the gate when a new exception unwinds
 * through it.
 */
#include "tessal/commands/wallet_gate.hpp"

#include <exception>

namespace tessal::commands {

WalletCommandGate::Hold::Hold(WalletCommandGate& gate)
    : gate_(gate), lock_(gate.mutex_), unwinding_at_entry_(std::uncaught_exceptions()) {}

WalletCommandGate::Hold::~Hold() {
  if (std::uncaught_exceptions() > unwinding_at_entry_) gate_.poisoned_.store(true);
}

}  // namespace tessal::commands
