// A page drawn by compositing alone, and the check that a window of the program draws it as the
// bare engine does in the same process.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

// What compositing alone draws: a cube of three faces in 3D and a backdrop filter over a box.
// Everything is placed absolutely in the top-left 320 x 150 pixels, the part compared.
inline constexpr char kDrawing[] =
    "<title>Drawing</title><style>"
    "body{margin:0;background:#fff}"
    "#scene{position:absolute;left:30px;top:20px;width:100px;height:100px;perspective:300px}"
    "#cube{width:100%;height:100%;transform-style:preserve-3d;"
    "transform:rotateX(-30deg) rotateY(40deg)}"
    "#cube div{position:absolute;width:100px;height:100px}"
    "#under{position:absolute;left:190px;top:20px;width:100px;height:100px;background:#e80}"
    "#glass{position:absolute;left:210px;top:40px;width:60px;height:60px;"
    "backdrop-filter:invert(1)}"
    "</style><div id=scene><div id=cube>"
    "<div style='background:#c00;transform:translateZ(50px)'></div>"
    "<div style='background:#0a0;transform:rotateY(90deg) translateZ(50px)'></div>"
    "<div style='background:#00c;transform:rotateX(90deg) translateZ(50px)'></div>"
    "</div></div><div id=under></div><div id=glass></div>";
// One GtkWindow holding one WebKitWebView and nothing of the program's: the engine's own draw,
// in the same process and so the same configuration.
class BareView {
public:
    BareView(const std::string& url, int x, int y)
        : m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)), m_view(webkit_web_view_new()) {
        gtk_window_set_default_size(GTK_WINDOW(m_window), 400, 200);
        gtk_window_move(GTK_WINDOW(m_window), x, y);
        gtk_container_add(GTK_CONTAINER(m_window), m_view);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), url.c_str());
        gtk_widget_show_all(m_window);
    }
    BareView(const BareView&) = delete;
    BareView& operator=(const BareView&) = delete;
    ~BareView() { gtk_widget_destroy(m_window); }
    GtkWidget* View() const { return m_view; }

private:
    GtkWidget* m_window;
    GtkWidget* m_view;
};

// Fails the test unless view shows what bare shows, once bare has drawn the page.
void ExpectDrawnAsBare(GtkWidget* view, const BareView& bare, const char* which);
