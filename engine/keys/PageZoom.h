// A view's zoom in percent of a page's own size, as the host sets it with the optical zoom and
// as the person steps it with the keys and the wheel. The host's zoom stays what Ctrl+0 returns
// to; the person's lasts until the host sets its own again.
#pragma once

#include <webkit2/webkit2.h>

class CPageZoom {
public:
    void Attach(WebKitWebView* view) { m_view = view; }
    void Detach() { m_view = nullptr; }

    // The host's zoom; false when there is no view.
    bool SetHostPercent(int percent);
    // The next step up or down the person's zoom levels from where the page is now.
    void StepIn();
    void StepOut();
    void BackToHost();

private:
    int CurrentPercent() const;
    void Show(int percent);

    WebKitWebView* m_view = nullptr;
    int m_hostPercent = 100;
};
