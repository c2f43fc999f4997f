// The shell application: a builder that collects the facilities, the set-up
// hook, the managed state and the command handler, and the built application
// that runs the event loop with them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_context.hpp"
#include "command_bridge.hpp"
#include "engine.hpp"
#include "single_instance.hpp"

namespace tessal::shell {

class ShellApp;

using SetupHook = std::function<Expected<void, std::string>(ShellApp&)>;
using InstanceCallback = std::function<void(ShellApp&, std::vector<std::string>, std::string)>;

class ShellApp {
 public:
  ShellApp(AppContext context, std::unique_ptr<Engine> engine, SetupHook setup);
  ~ShellApp();
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  [[nodiscard]] const AppContext& context() const noexcept { return context_; }
  [[nodiscard]] Engine& engine() noexcept { return *engine_; }

  // Runs the event loop: the set-up hook once as it starts (a failing hook is
  // a panic that leaves this call), then until the last window closes.
  // `after_setup` runs right after a successful set-up (test builds only).
  void run(std::function<void(ShellApp&)> after_setup = {});

 private:
  friend class ShellBuilder;
  AppContext context_;
  std::unique_ptr<Engine> engine_;
  SetupHook setup_;
  std::unique_ptr<CommandBridge> bridge_;
  std::unique_ptr<InstanceServer> instance_server_;  // released first
};

// A build either gives the application, or ends as a second start (no app).
struct BuiltShell {
  std::unique_ptr<ShellApp> app;
};

class ShellBuilder {
 public:
  ShellBuilder& single_instance(InstanceCallback callback);
  ShellBuilder& dialogs(std::string page_script);
  ShellBuilder& setup(SetupHook hook);
  // One value per type: a second one is refused with a panic.
  ShellBuilder& manage(std::shared_ptr<const commands::ManagedState> state);
  ShellBuilder& command_handler(CommandHandler handler);

  // Initialises the facilities in the order added, then the display. The
  // error is the display text of a failed build.
  [[nodiscard]] Expected<BuiltShell, std::string> build(AppContext context, std::unique_ptr<Engine> engine,
                                                        const ForwardedStart& this_start);

 private:
  std::vector<std::function<Expected<bool, std::string>(ShellApp&, EngineServices&, const ForwardedStart&)>>
      facilities_;
  SetupHook setup_;
  std::shared_ptr<const commands::ManagedState> state_;
  CommandHandler handler_;
};

}  // namespace tessal::shell
