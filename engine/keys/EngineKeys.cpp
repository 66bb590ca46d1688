#include "engine/keys/EngineKeys.h"

#include <optional>

namespace {

using Command = CEngineKeys::Command;

constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

struct KeyBinding {
    guint keyval;  // lower case
    guint modifiers;
    Command command;
    // Whether a page that handles the key itself keeps it. WebKit reports every arrow key as
    // handled, whatever the page did, so the history keys come before the page.
    bool pageMayKeep;
};

constexpr KeyBinding kKeys[] = {
    {GDK_KEY_F5, 0, Command::Reload, true},
    {GDK_KEY_r, GDK_CONTROL_MASK, Command::Reload, true},
    {GDK_KEY_F5, GDK_CONTROL_MASK, Command::ReloadFromServer, true},
    {GDK_KEY_r, GDK_CONTROL_MASK | GDK_SHIFT_MASK, Command::ReloadFromServer, true},
    {GDK_KEY_Left, GDK_MOD1_MASK, Command::Back, false},
    {GDK_KEY_Right, GDK_MOD1_MASK, Command::Forward, false},
    {GDK_KEY_f, GDK_CONTROL_MASK, Command::Find, true},
    {GDK_KEY_F3, 0, Command::FindNext, true},
    {GDK_KEY_F3, GDK_SHIFT_MASK, Command::FindPrevious, true},
    {GDK_KEY_p, GDK_CONTROL_MASK, Command::Print, true},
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

void CEngineKeys::Attach(WebKitWebView* view, HWND window) {
    m_view = view;
    m_findBar.Attach(view);
    m_printer.Attach(view, window);
    // After WebKit's own handler, which passes on a key the page left alone only the second time
    // round, and must see that time to stop passing keys on.
    g_signal_connect_after(view, "key-press-event", G_CALLBACK(OnKeyLeftByPage), this);
    g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(OnButtonPress), this);
}

void CEngineKeys::Detach() {
    if (!m_view) return;
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_findBar.Detach();
    m_printer.Detach();
    m_view = nullptr;
}

bool CEngineKeys::BeforePage(const GdkEventKey* key) {
    const KeyBinding* binding = Binding(key);
    if (!binding || binding->pageMayKeep) return false;
    Run(binding->command);
    return true;
}

gboolean CEngineKeys::OnKeyLeftByPage(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* keys = static_cast<CEngineKeys*>(self);
    const KeyBinding* binding = Binding(event);
    if (!binding || !binding->pageMayKeep) return FALSE;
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

void CEngineKeys::Run(Command command) {
    if (!m_view) return;
    switch (command) {
        case Command::Reload:
            webkit_web_view_reload(m_view);
            break;
        case Command::ReloadFromServer:
            webkit_web_view_reload_bypass_cache(m_view);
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
    }
}
