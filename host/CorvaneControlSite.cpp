/*
 * Gives each browser control a dialog hosts a site that answers the engine's questions. Every
 * IDocHostUIHandler call except GetExternal goes through Forward to the dialog's own handler, or
 * to a shared default dialog once m_pDialog is null. GetInterfaceHook hands out the UI handler,
 * the service provider and the command target. IAuthenticate is reached only through QueryService,
 * and its Authenticate asks the user through CLoginDlg and returns both strings in task memory.
 * Exec keeps script errors quiet, and CreateCorvaneControlSite builds a site bound to its dialog.
 */
#include "host/CorvaneControlSite.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "host/LoginDlg.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/TaskMem.h"
#include "platform/com/WebBrowserInterfaces.h"
#include "platform/win/hosting/ShellUIHelper.h"

namespace {

// A site that outlives its dialog answers as a dialog that overrides nothing would.
CDHtmlDialog& HandlerOf(CDHtmlDialog* dialog) {
    // Built once, on first use, and shared by every site whose dialog pointer is null.
    static CDHtmlDialog platformDefaults(0, 0);
    return dialog ? *dialog : platformDefaults;
}

template <auto Handler, class... Args>
HRESULT Forward(CDHtmlDialog* dialog, Args... args) {
    // Calls the member function Handler on the chosen dialog with the arguments passed through
    // unchanged, so each forwarding method is a single line.
    return (HandlerOf(dialog).*Handler)(args...);
}

struct TaskMemFree {
    void operator()(WCHAR* text) const { CoTaskMemFree(text); }
};
using TaskMemText = std::unique_ptr<WCHAR, TaskMemFree>;

// Exactly length + 1 code units, terminator included; null when memory runs out.
TaskMemText CopyToTaskMem(const CString& text) {
    // The terminator is counted: "abc" gives 4 units, 8 bytes, and copy_n copies the terminating
    // null that CString keeps after its text.
    const auto units = static_cast<std::size_t>(text.GetLength()) + 1;
    TaskMemText copy(static_cast<WCHAR*>(CoTaskMemAlloc(units * sizeof(WCHAR))));
    if (copy) std::copy_n(text.GetString(), units, copy.get());
    return copy;
}

}  // namespace

CCorvaneControlSite::CCorvaneControlSite(COleControlContainer* container, CDHtmlDialog* dialog)
    : COleControlSite(container), m_pDialog(dialog) {}

CCorvaneControlSite::~CCorvaneControlSite() {
    m_pDialog = nullptr;
}

// IAuthenticate is left out on purpose: only QueryService hands it out.
IUnknown* CCorvaneControlSite::GetInterfaceHook(REFIID iid) {
    // Each static_cast selects that interface's own subobject of this site. Any other iid yields
    // null, which leaves the answer to the rest of the interface lookup.
    const std::pair<const IID*, IUnknown*> answers[] = {
        {&IID_IDocHostUIHandler, static_cast<IDocHostUIHandler*>(this)},
        {&IID_IServiceProvider, static_cast<IServiceProvider*>(this)},
        {&IID_IOleCommandTarget, static_cast<IOleCommandTarget*>(this)},
    };
    for (const auto& [id, answer] : answers)
        if (IsEqualGUID(iid, *id)) return answer;
    return nullptr;
}

HRESULT CCorvaneControlSite::QueryInterface(REFIID riid, void** ppvObject) {
    return ExternalQueryInterface(riid, ppvObject);
}

ULONG CCorvaneControlSite::AddRef() {
    return ExternalAddRef();
}

ULONG CCorvaneControlSite::Release() {
    return ExternalRelease();
}

HRESULT CCorvaneControlSite::ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                             IDispatch* pdispReserved) {
    return Forward<&CDHtmlDialog::ShowContextMenu>(m_pDialog, dwID, ppt, pcmdtReserved,
                                                   pdispReserved);
}

HRESULT CCorvaneControlSite::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    return Forward<&CDHtmlDialog::GetHostInfo>(m_pDialog, pInfo);
}

HRESULT CCorvaneControlSite::ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                    IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                    IOleInPlaceUIWindow* pDoc) {
    return Forward<&CDHtmlDialog::ShowUI>(m_pDialog, dwID, pActiveObject, pCommandTarget, pFrame,
                                          pDoc);
}

HRESULT CCorvaneControlSite::HideUI() {
    return Forward<&CDHtmlDialog::HideUI>(m_pDialog);
}

HRESULT CCorvaneControlSite::UpdateUI() {
    return Forward<&CDHtmlDialog::UpdateUI>(m_pDialog);
}

HRESULT CCorvaneControlSite::EnableModeless(BOOL fEnable) {
    return Forward<&CDHtmlDialog::EnableModeless>(m_pDialog, fEnable);
}

HRESULT CCorvaneControlSite::OnDocWindowActivate(BOOL fActivate) {
    return Forward<&CDHtmlDialog::OnDocWindowActivate>(m_pDialog, fActivate);
}

