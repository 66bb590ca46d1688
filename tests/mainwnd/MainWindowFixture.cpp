/*
 * Helpers for MainWindowTest, which runs the real CCorvaneDlg inside a test. Suite setup installs
 * the resources, the browser window class, the message filter and a COM apartment before any
 * dialog is made. RunDialog queues the test body on an idle source and then enters DoModal, so the
 * body runs from inside the dialog's own modal loop and ends the dialog when it returns. The other
 * helpers read the address box and the browser's location, run scripts in the WebKit view, send
 * real input through xdotool, and compare the Win32 rectangles and GTK allocations with the
 * 27-pixel band layout.
 */
#include "mainwnd/MainWindowFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/EngineRegistration.h"
#include "platform/com/Apartment.h"
#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "res/ProgramResources.h"
#include "support/MainLoop.h"
#include "support/Screenshot.h"

// Runs once before any test in the suite, so every dialog finds the resources, the browser class
// and the message filter already registered on this thread.
void MainWindowTest::SetUpTestSuite() {
    SetProgramResources(ProgramResources());
    RegisterWebBrowserClass();
    SetMessageFilter(&AfxPreTranslateMessage);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

// Gives the main loop 50 ms after each test, so events the finished dialog left queued are dealt
// with before the next test starts.
void MainWindowTest::TearDown() {
    RunFor(50);
}

void MainWindowTest::RunDialog(CCorvaneDlg& dialog, const std::function<void(CCorvaneDlg&)>& body) {
    // Bundles both pointers so that one pointer can pass through g_idle_add; they point at locals
    // of this call and stay valid because the callback runs inside DoModal below.
    struct Run {
        CCorvaneDlg* dialog;
        const std::function<void(CCorvaneDlg&)>* body;
    } run{&dialog, &body};
    // Set only while the modal loop runs and cleared afterwards, so no test leaves a dangling main
    // window behind.
    m_app.m_pMainWnd = &dialog;
    // The idle source has to be queued before DoModal, because DoModal does not return until the
    // dialog ends; the callback therefore runs from the dialog's modal loop.
    g_idle_add(
        [](gpointer data) {
            auto* r = static_cast<Run*>(data);
            GtkWidget* window = TopLevel(*r->dialog);
            gtk_window_present(GTK_WINDOW(window));
            // Waits up to 5000 ms for activation; if the window never becomes active, the body is
            // skipped and the failure is recorded instead.
            if (RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(window)) != FALSE; }, 5000)) {
                (*r->body)(*r->dialog);
            } else {
                ADD_FAILURE() << "the main window never became active";
            }
            // The body may already have closed the dialog (for example through a menu command), so
            // EndDialog is called only while the window still exists.
            if (IsWindow(r->dialog->m_hWnd)) r->dialog->EndDialog(0);
            // Removing the source makes the body run exactly once.
            return G_SOURCE_REMOVE;
        },
        &run);
    dialog.DoModal();
    m_app.m_pMainWnd = nullptr;
}

