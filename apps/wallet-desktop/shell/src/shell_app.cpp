/*
 * ShellBuilder records each facility as a closure. build makes the ShellApp, then runs each
 * facility against it and a shared EngineServices, in the order they were added. It then wires the
 * command bridge, asset serving and dispatch into the engine before initialising it. A facility
 * that returns false ends the build with an empty BuiltShell, as for a second start. ShellApp::run
 * hands the set-up hook to the engine's loop and carries any exception out of that loop.
 */
#include "shell_app.hpp"

#include "app_origin.hpp"
#include "main_thread.hpp"
#include "tessal/config/app_identity.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell {

ShellApp::ShellApp(AppContext context, std::unique_ptr<Engine> engine, SetupHook setup)
    : context_(std::move(context)), engine_(std::move(engine)), setup_(std::move(setup)) {}

// The instance server is reset explicitly before the bridge, engine and context are destroyed.
ShellApp::~ShellApp() { instance_server_.reset(); }

void ShellApp::run(std::function<void(ShellApp&)> after_setup) {
  // It is filled inside the loop callback and rethrown only after engine_->run returns.
  std::exception_ptr failure;
  engine_->run([&] {
    try {
      if (setup_) {
        auto done = setup_(*this);
        // A set-up error becomes a panic, with the hook's own text appended to the message.
        if (!done) system::panic("Failed to setup app: error encountered during setup hook: " + done.error());
      }
      if (after_setup) after_setup(*this);
    } catch (...) {
      // Carried out of the loop: no exception unwinds through GLib.
      failure = std::current_exception();
      // Quitting the loop lets engine_->run return, so the stored failure can be rethrown below.
      engine_->quit();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

ShellBuilder& ShellBuilder::single_instance(InstanceCallback callback) {
  facilities_.push_back([callback = std::move(callback)](ShellApp& app, EngineServices&,
                                                         const ForwardedStart& start) -> Expected<bool, std::string> {
    auto folder = single_instance_folder();
    if (!folder) return fail("single instance: " + folder.error());
    // The app is captured by pointer. Each forwarded start is posted to the main thread, so the
    // callback runs there and never on the thread that received it.
    ShellApp* target = &app;
    auto claim = claim_single_instance(*folder, config::kApplicationIdentifier, start,
                                       [target, callback](ForwardedStart forwarded) {
                                         post_to_main_thread([target, callback, forwarded]() mutable {
                                           callback(*target, std::move(forwarded.arguments),
                                                    std::move(forwarded.working_folder));
                                         });
                                       });
    if (!claim) return fail("single instance: " + claim.error());
    // On a first instance the app keeps the server, and the build carries on with the next
    // facility.
    if (auto* first = std::get_if<FirstInstance>(&*claim)) {
      app.instance_server_ = std::move(first->server);
      return true;
    }
    return false;  // a second start: the first instance has been told
  });
  return *this;
}

ShellBuilder& ShellBuilder::dialogs(std::string page_script) {
  facilities_.push_back([script = std::move(page_script)](ShellApp&, EngineServices& services,
                                                          const ForwardedStart&) -> Expected<bool, std::string> {
    services.page_scripts.push_back(script);
    return true;
  });
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::manage(std::shared_ptr<const commands::ManagedState> state) {
  if (state_) system::panic("state for type 'tessal::commands::WalletCommandGate' is already being managed");
  state_ = std::move(state);
  return *this;
}

ShellBuilder& ShellBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Expected<BuiltShell, std::string> ShellBuilder::build(AppContext context, std::unique_ptr<Engine> engine,
                                                      const ForwardedStart& this_start) {
  auto app = std::make_unique<ShellApp>(std::move(context), std::move(engine), std::move(setup_));
  EngineServices services;
  // bridge.js is always the first page script, ahead of any script added by dialogs.
  services.page_scripts.push_back(std::string(find_blob(page_scripts(), "bridge.js")));
  for (auto& facility : facilities_) {
    auto outcome = facility(*app, services, this_start);
    if (!outcome) return fail(std::move(outcome.error()));
    // A false result stops the build: later facilities never run and the engine is never
    // initialised.
    if (!*outcome) return BuiltShell{};
  }
  // With no managed state given, a default one is made, so the bridge always receives one.
  if (!state_) state_ = std::make_shared<commands::ManagedState>();
  app->bridge_ = std::make_unique<CommandBridge>(app->context_.authority, app->engine(), std::move(handler_), state_,
                                                 post_to_main_thread);
  const EmbeddedAssetSet& assets = *app->context_.assets;
  const config::ContentSecurityPolicy& policy = app->context_.configuration.content_security_policy;
  // These are references into the app's context, which the app owns through a unique_ptr. They
  // stay valid while the app lives.
  services.serve_asset = [&assets, &policy](std::string_view path) { return answer_asset_request(assets, policy, path); };
  services.dispatch = [bridge = app->bridge_.get()](BridgeCall call, ReplySink reply) {
    bridge->dispatch(std::move(call), std::move(reply));
  };
#ifdef NDEBUG
  // Builds with NDEBUG turn developer tools off; all other builds turn them on.
  services.developer_tools = false;
#else
  services.developer_tools = true;
#endif
  if (auto ready = app->engine().initialise(std::move(services)); !ready) return fail(std::move(ready.error()));
  app->engine().set_default_icon(app->context_.default_window_icon);
  return BuiltShell{std::move(app)};
}

}  // namespace tessal::shell
