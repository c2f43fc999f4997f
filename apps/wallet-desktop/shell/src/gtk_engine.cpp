// The GTK 3 + WebKitGTK backend of the engine: the display, windows with the
// program's own chrome, window commands, and the event loop.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <list>

#include "app_origin.hpp"
#include "gtk_engine.hpp"
#include "gtk_engine_parts.hpp"
#include "main_thread.hpp"
#include "tessal/config/app_identity.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell::gtk {
namespace {

// The answer to window commands that return nothing: success with the JSON text null.
CommandReply done() { return {CommandReply::Outcome::Success, "null"}; }

// Returns a new reference to the decoded image, or null if no PNG loader exists or the bytes do
// not form a complete image. The loader is closed on the failure path too. The extra reference
// keeps the image alive after the loader is released.
GdkPixbuf* decode_png(std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* image = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    image = gdk_pixbuf_loader_get_pixbuf(loader);
    if (image) g_object_ref(image);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return image;
}

// Keeps every window ever created in the list. A closed window stays as a record with null
// pointers, and find and has_window skip such records, so the label of a closed window can be used
// again.
class GtkEngine final : public Engine {
 public:
  ~GtkEngine() override {
    if (loop_) g_main_loop_unref(loop_);
  }

  Expected<void, std::string> initialise(EngineServices services) override {
    // The windows' class (X11) and application id (Wayland) are the program's
    // identifier, which also names its desktop entry and themed icon: the
    // desktop matches the window to the entry by it.
    const std::string identifier(config::kApplicationIdentifier);
    g_set_prgname(identifier.c_str());
    // Services are stored only once GTK is up; a failed initialisation leaves the engine without
    // them.
    if (!gtk_init_check(nullptr, nullptr)) return fail(std::string("failed to initialize GTK: cannot open the display"));
    gdk_set_program_class(identifier.c_str());
    services_ = std::move(services);
    return {};
  }

  // Images that fail to decode are skipped, and an empty or entirely bad set installs an empty
  // list. GTK keeps its own references, so the list and the decode references are dropped
  // afterwards.
  void set_default_icon(std::span<const EmbeddedBlob> png_images) override {
    GList* images = nullptr;
    for (const auto& blob : png_images) {
      if (GdkPixbuf* image = decode_png(blob.bytes)) images = g_list_append(images, image);
    }
    gtk_window_set_default_icon_list(images);
    g_list_free_full(images, g_object_unref);
  }

  // The record is added before the window is built because the web view keeps its address. The
  // page starts loading before the window is shown, and maximise or fullscreen are requested
  // before showing so the window first appears in that state.
  Expected<void, std::string> create_window(const WindowSpec& spec) override {
    const config::WindowConfig& config = spec.window;
    // Only an open window blocks the label; the record of a closed one does not.
    if (has_window(config.label)) return fail("a window labelled " + config.label + " already exists");
    WindowRecord& record = windows_.emplace_back();
    record.label = config.label;
    record.config = config;
    record.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = record.window;
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, static_cast<gint>(config.width), static_cast<gint>(config.height));
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_keep_below(window, config.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
    gtk_window_set_accept_focus(window, config.focusable);
    gtk_window_set_focus_on_map(window, config.focus);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (config.visible_on_all_workspaces) gtk_window_stick(window);
    if (!config.decorations) {
      if (config.shadow) {
        // Client-side decorations with an empty title bar: no system frame or
        // title, but the shadow and the resize edges stay.
        GtkWidget* empty_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_size_request(empty_title_bar, -1, 0);
        gtk_window_set_titlebar(window, empty_title_bar);
      } else {
        // Without a shadow the window loses decorations entirely, including the resize edges that
        // the empty title bar keeps.
        gtk_window_set_decorated(window, FALSE);
      }
    }
    // Capping one axis leaves the other at G_MAXSHORT, which is effectively no cap. For example,
    // max_width 800 with no max_height gives a limit of 800 by G_MAXSHORT.
    if (config.max_width || config.max_height) {
      GdkGeometry limits{};
      limits.max_width = config.max_width ? static_cast<gint>(*config.max_width) : G_MAXSHORT;
      limits.max_height = config.max_height ? static_cast<gint>(*config.max_height) : G_MAXSHORT;
      gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MAX_SIZE);
    }
    record.web_view = create_web_view(record, spec, services_);
    GtkWidget* view = GTK_WIDGET(record.web_view);
    // The minimum size goes on the view, and -1 leaves that axis unrequested.
    gtk_widget_set_size_request(view, static_cast<gint>(config.min_width.value_or(-1)),
                                static_cast<gint>(config.min_height.value_or(-1)));
    gtk_container_add(GTK_CONTAINER(window), view);
    // Each window reports its destruction so that its record is cleared and the loop can end after
    // the last one closes.
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    webkit_web_view_load_uri(record.web_view, app_url(config.url).c_str());
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    // The view is marked visible now so that showing the window later shows its contents; the
    // window itself appears only when config.visible is set.
    gtk_widget_show_all(view);
    if (config.visible) gtk_widget_show(GTK_WIDGET(window));
    return {};
  }

  bool has_window(std::string_view label) const override {
    for (const auto& record : windows_) {
      if (record.label == label && record.window) return true;
    }
    return false;
  }

