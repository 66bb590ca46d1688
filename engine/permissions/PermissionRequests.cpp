#include "engine/permissions/PermissionRequests.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/control/AskingPage.h"
#include "engine/permissions/PermissionQuestion.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"

namespace {

// A page that asks faster than the person answers gets no more than this many waiting; the rest
// are refused at once.
constexpr std::size_t kMostWaiting = 64;

// Per site: the uses allowed, or refused altogether after one "Deny".
struct SiteAnswers {
    std::set<std::string> allowed;
    bool denied = false;
};

std::map<std::string, SiteAnswers>& Answers() {
    static std::map<std::string, SiteAnswers> answers;
    return answers;
}

// The one question on screen, about the first request in line. Never destroyed: one still open
// when the program ends goes with its windows.
CPermissionQuestion& Question() {
    static auto* question = new CPermissionQuestion;
    return *question;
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

}  // namespace

std::deque<CPermissionRequests::Pending>& CPermissionRequests::Line() {
    static auto* line = new std::deque<Pending>;
    return *line;
}

CPermissionRequests::~CPermissionRequests() {
    Detach();
}

// Camera and microphone exist for pages only where they can be asked about.
void CPermissionRequests::Attach(WebKitWebView* view) {
    m_view = view;
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view), TRUE);
    m_site.Attach(view, [this] { Withdraw(); });
    g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), this);
    g_signal_connect(view, "unmap", G_CALLBACK(OnUnmap), this);
}

void CPermissionRequests::Detach() {
    Withdraw();
    m_site.Detach();
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
}

// Named after the document that asked, whatever load may have started since.
gboolean CPermissionRequests::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                                  gpointer self) {
    auto* requests = static_cast<CPermissionRequests*>(self);
    const std::optional<std::string> use = UseOf(request);
    const std::string& site = requests->m_site.Origin();
    const auto waiting = std::count_if(Line().begin(), Line().end(),
                                       [requests](const Pending& p) { return p.from == requests; });
    if (!use || site.empty() || static_cast<std::size_t>(waiting) >= kMostWaiting) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    Line().push_back(
        {requests,
         GObjectPtr<WebKitPermissionRequest>(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))),
         site, requests->m_site.Shown(), *use});
    if (!Question().IsOpen()) AskNext();
    return TRUE;
}

void CPermissionRequests::OnUnmap(GtkWidget*, gpointer self) {
    static_cast<CPermissionRequests*>(self)->Withdraw();
}

void CPermissionRequests::AskNext() {
    while (!Line().empty()) {
        const Pending& next = Line().front();
        // A Deny holds for the page's pop-ups too, whatever their site.
        const std::optional<bool> answered =
            CAskingPage(next.from->m_view).Declined(CAskingPage::Question::Permission)
                ? std::optional<bool>(false)
                : Answered(next.site, next.use);
        if (!answered) {
            const std::u16string question = Utf8ToWide(next.shown + " wants to " + next.use + ".");
            if (!Question().Open(GetWidgetWindow(GTK_WIDGET(next.from->m_view)), question, Answer))
                Answer(false);
            return;
        }
        Settle(next.request.get(), *answered);
        Line().pop_front();
    }
}

void CPermissionRequests::Answer(bool allow) {
    if (Line().empty()) return;
    Pending answered = std::move(Line().front());
    Line().pop_front();
    SiteAnswers& site = Answers()[answered.site];
    if (allow) {
        site.allowed.insert(answered.use);
    } else {
        site.denied = true;
        CAskingPage(answered.from->m_view).Decline(CAskingPage::Question::Permission);
    }
    Settle(answered.request.get(), allow);
    AskNext();
}

void CPermissionRequests::Withdraw() {
    const bool asking = Question().IsOpen() && !Line().empty() && Line().front().from == this;
    if (asking) Question().Close();
    std::deque<Pending> kept;
    for (Pending& pending : Line()) {
        if (pending.from == this) {
            webkit_permission_request_deny(pending.request.get());
        } else {
            kept.push_back(std::move(pending));
        }
    }
    Line() = std::move(kept);
    if (asking) AskNext();
}
