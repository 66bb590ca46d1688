/*
 * Builds a pop-up dialog for each facade and answers the IWebBrowser2 members on the pop-up's
 * behalf. Position, size, menu-bar and visibility members work on the dialog's window through the
 * window layer, and the rest pass to the dialog's browser control through Forward or
 * ForwardOrFail. Those two look the control up at each call and answer with a fallback when there
 * is none. The last Release does not delete at once: it posts DestroyLater, which deletes only if
 * no new reference has been taken meanwhile. Each showing through put_Visible holds a
 * self-reference until ReleaseVisibility gives it back.
 */
#include "popup/BrowserWindow.h"

#include <type_traits>

#include "platform/win/loop/DeferredCall.h"
#include "popup/DerivedHtmlDialog.h"

namespace {

// Raised by every constructor and lowered by the destructor, and read by LiveCount.
int g_liveFacades = 0;

// A getter's only argument is where its answer goes.
template <class... Args>
void ClearOutput(Args... args) {
    // Only a call with one argument is treated as a getter. Multi-argument members such as
    // QueryStatusWB are left untouched. A pointer argument has its target value-initialised, so
    // get_Type's BSTR* becomes null. BSTR is excluded because it is itself a pointer: a setter
    // such as put_StatusText would otherwise write into the caller's string. Non-pointer arguments
    // such as VARIANT_BOOL are left alone.
    if constexpr (sizeof...(Args) == 1) {
        (
            [](auto out) {
                using Out = decltype(out);
                if constexpr (std::is_pointer_v<Out> && !std::is_same_v<Out, BSTR>)
                    if (out) *out = {};
            }(args),
            ...);
    }
}

}  // namespace

// m_pDialog is set only after CreatePopup returns. Any member called during creation therefore
// sees no dialog: Control and Window give null, and forwarded members answer with their fallback.
CBrowserWindow::CBrowserWindow(CWnd* parent) {
    ++g_liveFacades;
    auto* dialog = new CDerivedHtmlDialog(this, parent);
    dialog->CreatePopup(parent);
    m_pDialog = dialog;
}

// The opener is held for this facade's whole life and released in the destructor after the dialog
// is gone.
CBrowserWindow::CBrowserWindow(CDerivedHtmlDialog* parent, CBrowserWindow* opener)
    : CBrowserWindow(parent) {
    m_pOpener = opener;
    if (m_pOpener) m_pOpener->AddRef();
}

// The listener goes first: the control may outlive its window in the engine's hands.
CBrowserWindow::~CBrowserWindow() {
    // The opener's reference is given back only after this pop-up's window and dialog are gone.
    if (m_pDialog) {
        m_pDialog->DisconnectSink();
        m_pDialog->DestroyWindow();
        delete m_pDialog;
    }
    if (m_pOpener) m_pOpener->Release();
    --g_liveFacades;
}

int CBrowserWindow::LiveCount() {
    return g_liveFacades;
}

// The flag is cleared before the count is checked. Trace: a Release drops the count to 0 and
// queues this call, then an AddRef brings it to 1. This call only clears the flag, and the next
// Release to 0 can queue again.
void CBrowserWindow::DestroyLater(void* self) {
    auto* facade = static_cast<CBrowserWindow*>(self);
    facade->m_bDestroyQueued = false;
    // Taken up again meanwhile: its new last Release queues it anew.
    if (facade->m_nRefCount == 0) delete facade;
}

// Member is a pointer to an IWebBrowser2 member function, called on the control with the arguments
// as given. The fallback is used both when there is no dialog and when the dialog has no browser
// application.
template <auto Member, class... Args>
HRESULT CBrowserWindow::Forward(HRESULT fallback, Args... args) {
    IWebBrowser2* control = Control();
    return control ? (control->*Member)(args...) : fallback;
}

template <auto Member, class... Args>
HRESULT CBrowserWindow::ForwardOrFail(Args... args) {
    // Outputs are cleared only when there is no control. With a control, the control alone decides
    // what is written.
    if (!Control()) ClearOutput(args...);
    return Forward<Member>(E_UNEXPECTED, args...);
}

