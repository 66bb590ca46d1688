#include "engine/keys/EngineKeys.h"

#include <optional>

#include "engine/find/FindBar.h"
#include "engine/keys/PageZoom.h"
#include "engine/print/PagePrinter.h"

namespace {

using Command = CEngineKeys::Command;

constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

// Who has a key first, and whether the page has it at all.
enum class Share {
    // The page first; a page that handles the key itself keeps it.
    PageMayKeep,
    // Only the control: WebKit reports every arrow key as handled, whatever the page did, so the
    // history keys come before the page; and no page keeps a person from zooming.
    OursAlone,
    // The control, then the page all the same.
    PageToo,
};

struct KeyBinding {
    guint keyval;  // lower case
    guint modifiers;
    Command command;
    Share share;
};

constexpr KeyBinding kKeys[] = {
    {GDK_KEY_F5, 0, Command::Reload, Share::PageMayKeep},
    {GDK_KEY_r, GDK_CONTROL_MASK, Command::Reload, Share::PageMayKeep},
    {GDK_KEY_F5, GDK_CONTROL_MASK, Command::ReloadFromServer, Share::PageMayKeep},
    {GDK_KEY_r, GDK_CONTROL_MASK | GDK_SHIFT_MASK, Command::ReloadFromServer, Share::PageMayKeep},
    {GDK_KEY_Escape, 0, Command::Stop, Share::PageToo},
    {GDK_KEY_Left, GDK_MOD1_MASK, Command::Back, Share::OursAlone},
    {GDK_KEY_Right, GDK_MOD1_MASK, Command::Forward, Share::OursAlone},
    {GDK_KEY_f, GDK_CONTROL_MASK, Command::Find, Share::PageMayKeep},
    {GDK_KEY_F3, 0, Command::FindNext, Share::PageMayKeep},
    {GDK_KEY_F3, GDK_SHIFT_MASK, Command::FindPrevious, Share::PageMayKeep},
    {GDK_KEY_p, GDK_CONTROL_MASK, Command::Print, Share::PageMayKeep},
    // Plus is shifted on some keyboards and not on others; "=" is the unshifted plus key's.
    {GDK_KEY_plus, GDK_CONTROL_MASK, Command::ZoomIn, Share::OursAlone},
    {GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK, Command::ZoomIn, Share::OursAlone},
    {GDK_KEY_equal, GDK_CONTROL_MASK, Command::ZoomIn, Share::OursAlone},
    {GDK_KEY_KP_Add, GDK_CONTROL_MASK, Command::ZoomIn, Share::OursAlone},
    {GDK_KEY_minus, GDK_CONTROL_MASK, Command::ZoomOut, Share::OursAlone},
    {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, Command::ZoomOut, Share::OursAlone},
    {GDK_KEY_0, GDK_CONTROL_MASK, Command::ZoomToHost, Share::OursAlone},
    {GDK_KEY_KP_0, GDK_CONTROL_MASK, Command::ZoomToHost, Share::OursAlone},
};

struct ButtonBinding {
    guint button;
    Command command;
};

// The mouse's back and forward buttons.
constexpr ButtonBinding kButtons[] = {
    {8, Command::Back},
    {9, Command::Forward},
};

const KeyBinding* Binding(const GdkEventKey* key) {
    const guint keyval = gdk_keyval_to_lower(key->keyval);
    const guint modifiers = key->state & kModifiers;
    for (const KeyBinding& binding : kKeys)
        if (binding.keyval == keyval && binding.modifiers == modifiers) return &binding;
    return nullptr;
}

std::optional<Command> ButtonCommand(guint button) {
    for (const ButtonBinding& binding : kButtons)
        if (binding.button == button) return binding.command;
    return std::nullopt;
}

}  // namespace

CEngineKeys::~CEngineKeys() {
    Detach();
}

void CEngineKeys::Attach(WebKitWebView* view) {
    m_view = view;
    // After WebKit's own handler, which passes on a key the page left alone only the second time
    // round, and must see that time to stop passing keys on.
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(OnKeyLeftByPage), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(OnButtonPress), this);
    // Before WebKit's own handler, which hands every wheel turn to the page.
    g_signal_connect(view, "scroll-event", G_CALLBACK(OnScroll), this);
}

void CEngineKeys::Detach() {
    if (!m_view) return;
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
}

bool CEngineKeys::BeforePage(const GdkEventKey* key) {
    const KeyBinding* binding = Binding(key);
    if (!binding || binding->share == Share::PageMayKeep) return false;
    Run(binding->command);
    return binding->share == Share::OursAlone;
}

gboolean CEngineKeys::OnKeyLeftByPage(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* keys = static_cast<CEngineKeys*>(self);
    const KeyBinding* binding = Binding(event);
    if (!binding || binding->share != Share::PageMayKeep) return FALSE;
    keys->Run(binding->command);
    return TRUE;
}

// The buttons act as they are pressed; their release is no click for the page either.
gboolean CEngineKeys::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    const std::optional<Command> command = ButtonCommand(event->button);
    if (!command) return FALSE;
    if (event->type == GDK_BUTTON_PRESS) static_cast<CEngineKeys*>(self)->Run(*command);
    return TRUE;
}

// Ctrl and the wheel zoom, a notch a step; the page neither scrolls nor hears of it.
gboolean CEngineKeys::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    if ((event->state & kModifiers) != GDK_CONTROL_MASK) return FALSE;
    auto* keys = static_cast<CEngineKeys*>(self);
    switch (event->direction) {
        case GDK_SCROLL_UP:
            keys->Run(Command::ZoomIn);
            break;
        case GDK_SCROLL_DOWN:
            keys->Run(Command::ZoomOut);
            break;
        case GDK_SCROLL_SMOOTH:
            keys->m_wheelNotches += event->delta_y;
            for (; keys->m_wheelNotches <= -1; keys->m_wheelNotches += 1)
                keys->Run(Command::ZoomIn);
            for (; keys->m_wheelNotches >= 1; keys->m_wheelNotches -= 1)
                keys->Run(Command::ZoomOut);
            break;
        default:
            break;
    }
    return TRUE;
}

void CEngineKeys::Run(Command command) {
    if (!m_view) return;
    switch (command) {
        case Command::Reload:
            webkit_web_view_reload(m_view);
            break;
        case Command::ReloadFromServer:
            webkit_web_view_reload_bypass_cache(m_view);
            break;
        case Command::Stop:
            if (webkit_web_view_is_loading(m_view)) webkit_web_view_stop_loading(m_view);
            break;
        case Command::Back:
            if (webkit_web_view_can_go_back(m_view)) webkit_web_view_go_back(m_view);
            break;
        case Command::Forward:
            if (webkit_web_view_can_go_forward(m_view)) webkit_web_view_go_forward(m_view);
            break;
        case Command::Find:
            m_findBar.Open();
            break;
        case Command::FindNext:
            m_findBar.Next();
            break;
        case Command::FindPrevious:
            m_findBar.Previous();
            break;
        case Command::Print:
            m_printer.Print();
            break;
        case Command::ZoomIn:
            m_zoom.StepIn();
            break;
        case Command::ZoomOut:
            m_zoom.StepOut();
            break;
        case Command::ZoomToHost:
            m_zoom.BackToHost();
            break;
    }
}
