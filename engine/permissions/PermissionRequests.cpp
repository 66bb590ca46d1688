#include "engine/permissions/PermissionRequests.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/control/AskingPage.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/resources/DialogTemplate.h"

namespace {

constexpr int kQuestionText = 100;
// A page that asks faster than the person answers gets no more than this many waiting; the rest
// are refused at once.
constexpr std::size_t kMostWaiting = 64;

// Deny comes first, so that it has the focus: Enter or Esc without reading refuses.
constexpr DialogControl kQuestionControls[] = {
    {IDCANCEL, ControlClass::Button, u"Deny", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0, 166, 62, 50, 14},
    {IDOK, ControlClass::Button, u"Allow", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
     110, 62, 50, 14},
    {kQuestionText, ControlClass::Static, u"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 8, 206, 48},
};

constexpr DialogTemplate kQuestion{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    0,
    0,
    0,
    226,
    84,
    0,
    u"Permission",
    8,
    400,
    FALSE,
    0,
    u"MS Shell Dlg",
    kQuestionControls,
    std::size(kQuestionControls),
};

// Per site: the uses allowed, or refused altogether after one "Deny".
struct SiteAnswers {
    std::set<std::string> allowed;
    bool denied = false;
};

std::map<std::string, SiteAnswers>& Answers() {
    static std::map<std::string, SiteAnswers> answers;
    return answers;
}

std::map<HWND, CPermissionRequests*>& Questions() {
    static std::map<HWND, CPermissionRequests*> questions;
    return questions;
}

// What the request would use, in words that follow "wants to"; null for what is never granted.
std::optional<std::string> UseOf(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return "know your location";
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return "show notifications";
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return "read your clipboard";
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media)) return std::nullopt;
        const bool camera = webkit_user_media_permission_is_for_video_device(media);
        const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
        if (camera && microphone) return "use your camera and microphone";
        if (camera) return "use your camera";
        if (microphone) return "use your microphone";
    }
    return std::nullopt;
}

// scheme://host:port of the page, as it is named to the person (host:port, or host for a
// default port); empty for pages of no site.
std::pair<std::string, std::string> SiteOf(const char* uri) {
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) return {};
    const char* host = g_uri_get_host(parsed);
    std::pair<std::string, std::string> site;
    if (host && *host) {
        const int port = g_uri_get_port(parsed);
        const std::string shown = port > 0 ? std::string(host) + ":" + std::to_string(port) : host;
        site = {std::string(g_uri_get_scheme(parsed)) + "://" + shown, shown};
    }
    g_uri_unref(parsed);
    return site;
}

// The earlier answer for this use of the site, if any.
std::optional<bool> Answered(const std::string& site, const std::string& use) {
    const auto found = Answers().find(site);
    if (found == Answers().end()) return std::nullopt;
    if (found->second.denied) return false;
    if (found->second.allowed.count(use)) return true;
    return std::nullopt;
}

void Settle(WebKitPermissionRequest* request, bool allow) {
    if (allow) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

gboolean DestroyLater(gpointer dialog) {
    DestroyWindow(static_cast<HWND>(dialog));
    return G_SOURCE_REMOVE;
}

}  // namespace

CPermissionRequests::~CPermissionRequests() {
    Detach();
}

// Camera and microphone exist for pages only where they can be asked about.
void CPermissionRequests::Attach(WebKitWebView* view) {
    m_view = view;
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
}

void CPermissionRequests::Detach() {
    for (const Pending& pending : std::exchange(m_waiting, {}))
        webkit_permission_request_deny(pending.request.get());
    CloseQuestion();
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
}

gboolean CPermissionRequests::OnPermissionRequest(WebKitWebView* view,
                                                  WebKitPermissionRequest* request, gpointer self) {
    auto* requests = static_cast<CPermissionRequests*>(self);
    const std::optional<std::string> use = UseOf(request);
    const auto [site, shown] = SiteOf(webkit_web_view_get_uri(view));
    if (!use || site.empty() || requests->m_waiting.size() >= kMostWaiting) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    requests->m_waiting.push_back(
        {GObjectPtr<WebKitPermissionRequest>(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))),
         site, shown, *use});
    if (!requests->m_question) requests->AskNext();
    return TRUE;
}

void CPermissionRequests::AskNext() {
    while (!m_waiting.empty()) {
        const Pending& next = m_waiting.front();
        // A Deny holds for the page's pop-ups too, whatever their site.
        const std::optional<bool> answered =
            CAskingPage(m_view).Declined(CAskingPage::Question::Permission)
                ? std::optional<bool>(false)
                : Answered(next.site, next.use);
        if (!answered) {
            OpenQuestion(next);
            return;
        }
        Settle(next.request.get(), *answered);
        m_waiting.pop_front();
    }
}

// Modal over the page's window, without a loop of its own: the answer comes as the dialog's
// command, and the page and the program go on meanwhile.
void CPermissionRequests::OpenQuestion(const Pending& pending) {
    HWND owner = m_view ? GetAncestorRoot(GetWidgetWindow(GTK_WIDGET(m_view))) : nullptr;
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kQuestion, owner, QuestionProc, 0);
    if (!dialog) {
        Answer(false);
        return;
    }
    m_question = dialog;
    Questions()[dialog] = this;
    const std::u16string question = Utf8ToWide(pending.shown + " wants to " + pending.use + ".");
    SetWindowTextW(dialog, question.c_str());
    SetWindowTextW(
        GetDlgItem(dialog, kQuestionText),
        (question + u"\n\nYour answer holds for this site until Veltrisk exits.").c_str());
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }
    SetWindowModal(dialog, owner != nullptr);
    ShowWindow(dialog, SW_SHOW);
}

// Allow and Deny are the dialog's commands; its close box and Esc are Deny. The first tab stop,
// Deny, takes the focus.
LRESULT CPermissionRequests::QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const auto found = Questions().find(dialog);
    if (found == Questions().end()) return FALSE;
    const WORD command = LOWORD(wParam);
    if (command != IDOK && command != IDCANCEL) return FALSE;
    found->second->Answer(command == IDOK);
    return TRUE;
}

void CPermissionRequests::Answer(bool allow) {
    CloseQuestion();
    if (m_waiting.empty()) return;
    Pending answered = std::move(m_waiting.front());
    m_waiting.pop_front();
    SiteAnswers& site = Answers()[answered.site];
    if (allow) {
        site.allowed.insert(answered.use);
    } else {
        site.denied = true;
        CAskingPage(m_view).Decline(CAskingPage::Question::Permission);
    }
    Settle(answered.request.get(), allow);
    AskNext();
}

// The dialog may be inside its own button's click: it goes from the main loop.
void CPermissionRequests::CloseQuestion() {
    HWND dialog = std::exchange(m_question, nullptr);
    if (dialog) {
        Questions().erase(dialog);
        ShowWindow(dialog, SW_HIDE);
        g_idle_add(DestroyLater, dialog);
    }
    HWND owner = std::exchange(m_disabledOwner, nullptr);
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
}