IWebBrowser2* CBrowserWindow::Control() const {
    return m_pDialog ? m_pDialog->m_pBrowserApp : nullptr;
}

HWND CBrowserWindow::Window() const {
    return m_pDialog ? m_pDialog->m_hWnd : nullptr;
}

// For a top-level pop-up this rectangle includes the window manager's frame, in screen pixels. The
// Left, Top, Width and Height properties all report that outer rectangle.
RECT CBrowserWindow::WindowRect() const {
    RECT rect{};
    GetWindowRect(Window(), &rect);
    return rect;
}

// Move keeps the size and stacking order. Size keeps the position and stacking order.
void CBrowserWindow::Move(LONG x, LONG y) {
    SetWindowPos(Window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CBrowserWindow::Size(LONG cx, LONG cy) {
    SetWindowPos(Window(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
}

// --- IUnknown

HRESULT CBrowserWindow::QueryInterface(REFIID riid, void** ppvObject) {
    // The four interfaces the facade implements are answered with the facade itself. Any other
    // interface is asked of the control, so the caller then holds the control's object, not the
    // facade. Only S_OK from the control counts as success; any other result clears the output.
    if (!ppvObject) return E_POINTER;
    for (const IID* own : {&IID_IUnknown, &IID_IDispatch, &IID_IWebBrowserApp, &IID_IWebBrowser2}) {
        if (IsEqualGUID(riid, *own)) {
            *ppvObject = static_cast<IWebBrowser2*>(this);
            AddRef();
            return S_OK;
        }
    }
    IWebBrowser2* control = Control();
    if (control && control->QueryInterface(riid, ppvObject) == S_OK) return S_OK;
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CBrowserWindow::AddRef() {
    return static_cast<ULONG>(++m_nRefCount);
}

// The last reference often goes inside a call of the window, the dialog or the engine that the
// destruction would free under it.
ULONG CBrowserWindow::Release() {
    // While a destruction is queued, further drops to zero queue nothing more. The count is
    // returned as it stands after the decrement.
    const LONG count = --m_nRefCount;
    if (count == 0 && !m_bDestroyQueued) {
        m_bDestroyQueued = true;
        PostDeferredCall(DestroyLater, this);
    }
    return static_cast<ULONG>(count);
}

// --- IWebBrowser

HRESULT CBrowserWindow::GoBack() {
    // The navigation members report success without a control, whereas Stop and the getters fail.
    return Forward<&IWebBrowser2::GoBack>(S_OK);
}

HRESULT CBrowserWindow::GoForward() {
    return Forward<&IWebBrowser2::GoForward>(S_OK);
}

HRESULT CBrowserWindow::GoHome() {
    return Forward<&IWebBrowser2::GoHome>(S_OK);
}

HRESULT CBrowserWindow::GoSearch() {
    return Forward<&IWebBrowser2::GoSearch>(S_OK);
}

// Navigate falls back to S_OK, while Navigate2 goes through ForwardOrFail and answers E_UNEXPECTED
// without a control.
HRESULT CBrowserWindow::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                 VARIANT* PostData, VARIANT* Headers) {
    return Forward<&IWebBrowser2::Navigate>(S_OK, URL, Flags, TargetFrameName, PostData, Headers);
}

HRESULT CBrowserWindow::Refresh() {
    return Forward<&IWebBrowser2::Refresh>(S_OK);
}

HRESULT CBrowserWindow::Refresh2(VARIANT* Level) {
    return Forward<&IWebBrowser2::Refresh2>(S_OK, Level);
}

HRESULT CBrowserWindow::Stop() {
    return ForwardOrFail<&IWebBrowser2::Stop>();
}

HRESULT CBrowserWindow::get_Application(IDispatch** ppDisp) {
    return ForwardOrFail<&IWebBrowser2::get_Application>(ppDisp);
}

HRESULT CBrowserWindow::get_Parent(IDispatch** ppDisp) {
    return ForwardOrFail<&IWebBrowser2::get_Parent>(ppDisp);
}

HRESULT CBrowserWindow::get_Container(IDispatch** ppDisp) {
    return ForwardOrFail<&IWebBrowser2::get_Container>(ppDisp);
}

HRESULT CBrowserWindow::get_Document(IDispatch** ppDisp) {
    return ForwardOrFail<&IWebBrowser2::get_Document>(ppDisp);
}

HRESULT CBrowserWindow::get_TopLevelContainer(VARIANT_BOOL* pBool) {
    return ForwardOrFail<&IWebBrowser2::get_TopLevelContainer>(pBool);
}

HRESULT CBrowserWindow::get_Type(BSTR* Type) {
    return ForwardOrFail<&IWebBrowser2::get_Type>(Type);
}

HRESULT CBrowserWindow::get_Left(LONG* pl) {
    if (!pl) return E_POINTER;
    *pl = WindowRect().left;
    return S_OK;
}

HRESULT CBrowserWindow::put_Left(LONG Left) {
    // The top is read from the current outer rectangle: a window at (100, 50) given put_Left(300)
    // is moved to (300, 50).
    Move(Left, WindowRect().top);
    return S_OK;
}

HRESULT CBrowserWindow::get_Top(LONG* pl) {
    if (!pl) return E_POINTER;
    *pl = WindowRect().top;
    return S_OK;
}

HRESULT CBrowserWindow::put_Top(LONG Top) {
    Move(WindowRect().left, Top);
    return S_OK;
}

HRESULT CBrowserWindow::get_Width(LONG* pl) {
    if (!pl) return E_POINTER;
    const RECT rect = WindowRect();
    *pl = rect.right - rect.left;
    return S_OK;
}

HRESULT CBrowserWindow::put_Width(LONG Width) {
    // The height is kept from the current outer rectangle, and put_Height likewise keeps the
    // width.
    const RECT rect = WindowRect();
    Size(Width, rect.bottom - rect.top);
    return S_OK;
}

HRESULT CBrowserWindow::get_Height(LONG* pl) {
    if (!pl) return E_POINTER;
    const RECT rect = WindowRect();
    *pl = rect.bottom - rect.top;
    return S_OK;
}

HRESULT CBrowserWindow::put_Height(LONG Height) {
    const RECT rect = WindowRect();
    Size(rect.right - rect.left, Height);
    return S_OK;
}

HRESULT CBrowserWindow::get_LocationName(BSTR* LocationName) {
    return ForwardOrFail<&IWebBrowser2::get_LocationName>(LocationName);
}

HRESULT CBrowserWindow::get_LocationURL(BSTR* LocationURL) {
    return ForwardOrFail<&IWebBrowser2::get_LocationURL>(LocationURL);
}

HRESULT CBrowserWindow::get_Busy(VARIANT_BOOL* pBool) {
    return ForwardOrFail<&IWebBrowser2::get_Busy>(pBool);
}

// --- IWebBrowserApp

HRESULT CBrowserWindow::Quit() {
    return ForwardOrFail<&IWebBrowser2::Quit>();
}

HRESULT CBrowserWindow::ClientToWindow(int* pcx, int* pcy) {
    if (!pcx || !pcy) return E_POINTER;
    // pcx and pcy are both input and output. The client size starts as the rectangle {0, 0, cx,
    // cy}, is grown by AdjustWindowRect for the window's current style and the remembered menu-bar
    // flag, and the grown width and height are written back.
    RECT rect{0, 0, *pcx, *pcy};
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongW(Window(), GWL_STYLE)), m_bMenuBar);
    *pcx = rect.right - rect.left;
    *pcy = rect.bottom - rect.top;
    return S_OK;
}

HRESULT CBrowserWindow::PutProperty(BSTR Property, VARIANT vtValue) {
    return ForwardOrFail<&IWebBrowser2::PutProperty>(Property, vtValue);
}

HRESULT CBrowserWindow::GetProperty(BSTR Property, VARIANT* pvtValue) {
    return ForwardOrFail<&IWebBrowser2::GetProperty>(Property, pvtValue);
}

HRESULT CBrowserWindow::get_Name(BSTR* Name) {
    return ForwardOrFail<&IWebBrowser2::get_Name>(Name);
}

HRESULT CBrowserWindow::get_HWND(SHANDLE_PTR* pHWND) {
    return ForwardOrFail<&IWebBrowser2::get_HWND>(pHWND);
}

HRESULT CBrowserWindow::get_FullName(BSTR* FullName) {
    return ForwardOrFail<&IWebBrowser2::get_FullName>(FullName);
}

HRESULT CBrowserWindow::get_Path(BSTR* Path) {
    return ForwardOrFail<&IWebBrowser2::get_Path>(Path);
}

HRESULT CBrowserWindow::get_Visible(VARIANT_BOOL* pBool) {
    return ForwardOrFail<&IWebBrowser2::get_Visible>(pBool);
}

// A shown pop-up holds a reference on itself until it is hidden or closed; one shown before it
// has a document appears at its first completed document instead.
HRESULT CBrowserWindow::put_Visible(VARIANT_BOOL Value) {
    // The control is told first, in both directions. Any value other than VARIANT_FALSE counts as
    // showing.
    IWebBrowser2* control = Control();
    if (control) control->put_Visible(Value);
    if (Value == VARIANT_FALSE) {
        ShowWindow(Window(), SW_HIDE);
        ReleaseVisibility();
        return S_OK;
    }
    // The document is only tested for presence and released at once. Without one, the window stays
    // hidden, but the showing and its reference are still taken.
    IDispatch* document = nullptr;
    if (control && SUCCEEDED(control->get_Document(&document)) && document) {
        document->Release();
        ShowWindow(Window(), SW_SHOW);
    }
    // Every showing takes a reference, including a repeated one, while each hide gives back at
    // most one. Two shows followed by one hide leave m_nVisibleRefs at 1 with one reference still
    // held.
    ++m_nVisibleRefs;
    AddRef();
    return S_OK;
}

void CBrowserWindow::ReleaseVisibility() {
    // At zero nothing is released, so a hide or cancel without a prior showing leaves other
    // holders' references alone.
    if (m_nVisibleRefs == 0) return;
    --m_nVisibleRefs;
    Release();
}

HRESULT CBrowserWindow::get_StatusBar(VARIANT_BOOL* pBool) {
    return ForwardOrFail<&IWebBrowser2::get_StatusBar>(pBool);
}

HRESULT CBrowserWindow::put_StatusBar(VARIANT_BOOL Value) {
    return ForwardOrFail<&IWebBrowser2::put_StatusBar>(Value);
}

HRESULT CBrowserWindow::get_StatusText(BSTR* StatusText) {
    return ForwardOrFail<&IWebBrowser2::get_StatusText>(StatusText);
}

HRESULT CBrowserWindow::put_StatusText(BSTR StatusText) {
    return ForwardOrFail<&IWebBrowser2::put_StatusText>(StatusText);
}

HRESULT CBrowserWindow::get_ToolBar(int* Value) {
    return ForwardOrFail<&IWebBrowser2::get_ToolBar>(Value);
}

HRESULT CBrowserWindow::put_ToolBar(int Value) {
    return ForwardOrFail<&IWebBrowser2::put_ToolBar>(Value);
}

HRESULT CBrowserWindow::get_MenuBar(VARIANT_BOOL* Value) {
    if (!Value) return E_POINTER;
    *Value = m_bMenuBar ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Remembered for ClientToWindow only: a pop-up never shows a menu.
HRESULT CBrowserWindow::put_MenuBar(VARIANT_BOOL Value) {
    // Any nonzero value counts as true.
    m_bMenuBar = Value ? TRUE : FALSE;
    return S_OK;
}

HRESULT CBrowserWindow::get_FullScreen(VARIANT_BOOL* pbFullScreen) {
    return ForwardOrFail<&IWebBrowser2::get_FullScreen>(pbFullScreen);
}

HRESULT CBrowserWindow::put_FullScreen(VARIANT_BOOL bFullScreen) {
    return ForwardOrFail<&IWebBrowser2::put_FullScreen>(bFullScreen);
}

// --- IWebBrowser2

HRESULT CBrowserWindow::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                  VARIANT* PostData, VARIANT* Headers) {
    return ForwardOrFail<&IWebBrowser2::Navigate2>(URL, Flags, TargetFrameName, PostData, Headers);
}

HRESULT CBrowserWindow::QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) {
    return ForwardOrFail<&IWebBrowser2::QueryStatusWB>(cmdID, pcmdf);
}

HRESULT CBrowserWindow::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                               VARIANT* pvaOut) {
    return ForwardOrFail<&IWebBrowser2::ExecWB>(cmdID, cmdexecopt, pvaIn, pvaOut);
}