  void focus_window(std::string_view label) override {
    WindowRecord* record = find(label);
    if (!record) return;
    GtkWidget* widget = GTK_WIDGET(record->window);
    GdkWindow* surface = gtk_widget_get_window(widget);
    // Hidden, unrealised and minimised windows are left as they are, so this never restores or
    // reveals a window.
    if (!gtk_widget_get_visible(widget) || surface == nullptr) return;
    if (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) return;
    gtk_window_present(record->window);
  }

  // on_start runs from a high-priority idle only once the loop is running, so quit already works
  // inside it. g_main_loop_run returns after quit.
  void run(std::function<void()> on_start) override {
    loop_ = g_main_loop_new(nullptr, FALSE);
    on_start_ = std::move(on_start);
    g_idle_add_full(G_PRIORITY_HIGH, start_once, this, nullptr);
    MainContextServiced serviced;
    g_main_loop_run(loop_);
  }

  void quit() override {
    // Before run there is no loop, so quit does nothing then.
    if (loop_) g_main_loop_quit(loop_);
  }

  // Every path replies exactly once: either with an early error or with done at the end.
  void window_command(const std::string& label, WindowCommand command, ReplySink reply) override {
    WindowRecord* record = find(label);
    if (!record) return reply(error_reply("window not found"));
    GtkWindow* window = record->window;
    switch (command) {
      case WindowCommand::Minimize:
        gtk_window_iconify(window);
        break;
      case WindowCommand::InternalToggleMaximize:
        // For a window that is not resizable this does nothing; otherwise it acts as
        // ToggleMaximize.
        if (!record->config.resizable) break;
        [[fallthrough]];
      case WindowCommand::ToggleMaximize:
        // A maximised window is always restored, but a normal one is maximised only when
        // maximizable.
        if (gtk_window_is_maximized(window)) {
          gtk_window_unmaximize(window);
        } else if (record->config.maximizable) {
          gtk_window_maximize(window);
        }
        break;
      case WindowCommand::Close:
        gtk_window_close(window);
        break;
      case WindowCommand::StartDragging:
        // The drag starts from the last press the web view recorded, using its button, root
        // position and time.
        if (!record->last_press.seen) return reply(error_reply("no pointer press to drag the window from"));
        gtk_window_begin_move_drag(window, static_cast<gint>(record->last_press.button), record->last_press.root_x,
                                   record->last_press.root_y, record->last_press.time);
        break;
    }
    reply(done());
  }

  void file_dialog(const std::string& label, FileDialogRequest request, ReplySink reply) override {
    WindowRecord* record = find(label);
    if (!record) return reply(error_reply("window not found"));
    show_file_dialog(*record, std::move(request), std::move(reply));
  }

  void message_dialog(const std::string& label, MessageDialogRequest request, ReplySink reply) override {
    // Unlike file_dialog, an unknown label is not an error here; the box just has no parent.
    show_message_dialog(find(label), std::move(request), std::move(reply));
  }

  // Matches only records with a live window. It is public because window_of and web_view_of reach
  // it through a cast.
  WindowRecord* find(std::string_view label) {
    for (auto& record : windows_) {
      if (record.label == label && record.window) return &record;
    }
    return nullptr;
  }

 private:
  // Moves the callback out first, so it is released after a single run. An exception is reported
  // and stops the loop, and G_SOURCE_REMOVE keeps the idle from repeating.
  static gboolean start_once(gpointer data) {
    auto* engine = static_cast<GtkEngine*>(data);
    std::function<void()> start = std::move(engine->on_start_);
    try {
      if (start) start();
    } catch (...) {
      system::report_escaped_exception(std::current_exception());
      engine->quit();
    }
    return G_SOURCE_REMOVE;
  }

  // Clears the pointers of the destroyed window's record and quits once no record holds a window,
  // so closing the last window ends run.
  static void on_destroy(GtkWidget* widget, gpointer data) {
    auto* engine = static_cast<GtkEngine*>(data);
    bool any_open = false;
    for (auto& record : engine->windows_) {
      if (GTK_WIDGET(record.window) == widget) {
        record.window = nullptr;
        record.web_view = nullptr;
      }
      any_open = any_open || record.window != nullptr;
    }
    if (!any_open) engine->quit();
  }

  EngineServices services_;
  std::list<WindowRecord> windows_;  // stable addresses: callbacks hold them
  GMainLoop* loop_ = nullptr;
  std::function<void()> on_start_;
};

}  // namespace

GtkWindow* window_of(Engine& engine, std::string_view label) {
  // The engine must have come from make_gtk_engine, because the cast is not checked.
  WindowRecord* record = static_cast<GtkEngine&>(engine).find(label);
  return record ? record->window : nullptr;
}

WebKitWebView* web_view_of(Engine& engine, std::string_view label) {
  WindowRecord* record = static_cast<GtkEngine&>(engine).find(label);
  return record ? record->web_view : nullptr;
}

}  // namespace tessal::shell::gtk

namespace tessal::shell {

std::unique_ptr<Engine> make_gtk_engine() { return std::make_unique<gtk::GtkEngine>(); }

}  // namespace tessal::shell
