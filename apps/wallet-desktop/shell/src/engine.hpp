// The shell's one engine interface: a windowing and web-view toolkit as the
// program needs it. One backend per toolkit (GTK with WebKitGTK here).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asset_response.hpp"
#include "command_bridge.hpp"
#include "embedded_blob.hpp"
#include "tessal/config/app_configuration.hpp"
#include "tessal/core/expected.hpp"

namespace tessal::shell {

// A window as the set-up hook builds it: the configured record with the
// program's overrides applied, and where the web view keeps its data.
struct WindowSpec {
  config::WindowConfig window;
  std::filesystem::path web_data_folder;
};

// What the engine calls back into: the asset server of the application
// origin, the bridge, and the scripts injected at document start.
struct EngineServices {
  std::function<AssetResponse(std::string_view path)> serve_asset;
  std::function<void(BridgeCall, ReplySink)> dispatch;
  std::vector<std::string> page_scripts;  // in injection order
  bool developer_tools = false;
};

class Engine : public ShellCommandHost {
 public:
  // Connects to the display. The error is the text of a failed build.
  [[nodiscard]] virtual Expected<void, std::string> initialise(EngineServices services) = 0;
  virtual void set_default_icon(std::span<const EmbeddedBlob> png_images) = 0;
  [[nodiscard]] virtual Expected<void, std::string> create_window(const WindowSpec& spec) = 0;
  [[nodiscard]] virtual bool has_window(std::string_view label) const = 0;
  // Brings the window forward when it is visible and not minimised; never
  // shows, restores or un-minimises it.
  virtual void focus_window(std::string_view label) = 0;
  // Runs the event loop on this thread: `on_start` once as the loop starts;
  // returns when the last window has closed or `quit` was called.
  virtual void run(std::function<void()> on_start) = 0;
  virtual void quit() = 0;
};

[[nodiscard]] std::unique_ptr<Engine> make_gtk_engine();

}  // namespace tessal::shell
