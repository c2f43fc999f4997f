// The few places where the shipped program and its test variant differ. Each
// function is defined twice: by program_variant_shipped.cpp, linked into the
// shipped program only, with the plain behaviour; and by
// program_variant_test.cpp, linked into the test variant only, where a test
// changes it through the environment. Nothing else of the shell knows which
// of the two it is linked into.
#pragma once

#include <pthread.h>

#include <string>

#include "app_context.hpp"
#include "gtk_compat.hpp"

namespace tessal::shell::variant {

// Starts the thread that builds the application context (pthread_create's
// contract: 0, or the error number).
[[nodiscard]] int start_context_thread(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                                       void* data);

// On the context thread: builds the application context.
[[nodiscard]] AppContext build_context(const EmbeddedAssetSet& assets);

// Makes a window's web view from its web context, content manager and
// settings (the caller keeps its references to them).
[[nodiscard]] WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                                          WebKitSettings* settings);

// On the main thread: the fatal box `dialog` showing `message` is about to
// run modally.
void fatal_box_opening(GtkWidget* dialog, const std::string& message);

}  // namespace tessal::shell::variant
