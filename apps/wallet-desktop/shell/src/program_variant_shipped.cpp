// The shipped program's side of program_variant.hpp: the plain behaviour.
#include "program_variant.hpp"

namespace tessal::shell::variant {

// This is a plain pthread_create. Its return value, 0 or the error number, is passed back
// unchanged.
int start_context_thread(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*), void* data) {
  return pthread_create(thread, attributes, body, data);
}

AppContext build_context(const EmbeddedAssetSet& assets) { return build_app_context(assets); }

// Only the context, content manager and settings are set; is-controlled-by-automation keeps its
// default.
WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content, WebKitSettings* settings) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", settings, nullptr));
}

// Nothing is recorded and no timer closes the box: it stays until the user answers.
void fatal_box_opening(GtkWidget*, const std::string&) {}

}  // namespace tessal::shell::variant
