// The web view of a window: data folder, the application scheme served from
// the embedded set, navigation kept to the application origin, the injected
// page scripts and the command bridge.
#include <libsoup/soup.h>

#include <memory>

#include "app_origin.hpp"
#include "bridge_buffers.hpp"
#include "gtk_engine_parts.hpp"
#include "program_variant.hpp"
#include "render_node.hpp"
#include "tessal/system/fault.hpp"

namespace tessal::shell::gtk {
namespace {

// Must match the detail in the script-message signal name connected in create_web_view.
constexpr const char* kBridgeChannel = "tessal";

// Allocated once per web view and deleted by the signal's destroy notify. Both pointers refer into
// the engine, whose list nodes and services outlive the view.
struct BridgeContext {
  WindowRecord* record;
  const EngineServices* services;
};

// The reply object of one script message, released when its answer is given
// or when the answer is dropped.
struct PendingScriptReply {
  // Takes its own references on the reply and the script context. Copying is deleted so that each
  // reference is released exactly once, by the destructor. The shared_ptr lets the error paths and
  // the dispatch callback share one instance.
  PendingScriptReply(WebKitScriptMessageReply* message_reply, JSCContext* script_context)
      : reply(webkit_script_message_reply_ref(message_reply)), context(JSC_CONTEXT(g_object_ref(script_context))) {}
  PendingScriptReply(const PendingScriptReply&) = delete;
  PendingScriptReply& operator=(const PendingScriptReply&) = delete;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  ~PendingScriptReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

// The engine copies the envelope into its own memory, out of the shell's
// reach; the shell's copies are wiped.
void answer_script_message(const std::shared_ptr<PendingScriptReply>& pending, CommandReply reply) {
  answer_page(std::move(reply), [&pending](const char* envelope) {
    JSCValue* value = jsc_value_new_string(pending->context, envelope);
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  });
}

// Always returns TRUE so WebKit treats the message as handled and waits for an answer. Each path
// answers at once or hands pending to dispatch, whose callback answers later.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* bridge = static_cast<BridgeContext*>(data);
  auto pending = std::make_shared<PendingScriptReply>(reply, jsc_value_get_context(value));
  try {
    auto call = [value] {
      // Serialised without indentation, and the returned buffer is freed with g_free.
      const ReceivedText json(jsc_value_to_json(value, 0), g_free);
      return read_bridge_message(json.view());
    }();
    if (!call) {
      answer_script_message(pending, error_reply(call.error()));
      return TRUE;
    }
    // The page is read at the time of the message. A null URI, meaning nothing is loaded, counts
    // as not local.
    const char* page = webkit_web_view_get_uri(bridge->record->web_view);
    // Each window has exactly one web view, so both labels are the record's label.
    call->window_label = bridge->record->label;
    call->webview_label = bridge->record->label;
    call->local_page = page != nullptr && is_app_origin(page);
    bridge->services->dispatch(std::move(*call),
                               [pending](CommandReply answer) { answer_script_message(pending, std::move(answer)); });
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    answer_script_message(pending, error_reply("the bridge could not take the call"));
  }
  return TRUE;
}

// Only URIs on the application origin are served; anything else finishes with not found.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* services = static_cast<const EngineServices*>(data);
  try {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (uri == nullptr || !is_app_origin(uri)) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // The AssetResponse itself owns the body for the GBytes: the bytes are wrapped without
    // copying, and the free function deletes the response when the stream lets go.
    auto answer = std::make_unique<AssetResponse>(services->serve_asset(webkit_uri_scheme_request_get_path(request)));
    // The size is read while answer still owns the response, before ownership passes to the
    // GBytes.
    const auto size = static_cast<gint64>(answer->body.size());
    GBytes* bytes = g_bytes_new_with_free_func(answer->body.data(), answer->body.size(),
                                               [](gpointer owner) { delete static_cast<AssetResponse*>(owner); },
                                               answer.get());
    // Released only after the GBytes has taken ownership. If anything threw earlier, the
    // unique_ptr frees the response.
    AssetResponse& response = *answer.release();
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* scheme_response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(scheme_response, static_cast<guint>(response.status),
                                          response.reason.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The header set also carries the type. The compat call sets it separately only on WebKit
    // versions that still read that setting.
    if (const std::string* type = response.header("Content-Type")) {
      compat::set_response_content_type(scheme_response, type->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(scheme_response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, scheme_response);
    g_object_unref(scheme_response);
  } catch (...) {
    system::report_escaped_exception(std::current_exception());
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "asset server failure");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

// Navigation stays on the application origin, in every frame; no new windows.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decision types, such as responses, are left to WebKit's default by returning FALSE.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && is_app_origin(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// Returning null refuses the new view, a second guard after the new-window decision.
GtkWidget* refuse_new_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Only single presses are kept, since double and triple clicks have their own event types.
// Returning FALSE lets the page still receive the press.
gboolean remember_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  if (event->type == GDK_BUTTON_PRESS) {
    record->last_press = {true, event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                          event->time};
  }
  return FALSE;
}

// The allow list limits each script to pages on the application origin, in the top frame and at
// document start. The content manager keeps its own reference to each script, so the local one is
// dropped.
void add_page_scripts(WebKitUserContentManager* content, const std::vector<std::string>& scripts,
                      std::string_view label) {
  const std::string allowed = app_url("*");
  const char* allow_list[] = {allowed.c_str(), nullptr};
  for (const auto& script_text : scripts) {
    const std::string source = with_window_label(script_text, label);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

}  // namespace

WebKitWebView* create_web_view(WindowRecord& record, const WindowSpec& spec, const EngineServices& services) {
  const std::string data_folder = spec.web_data_folder.native();
  // For example, a data folder /x/web gives the cache folder /x/web/Cache.
  const std::string cache_folder = (spec.web_data_folder / "Cache").native();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The const_cast exists only because GLib user data is untyped; serve_scheme_request reads it as
  // const. The pointer refers to the engine's services, which must outlive the context.
  webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), serve_scheme_request,
                                         const_cast<EngineServices*>(&services), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marks the scheme as secure and CORS-enabled, so pages on it pass secure-context checks and
  // take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_page_scripts(content, services.page_scripts, record.label);
  // The destroy notify deletes the BridgeContext when the handler is disconnected or the manager
  // is finalised.
  g_signal_connect_data(content, "script-message-with-reply-received::tessal", G_CALLBACK(on_script_message),
                        new BridgeContext{&record, &services},
                        [](gpointer bridge, GClosure*) { delete static_cast<BridgeContext*>(bridge); },
                        GConnectFlags{});
  // A null world name registers the handler in the default script world, where the injected
  // scripts run.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel, nullptr);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, services.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, !spec.window.javascript_disabled);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Without a GPU, WebKitGTK composites the page with a software GL
  // rasteriser, which redraws the whole window for every change and costs
  // many times the CPU of drawing only the changed areas without compositing.
  // A machine with a GPU keeps WebKitGTK's default.
  if (!gpu_render_node_available()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  if (spec.window.user_agent) webkit_settings_set_user_agent(settings, spec.window.user_agent->c_str());

  WebKitWebView* web_view = variant::new_web_view(context, content, settings);
  g_object_unref(settings);
  g_object_unref(content);
  g_object_unref(context);

  g_signal_connect(web_view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(web_view, "create", G_CALLBACK(refuse_new_web_view), nullptr);
  // Without this mask the view would not receive the button-press-event signal.
  gtk_widget_add_events(GTK_WIDGET(web_view), GDK_BUTTON_PRESS_MASK);
  // The record's address stays valid because records live in a list.
  g_signal_connect(web_view, "button-press-event", G_CALLBACK(remember_press), &record);
  return web_view;
}

}  // namespace tessal::shell::gtk
