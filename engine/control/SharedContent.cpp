/*
 * Keeps, for each user content manager, the CSharedContent objects joined to it, oldest first, and
 * keeps the signals connected only to the front one's listener. Join takes the content the opener
 * recorded when there is one, otherwise the view's own, and records it on the view so the view's
 * own pop-ups find it. Joining again first leaves the previous content. Leave disconnects the
 * front listener, hands the signals to the next oldest and drops the map entry once nobody shares
 * the content.
 */
#include "engine/control/SharedContent.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Where a view's page runs its scripts, kept on the view for the windows it opens.
constexpr char kContentKey[] = "veltrisk-shared-content";

// Who shares each content, oldest first.
std::map<WebKitUserContentManager*, std::vector<CSharedContent*>>& Sharers() {
    static std::map<WebKitUserContentManager*, std::vector<CSharedContent*>> sharers;
    return sharers;
}

}  // namespace

CSharedContent::~CSharedContent() {
    Leave();
}

void CSharedContent::Join(WebKitWebView* view, WebKitWebView* opener, gpointer listener,
                          Connect connect) {
    Leave();
    auto* content = static_cast<WebKitUserContentManager*>(
        opener ? g_object_get_data(G_OBJECT(opener), kContentKey) : nullptr);
    if (!content) content = webkit_web_view_get_user_content_manager(view);
    g_object_set_data(G_OBJECT(view), kContentKey, content);
    m_content.reset(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content)));
    m_listener = listener;
    m_connect = connect;
    std::vector<CSharedContent*>& sharers = Sharers()[content];
    sharers.push_back(this);
    // Later joiners only wait in line: connecting them too would send each message to two
    // listeners.
    if (sharers.size() == 1) connect(content, listener);
}

// The next oldest takes over the messages.
void CSharedContent::Leave() {
    if (!m_content) return;
    WebKitUserContentManager* content = m_content.get();
    std::vector<CSharedContent*>& sharers = Sharers()[content];
    if (!sharers.empty() && sharers.front() == this) {
        g_signal_handlers_disconnect_by_data(content, m_listener);
        sharers.erase(sharers.begin());
        if (!sharers.empty()) sharers.front()->m_connect(content, sharers.front()->m_listener);
    } else {
        sharers.erase(std::remove(sharers.begin(), sharers.end(), this), sharers.end());
    }
    if (sharers.empty()) Sharers().erase(content);
    m_content.reset();
    m_listener = nullptr;
}