HRESULT CBrowserWindow::ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) {
    return ForwardOrFail<&IWebBrowser2::ShowBrowserBar>(pvaClsid, pvarShow, pvarSize);
}

HRESULT CBrowserWindow::get_ReadyState(READYSTATE* plReadyState) {
    return ForwardOrFail<&IWebBrowser2::get_ReadyState>(plReadyState);
}

HRESULT CBrowserWindow::get_Offline(VARIANT_BOOL* pbOffline) {
    return ForwardOrFail<&IWebBrowser2::get_Offline>(pbOffline);
}

HRESULT CBrowserWindow::put_Offline(VARIANT_BOOL bOffline) {
    return ForwardOrFail<&IWebBrowser2::put_Offline>(bOffline);
}

HRESULT CBrowserWindow::get_Silent(VARIANT_BOOL* pbSilent) {
    return ForwardOrFail<&IWebBrowser2::get_Silent>(pbSilent);
}

HRESULT CBrowserWindow::put_Silent(VARIANT_BOOL bSilent) {
    return ForwardOrFail<&IWebBrowser2::put_Silent>(bSilent);
}

HRESULT CBrowserWindow::get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) {
    return ForwardOrFail<&IWebBrowser2::get_RegisterAsBrowser>(pbRegister);
}

HRESULT CBrowserWindow::put_RegisterAsBrowser(VARIANT_BOOL bRegister) {
    return ForwardOrFail<&IWebBrowser2::put_RegisterAsBrowser>(bRegister);
}

