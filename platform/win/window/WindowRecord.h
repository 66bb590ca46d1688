// What an HWND points at, for the window layer's own files only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/window/Window.h"

struct WindowClass {
    LPCWSTR name;
    // Makes the control's widget; the record is filled in except for widget.
    GtkWidget* (*create)(Window* window, LPCWSTR text);
    WNDPROC proc;
};

// A change asked of a shown top-level, which the window system makes later: it stands for the
// window's value until the window is seen to change.
template <typename T>
struct AskedChange {
    T value{};
    T before{};
    bool pending = false;
};

// Records are numbered as they are made: one made at a destroyed window's address is told apart.
std::uint64_t NextWindowSerial();

struct Window {
    std::uint64_t serial = NextWindowSerial();
    GtkWidget* widget = nullptr;  // top-level: the GtkWindow; child: the control's widget
    GtkWidget* client = nullptr;  // top-level: the GtkLayout holding child windows
    GtkWidget* menuBar = nullptr;
    Window* parent = nullptr;           // child: its parent; top-level: its owner
    Window* fullScreenChild = nullptr;  // top-level: the child filling it, full screen
    std::vector<Window*> children;
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};                     // child: in the parent's client area
    SIZE clientSize{};               // top-level: the client size last reported with WM_SIZE
    AskedChange<POINT> askedOrigin;  // top-level, shown: the GtkWindow's position
    AskedChange<SIZE> askedSize;     // top-level, shown: the GtkWindow's size
    // Top-level, shown: where the GtkWindow (inside the frame) was last configured on screen, and
    // the frame the window manager last stated for it. Kept, so that the window's place is known
    // without asking the X server at every look.
    std::optional<POINT> seenClientOrigin;
    std::optional<RECT> statedFrame;
    // Top-level, hidden: the place and GtkWindow size last given it, which it will be shown at.
    // GTK works a hidden window's place out anew at each question, centring it on its owner's
    // monitor with questions to the X server.
    std::optional<POINT> placedOrigin;
    std::optional<SIZE> placedSize;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DLGPROC dlgProc = nullptr;
    std::u16string text;  // top-level caption
    HICON icons[2] = {};
    HMENU menu = nullptr;
    SIZE baseUnits{};               // dialogs: the dialog font's average character width and height
    void* controlData = nullptr;    // the control class's own state, freed at WM_NCDESTROY
    bool ownsWidget = true;         // false for a part of another control's widget
    bool closesUnderModal = false;  // top-level: its close reaches it while a modal dialog is up
};

bool IsTopLevel(const Window* window);
// The live record behind a handle, or null for a destroyed or made-up one.
Window* LiveWindow(HWND handle);
Window* WindowFromWidget(GtkWidget* widget);
// Registers a new record whose widget is set; places a child in its parent's client area.
void AttachWidget(Window* window, GtkWidget* widget);
// Child widget geometry from window->rect; zero or negative sizes hide the widget.
void PlaceChild(Window* window);
// Keeps a top-level's client size; a change is reported with WM_WINDOWPOSCHANGED (and WM_SIZE).
void UpdateClientSize(Window* window, SIZE size);
// A top-level was configured (its GtkWindow now at clientOrigin on screen) or hidden (none):
// asked changes it now shows stop standing for it, and a hidden one keeps its place for when it
// is shown again.
void SettleAskedChanges(Window* window, std::optional<POINT> clientOrigin);

const WindowClass* FindWindowClass(LPCWSTR name);
// Dialog controls take the template font.
void ApplyDialogFont(GtkWidget* widget, const DialogTemplate* dialog);
GtkWidget* CreateMenuBar(Window* window, HMENU menu);
GList* IconImages(HICON icon);
void ApplyWaitCursor(Window* window);
void ConnectTopLevelSignals(Window* window);
// Offers a key-down to the message filter; true when it consumed the key.
bool FilterMessage(MSG* msg);
// The top-level that last had the focus, kept while it lives.
Window* LastActiveTopLevel();
// A destroyed window is no longer the active one (its address may be reused).
void ForgetActiveWindow(Window* window);
