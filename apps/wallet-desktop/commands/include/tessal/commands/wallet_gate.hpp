// The process-wide lock that runs the wallet-file jobs one at a time. It
// guards no data. A job torn down by a fault while holding it poisons it for
// the rest of the process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace tessal::commands {

inline constexpr std::string_view kGatePoisonedText = "локальное хранилище занято; перезапустите кошелёк";

class WalletCommandGate {
 public:
  // Held from construction to destruction; poisons the gate when the holding
  // thread began unwinding after it took the gate.
  class Hold {
   public:
    explicit Hold(WalletCommandGate& gate);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    [[nodiscard]] bool gate_poisoned() const noexcept { return gate_.poisoned_.load(); }

   private:
    WalletCommandGate& gate_;
    std::unique_lock<std::mutex> lock_;
    int unwinding_at_entry_;
  };

  // Blocks until the gate is free; no time-out.
  [[nodiscard]] Hold hold() { return Hold(*this); }
  [[nodiscard]] bool poisoned() const noexcept { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

using GateHandle = std::shared_ptr<WalletCommandGate>;

}  // namespace tessal::commands
