/* bench_webkit_window: the bare WebKitGTK window that bench/window_draw.py
 * measures the wallet's window against. One undecorated GTK window of the
 * wallet's size with one WebKitWebView showing a plain static page: the
 * wallet's background colour, a heading, two lines of text and a bordered
 * box, no scripts, no filters, no animation. It does nothing else and runs
 * until it is ended. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char kPlainPage[] =
    "<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>WebKit baseline</title>"
    "<style>"
    "html,body{height:100%;margin:0}"
    "body{background:#05060b;color:#e9ecf5;font:400 14.5px/1.6 sans-serif;display:flex;"
    "align-items:center;justify-content:center}"
    "main{width:660px;padding:34px 36px;border:1px solid #ffffff17;border-radius:24px;background:#0b0d15;"
    "text-align:center}"
    "h1{margin:0 0 10px;font-size:26px}"
    "</style></head><body><main><h1>Добро пожаловать</h1>"
    "<p>Обычная статическая страница без сценариев, фильтров и анимации.</p>"
    "<p>Она показывает, сколько стоит само окно WebKitGTK.</p></main></body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "WebKit baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPlainPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