std::string MainWindowTest::AddressText(CCorvaneDlg& dialog) {
    // CBEM_GETEDITCONTROL asks the combo box ex for its edit child, which is where the typed
    // address lives.
    auto edit = reinterpret_cast<HWND>(dialog.m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    return WideToUtf8(CWnd::GetWindowText(edit).Str());
}

void MainWindowTest::SetAddressText(CCorvaneDlg& dialog, const std::u16string& text) {
    auto edit = reinterpret_cast<HWND>(dialog.m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    SetWindowTextW(edit, text.c_str());
    // Focus goes to the edit box so that later PressKey calls reach the address box.
    SetFocus(edit);
}

std::string MainWindowTest::LocationUrl(CCorvaneDlg& dialog) {
    BSTR url = nullptr;
    // Gives an empty string when there is no browser or the call fails, and reads a null BSTR on
    // success as empty.
    if (!dialog.m_pBrowserApp || FAILED(dialog.m_pBrowserApp->get_LocationURL(&url))) return {};
    std::string result = WideToUtf8(url ? url : u"");
    // The caller owns the BSTR that get_LocationURL returns, so it is freed once it has been
    // converted.
    SysFreeString(url);
    return result;
}

bool MainWindowTest::WaitForLocation(CCorvaneDlg& dialog, const std::string& url) {
    // Both the browser's location and the address box must show url, so a navigation counts as
    // done only once the box has been updated too.
    return RunUntil([&] { return LocationUrl(dialog) == url && AddressText(dialog) == url; });
}

GtkWidget* MainWindowTest::TopLevel(CCorvaneDlg& dialog) {
    return GetWindowWidget(dialog.m_hWnd);
}

WebKitWebView* MainWindowTest::View(CCorvaneDlg& dialog) {
    return WEBKIT_WEB_VIEW(GetWindowWidget(dialog.m_wndBrowser.m_hWnd));
}

std::string MainWindowTest::Evaluate(CCorvaneDlg& dialog, const std::string& script,
                                     int timeoutMs) {
    return Evaluate(View(dialog), script, timeoutMs);
}

std::string MainWindowTest::Evaluate(WebKitWebView* view, const std::string& script,
                                     int timeoutMs) {
    // The text stays "(failed)" when the script throws or when no answer comes before the timeout.
    struct Outcome {
        bool done = false;
        std::string text = "(failed)";
    };
    // Shared with the answer, which may come after a wait that gave up has returned.
    auto outcome = std::make_shared<Outcome>();
    // A heap copy of the shared_ptr is passed as user data and the callback takes it over with
    // unique_ptr, so Outcome lives until both the waiter and the answer are done with it.
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Outcome>> owner(
                static_cast<std::shared_ptr<Outcome>*>(data));
            Outcome* out = owner->get();
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            // A null value means the evaluation failed, and the text keeps "(failed)".
            if (value) {
                g_autofree char* text = jsc_value_to_string(value);
                out->text = text;
                g_object_unref(value);
            }
            out->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    // If the timeout passes first, whatever text Outcome holds at that moment is returned.
    RunUntil([&] { return outcome->done; }, timeoutMs);
    return outcome->text;
}

void MainWindowTest::Click(WebKitWebView* view, const std::string& selector, int index) {
    // Asks the page for the element's centre in viewport pixels, rounded and returned as "x y".
    const std::string center = Evaluate(
        view, "(() => { const r = document.querySelectorAll('" + selector + "')[" +
                  std::to_string(index) +
                  "].getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ' ' + "
                  "Math.round(r.top + r.height / 2); })()");
    int x = 0, y = 0;
    // Any answer that is not two integers, such as "(failed)", fails here and prints what came
    // back.
    ASSERT_EQ(std::sscanf(center.c_str(), "%d %d", &x, &y), 2) << center;
    gint left = 0, top = 0;
    // The view's origin on the screen is added to the page point: an origin of 100,200 with a
    // centre of "40 15" gives mousemove 140 215.
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &left, &top);
    const std::string command = "xdotool mousemove " + std::to_string(left + x) + " " +
                                std::to_string(top + y) + " click 1";
    // The command's exit status must be zero; a failed assertion here returns from Click only.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void MainWindowTest::PressKey(const char* key) {
    const std::string command = std::string("xdotool key --clearmodifiers ") + key;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Gives the key events 200 ms of main-loop time to arrive before the caller checks anything.
    RunFor(200);
}

void MainWindowTest::SaveScreenshot(CCorvaneDlg& dialog, const std::string& name) {
    // Runs the main loop for 300 ms, then saves the top-level window's image under name.
    RunFor(300);
    EXPECT_TRUE(SaveWidgetShot(TopLevel(dialog), name)) << name;
}

namespace {

// The height in pixels that the layout gives the address band; both the rectangle checks and the
// allocation checks use it.
constexpr int kBandHeight = 27;

GtkAllocation Allocation(GtkWidget* widget) {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    return allocation;
}

// Pairs a label with the size GTK allocated and the size the layout calls for, so a mismatch can
// be reported by name.
struct AllocatedSize {
    const char* what;
    int allocated;
    LONG asked;
};

// Each window's size as GTK allocated it, beside the size the layout gives it.
std::vector<AllocatedSize> AllocatedSizes(CCorvaneDlg& dialog) {
    RECT client{};
    dialog.GetClientRect(&client);
    GtkWidget* band = GetWindowWidget(dialog.m_wndReBar.m_hWnd);
    // The band's parent widget stands for the client area.
    const GtkAllocation area = Allocation(gtk_widget_get_parent(band));
    const GtkAllocation bandArea = Allocation(band);
    const GtkAllocation browser = Allocation(GetWindowWidget(dialog.m_wndBrowser.m_hWnd));
    // GetClientRect's origin is 0,0, so right and bottom are the width and height: a 900x573
    // client area expects a 900x27 band and a 900x546 browser.
    return {
        {"client area width", area.width, client.right},
        {"client area height", area.height, client.bottom},
        {"band width", bandArea.width, client.right},
        {"band height", bandArea.height, kBandHeight},
        {"browser width", browser.width, client.right},
        {"browser height", browser.height, client.bottom - kBandHeight},
    };
}

}  // namespace

// The client rectangle is in the dialog's own coordinates; the band and browser rectangles are
// screen rectangles, taken straight from their windows.
MainWindowTest::Layout MainWindowTest::CurrentLayout(CCorvaneDlg& dialog) {
    Layout layout;
    dialog.GetClientRect(&layout.client);
    GetWindowRect(dialog.m_wndReBar.m_hWnd, &layout.band);
    GetWindowRect(dialog.m_wndBrowser.m_hWnd, &layout.browser);
    return layout;
}

// Example: client 0,0,900,600 with the band's top at screen y 100 expects a band 27 high and 900
// wide, and a browser from y 127, 900 wide and 573 high.
void MainWindowTest::ExpectLayout(const Layout& layout) {
    const LONG width = layout.client.right - layout.client.left;
    const LONG height = layout.client.bottom - layout.client.top;
    EXPECT_GT(height, kBandHeight);
    EXPECT_EQ(layout.band.bottom - layout.band.top, kBandHeight);
    EXPECT_EQ(layout.band.right - layout.band.left, width);
    EXPECT_EQ(layout.browser.top, layout.band.top + kBandHeight);
    EXPECT_EQ(layout.browser.left, layout.band.left);
    EXPECT_EQ(layout.browser.right - layout.browser.left, width);
    EXPECT_EQ(layout.browser.bottom - layout.browser.top, height - kBandHeight);
}

// True only when every pair matches; tests poll it with RunUntil after a resize, so the checks
// wait until GTK has caught up.
bool MainWindowTest::LayoutAllocated(CCorvaneDlg& dialog) {
    const std::vector<AllocatedSize> sizes = AllocatedSizes(dialog);
    return std::all_of(sizes.begin(), sizes.end(),
                       [](const AllocatedSize& size) { return size.allocated == size.asked; });
}

// Checks the rectangles, then each allocation, labelling any mismatch with the part's name.
void MainWindowTest::ExpectLayout(CCorvaneDlg& dialog) {
    ExpectLayout(CurrentLayout(dialog));
    for (const AllocatedSize& size : AllocatedSizes(dialog))
        EXPECT_EQ(size.allocated, size.asked) << size.what;
}