HRESULT CCorvaneControlSite::OnFrameWindowActivate(BOOL fActivate) {
    return Forward<&CDHtmlDialog::OnFrameWindowActivate>(m_pDialog, fActivate);
}

HRESULT CCorvaneControlSite::ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                          BOOL fRameWindow) {
    return Forward<&CDHtmlDialog::ResizeBorder>(m_pDialog, prcBorder, pUIWindow, fRameWindow);
}

HRESULT CCorvaneControlSite::TranslateAccelerator(MSG* lpMsg, const GUID* pguidCmdGroup,
                                                  DWORD nCmdID) {
    return Forward<&CDHtmlDialog::TranslateAccelerator>(m_pDialog, lpMsg, pguidCmdGroup, nCmdID);
}

HRESULT CCorvaneControlSite::GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) {
    return Forward<&CDHtmlDialog::GetOptionKeyPath>(m_pDialog, pchKey, dw);
}

HRESULT CCorvaneControlSite::GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) {
    return Forward<&CDHtmlDialog::GetDropTarget>(m_pDialog, pDropTarget, ppDropTarget);
}

HRESULT CCorvaneControlSite::GetExternal(IDispatch** ppDispatch) {
    // A null out-pointer is reported as E_NOTIMPL, not E_POINTER. The reference CoCreateInstance
    // returns passes to the caller with no extra AddRef, so the caller's Release balances it.
    if (!ppDispatch) return E_NOTIMPL;
    IShellUIHelper* helper = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellUIHelper, nullptr, CLSCTX_SERVER, IID_IShellUIHelper,
                                reinterpret_cast<void**>(&helper))) ||
        !helper)
        return E_NOTIMPL;
    *ppDispatch = helper;
    return S_OK;
}

HRESULT CCorvaneControlSite::TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) {
    return Forward<&CDHtmlDialog::TranslateUrl>(m_pDialog, dwTranslate, pchURLIn, ppchURLOut);
}

HRESULT CCorvaneControlSite::FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) {
    return Forward<&CDHtmlDialog::FilterDataObject>(m_pDialog, pDO, ppDORet);
}

// Whatever interface is asked for under the authentication service, IAuthenticate answers.
HRESULT CCorvaneControlSite::QueryService(REFGUID guidService, REFIID, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualGUID(guidService, SID_IAuthenticate)) return E_FAIL;
    *ppvObject = static_cast<IAuthenticate*>(this);
    // The caller gets a counted reference, as COM requires of every interface handed out, and must
    // release it.
    ExternalAddRef();
    return S_OK;
}

// The window slot stays null: the engine is never asked to show a prompt of its own.
HRESULT CCorvaneControlSite::Authenticate(HWND* phwnd, LPWSTR* pszUsername, LPWSTR* pszPassword) {
    if (phwnd) *phwnd = nullptr;
    if (pszUsername) *pszUsername = nullptr;
    if (pszPassword) *pszPassword = nullptr;
    // The out-slots are cleared first, so every failure below leaves them null. Both strings are
    // required, and an empty name or password is refused.
    if (!pszUsername || !pszPassword) return E_POINTER;
    CLoginDlg dialog;
    if (dialog.DoModal() != IDOK || dialog.m_strUsername.IsEmpty() ||
        dialog.m_strPassword.IsEmpty())
        return E_FAIL;
    // Both buffers or neither: the engine never gets half an answer.
    TaskMemText username = CopyToTaskMem(dialog.m_strUsername);
    // If the password copy fails, username's deleter frees the name's buffer on return, so nothing
    // leaks. Ownership passes to the caller only after both copies exist.
    if (!username) return E_FAIL;
    TaskMemText password = CopyToTaskMem(dialog.m_strPassword);
    if (!password) return E_FAIL;
    *pszUsername = username.release();
    *pszPassword = password.release();
    return S_OK;
}

HRESULT CCorvaneControlSite::QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) {
    // The same answer for every group, so the engine expects no command status from this site.
    return OLECMDERR_E_UNKNOWNGROUP;
}

// S_OK with VARIANT_TRUE tells the engine to show no script-error dialog and keep running the
// page's scripts, whatever the command group.
HRESULT CCorvaneControlSite::Exec(const GUID*, DWORD nCmdID, DWORD, VARIANT*, VARIANT* pvaOut) {
    // Any other command goes back as unknown. With a null pvaOut the call still returns S_OK.
    if (nCmdID != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_UNKNOWNGROUP;
    if (pvaOut) {
        pvaOut->vt = VT_BOOL;
        pvaOut->boolVal = VARIANT_TRUE;
    }
    return S_OK;
}

BOOL CreateCorvaneControlSite(CDHtmlDialog* dialog, COleControlContainer* container,
                              COleControlSite** site) {
    if (!site) return FALSE;
    *site = new (std::nothrow) CCorvaneControlSite(container, dialog);
    return *site ? TRUE : FALSE;
}
