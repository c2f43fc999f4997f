// Toolkit version differences, kept in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the command bridge needs WebKitGTK 2.40 or newer (script messages with reply)"
#endif

namespace tessal::shell::compat {

// Since WebKitGTK 2.50 a response with its own header set takes its content
// type from those headers only; earlier versions read the separate setting.
inline void set_response_content_type(WebKitURISchemeResponse* response, const char* type) {
#if !WEBKIT_CHECK_VERSION(2, 50, 0)
  webkit_uri_scheme_response_set_content_type(response, type);
#else
  (void)response;
  (void)type;
#endif
}

}  // namespace tessal::shell::compat