HRESULT CBrowserWindow::get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) {
    return ForwardOrFail<&IWebBrowser2::get_RegisterAsDropTarget>(pbRegister);
}

HRESULT CBrowserWindow::put_RegisterAsDropTarget(VARIANT_BOOL bRegister) {
    // The setters for drop target, theater mode and address bar succeed silently without a
    // control, while their getters fail.
    return Forward<&IWebBrowser2::put_RegisterAsDropTarget>(S_OK, bRegister);
}

HRESULT CBrowserWindow::get_TheaterMode(VARIANT_BOOL* pbRegister) {
    return ForwardOrFail<&IWebBrowser2::get_TheaterMode>(pbRegister);
}

HRESULT CBrowserWindow::put_TheaterMode(VARIANT_BOOL bRegister) {
    return Forward<&IWebBrowser2::put_TheaterMode>(S_OK, bRegister);
}

HRESULT CBrowserWindow::get_AddressBar(VARIANT_BOOL* Value) {
    return ForwardOrFail<&IWebBrowser2::get_AddressBar>(Value);
}

HRESULT CBrowserWindow::put_AddressBar(VARIANT_BOOL Value) {
    return Forward<&IWebBrowser2::put_AddressBar>(S_OK, Value);
}

HRESULT CBrowserWindow::get_Resizable(VARIANT_BOOL* Value) {
    return ForwardOrFail<&IWebBrowser2::get_Resizable>(Value);
}

HRESULT CBrowserWindow::put_Resizable(VARIANT_BOOL Value) {
    // Unlike the three setters above, put_Resizable fails with E_UNEXPECTED when there is no
    // control.
    return ForwardOrFail<&IWebBrowser2::put_Resizable>(Value);
}
