// Posted messages, the nested message loops and the key-down filter, over the GTK main loop.
#include <deque>

#include "platform/win/window/WindowRecord.h"

namespace {

// The window's serial goes with the handle: a window made later at the same address is another.
struct PostedMessage {
    MSG msg;
    std::uint64_t serial;
};

std::deque<PostedMessage>& Queue() {
    static std::deque<PostedMessage> queue;
    return queue;
}

MessageFilter g_filter = nullptr;

gboolean DeliverPosted(gpointer) {
    // Deliver what was queued before this turn; messages posted meanwhile wait for the next one.
    for (std::size_t n = Queue().size(); n > 0 && !Queue().empty(); --n) {
        const PostedMessage posted = Queue().front();
        Queue().pop_front();
        const MSG& msg = posted.msg;
        Window* window = LiveWindow(msg.hwnd);
        if (window && window->serial == posted.serial)
            SendMessageW(window, msg.message, msg.wParam, msg.lParam);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

std::uint64_t NextWindowSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    if (Queue().empty()) g_idle_add_full(G_PRIORITY_DEFAULT, DeliverPosted, nullptr, nullptr);
    Queue().push_back({MSG{window, message, wParam, lParam, 0, {0, 0}}, window->serial});
    return TRUE;
}

void PumpMessagesUntil(const bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

void SetMessageFilter(MessageFilter filter) {
    g_filter = filter;
}

bool FilterMessage(MSG* msg) {
    return g_filter && g_filter(msg);
}
