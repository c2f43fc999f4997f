// One call of a named command, as the shell's command bridge hands it to the
// router, and the one-shot channel that answers it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessal/commands/wallet_gate.hpp"

namespace tessal::commands {

// A settled call: success with a JSON text, or an error carrying a JSON value
// (every error of the command layer is a JSON string).
struct CommandReply {
  enum class Outcome { Success, Error };
  Outcome outcome = Outcome::Success;
  std::string json;

  friend bool operator==(const CommandReply&, const CommandReply&) = default;
};

// Takes exactly one reply, from any thread; later replies are dropped, their
// text wiped (a reply may carry a phrase).
class Responder {
 public:
  using Sink = std::function<void(CommandReply)>;
  explicit Responder(Sink sink) : sink_(std::move(sink)) {}

  void reply(CommandReply reply);
  void succeed(std::string json) { reply({CommandReply::Outcome::Success, std::move(json)}); }
  // An error whose value is the JSON string of `text`.
  void fail_with_text(std::string_view text);

  [[nodiscard]] bool answered() const noexcept { return answered_.load(); }

 private:
  std::atomic<bool> answered_{false};
  Sink sink_;
};

// The shell's managed state: registered once at start, shared by every call.
struct ManagedState {
  GateHandle gate = std::make_shared<WalletCommandGate>();
};

// The application handle through which the per-user folders are resolved.
// Here they follow from the environment, so the handle carries nothing yet.
struct AppHandle {};

struct CommandCall {
  std::string name;
  nlohmann::json arguments;
  std::shared_ptr<Responder> responder;
  std::shared_ptr<const ManagedState> state;
  AppHandle app;
};

}  // namespace tessal::commands
