// A page's own requests to print: once the person cancels the print dialog, the page is not
// heard again, not through the windows it opens nor after it reloads itself, until the host
// sends the view to an address.
#include <gtk/gtk.h>

#include <string>

#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"
#include "tests/engine/fixture/Toplevels.h"

namespace {

// Each round opens windows and prints each as it opens, as a hostile page does after a click.
constexpr char kStorm[] =
    "for (let i = 0; i < 8; ++i) { const w = window.open('', '', 'width=300,height=200'); "
    "w.print(); w.close(); } fetch('/stormed');";

// Cancels every print dialog as it appears, counting them: the person's Esc, again and again.
// The dialog runs a loop of its own inside the page's request, so this answers from a timer.
class PrintDialogCanceller {
public:
    PrintDialogCanceller() : m_source(g_timeout_add(20, Tick, this)) {}
    ~PrintDialogCanceller() { g_source_remove(m_source); }
    PrintDialogCanceller(const PrintDialogCanceller&) = delete;
    PrintDialogCanceller& operator=(const PrintDialogCanceller&) = delete;

    int Cancelled() const { return m_cancelled; }

private:
    static gboolean Tick(gpointer self) {
        auto* canceller = static_cast<PrintDialogCanceller*>(self);
        for (GtkWidget* widget : VisibleToplevels()) {
            GObject* window = G_OBJECT(widget);
            if (g_strcmp0(G_OBJECT_TYPE_NAME(window), "GtkPrintUnixDialog") != 0 ||
                g_object_get_data(window, "veltrisk-cancelled")) {
                continue;
            }
            g_object_set_data(window, "veltrisk-cancelled", window);
            ++canceller->m_cancelled;
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
        return G_SOURCE_CONTINUE;
    }

    guint m_source;
    int m_cancelled = 0;
};

class PrintTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenEveryNewWindow();
        server.Handle("/page", {200, "text/html", "<title>Page</title>", {}});
        server.Handle("/stormed", {200, "text/plain", "", {}});
        server.Handle("/storming-popup",
                      {200, "text/html", std::string("<script>") + kStorm + "</script>", {}});
    }

    // Runs the storm (from the page, or from a window it opens) and waits until it is over.
    void Storm(bool fromPopup) {
        const std::size_t before = server.CountRequests("/stormed");
        Evaluate(fromPopup ? "window.open('/storming-popup', '', 'width=300,height=200'); 0"
                           : std::string(kStorm) + " 0");
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/stormed") > before; }, 30000))
            << "the storm never ended";
    }
};

TEST_F(PrintTest, CancelHoldsForThePagesWindowsAndReloadsUntilTheHostNavigates) {
    PrintDialogCanceller person;
    for (const bool fromPopup : {false, true}) {
        SCOPED_TRACE(fromPopup ? "pop-ups of a pop-up" : "pop-ups of the page");
        const int before = person.Cancelled();
        // The host's navigation: the page gets its one question.
        ASSERT_TRUE(Load(server.Url("/page")));
        Storm(fromPopup);
        if (HasFatalFailure()) return;
        EXPECT_EQ(person.Cancelled(), before + 1);

        sink->events.clear();
        Evaluate("location.reload(); 0");
        ASSERT_TRUE(RunUntil(
            [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/page"))); }));
        Storm(fromPopup);
        if (HasFatalFailure()) return;
        EXPECT_EQ(person.Cancelled(), before + 1) << "the reloaded page asked again";
    }
}

}  // namespace
