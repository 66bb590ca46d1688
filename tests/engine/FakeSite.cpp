#include "tests/engine/FakeSite.h"

#include <algorithm>
#include <map>

#include "platform/com/TaskMem.h"
#include "platform/com/WebBrowserInterfaces.h"
#include "platform/win/resources/DialogTemplate.h"
#include "platform/win/window/Window.h"
#include "support/MainLoop.h"

namespace {

// Copies the UTF-16 text into CoTaskMemAlloc memory with a closing zero, so whoever receives
// Authenticate's strings frees them with CoTaskMemFree; two characters take three WCHARs.
LPWSTR TaskString(const std::u16string& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = u'\0';
    return copy;
}

// How long, in milliseconds, a real prompt may stay up before RunPromptDialog records it as "never
// ended".
constexpr int kPromptBoundMs = 10000;

// The in-memory template each real prompt is built from, so no dialog resource is needed.
const DialogTemplate kPromptTemplate{WS_POPUP | WS_CAPTION | DS_SETFONT,
                                     0,
                                     0,
                                     0,
                                     160,
                                     60,
                                     0,
                                     u"Log in",
                                     8,
                                     400,
                                     0,
                                     0,
                                     u"Sans",
                                     nullptr,
                                     0};

// The result of each prompt dialog that is up, by its window.
std::map<HWND, int>& PromptResults() {
    // A function-local static, so the map exists on first use; keying by window keeps nested
    // prompts' results apart.
    static std::map<HWND, int> results;
    return results;
}

LRESULT PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    // Only OK and Cancel end a prompt; any other command is swallowed without a result, so
    // RunPromptDialog keeps waiting.
    if (id == IDOK || id == IDCANCEL) PromptResults()[dialog] = id;
    return TRUE;
}

}  // namespace

HRESULT CFakeSite::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // IUnknown is always given through the IDocHostUIHandler base, so the object's identity stays
    // the same even when answersHandler is off.
    if (riid == IID_IUnknown) {
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IDocHostUIHandler && answersHandler) {
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IServiceProvider) {
        *ppvObject = static_cast<IServiceProvider*>(this);
    } else if (riid == IID_IOleCommandTarget && answersCommandTarget) {
        *ppvObject = static_cast<IOleCommandTarget*>(this);
    } else {
        // With answersHandler or answersCommandTarget off, the engine sees a site without that
        // interface.
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CFakeSite::AddRef() {
    return ++m_refs;
}

ULONG CFakeSite::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CFakeSite::ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown*, IDispatch*) {
    calls.push_back("ShowContextMenu");
    // Only menu id 0 with a point records that point; every other call records {-1,-1}, so
    // menuPoints stays one-to-one with ShowContextMenu calls.
    menuPoints.push_back(dwID == 0 && ppt ? *ppt : POINT{-1, -1});
    return contextMenuResult;
}

HRESULT CFakeSite::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    calls.push_back("GetHostInfo");
    if (!pInfo) return E_POINTER;
    // The caller's cbSize is kept so tests can check the structure size the engine passes; only
    // dwFlags is filled in.
    hostInfoSizes.push_back(pInfo->cbSize);
    pInfo->dwFlags = hostFlags;
    return S_OK;
}

HRESULT CFakeSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                          IOleInPlaceUIWindow*) {
    calls.push_back("ShowUI");
    return S_FALSE;
}

HRESULT CFakeSite::HideUI() {
    calls.push_back("HideUI");
    return E_NOTIMPL;
}

HRESULT CFakeSite::UpdateUI() {
    calls.push_back("UpdateUI");
    return E_NOTIMPL;
}

HRESULT CFakeSite::EnableModeless(BOOL) {
    calls.push_back("EnableModeless");
    return E_NOTIMPL;
}

HRESULT CFakeSite::OnDocWindowActivate(BOOL) {
    calls.push_back("OnDocWindowActivate");
    return E_NOTIMPL;
}

HRESULT CFakeSite::OnFrameWindowActivate(BOOL) {
    calls.push_back("OnFrameWindowActivate");
    return E_NOTIMPL;
}

HRESULT CFakeSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    calls.push_back("ResizeBorder");
    return E_NOTIMPL;
}

HRESULT CFakeSite::TranslateAccelerator(MSG* lpMsg, const GUID*, DWORD) {
    calls.push_back("TranslateAccelerator");
    if (!lpMsg) return E_POINTER;
    keys.push_back(*lpMsg);
    // S_OK tells the engine the key was handled; the key is matched by its wParam against
    // consumedKeys.
    return consumedKeys.count(lpMsg->wParam) ? S_OK : S_FALSE;
}

HRESULT CFakeSite::GetOptionKeyPath(LPOLESTR*, DWORD) {
    calls.push_back("GetOptionKeyPath");
    return E_NOTIMPL;
}

HRESULT CFakeSite::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    calls.push_back("GetDropTarget");
    // The out pointer is cleared before failing, so the caller never reads an unset value.
    if (ppDropTarget) *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

HRESULT CFakeSite::GetExternal(IDispatch** ppDispatch) {
    calls.push_back("GetExternal");
    if (!ppDispatch) return E_POINTER;
    if (!external) return E_NOTIMPL;
    // CopyTo adds a reference that the caller owns.
    return external.CopyTo(ppDispatch);
}

HRESULT CFakeSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) {
    calls.push_back("TranslateUrl");
    if (!ppchURLOut) return E_POINTER;
    *ppchURLOut = nullptr;
    // S_FALSE with a null result means the URL is left as it was.
    return S_FALSE;
}

HRESULT CFakeSite::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
    calls.push_back("FilterDataObject");
    if (!ppDORet) return E_POINTER;
    *ppDORet = nullptr;
    return S_FALSE;
}

HRESULT CFakeSite::QueryService(REFGUID guidService, REFIID, void** ppvObject) {
    calls.push_back("QueryService");
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // Only the authentication service is offered, and the IAuthenticate pointer is handed back
    // whatever interface was asked for.
    if (guidService != SID_IAuthenticate) return E_FAIL;
    *ppvObject = static_cast<IAuthenticate*>(this);
    AddRef();
    return S_OK;
}

HRESULT CFakeSite::QueryStatus(const GUID*, ULONG, OLECMD[], OLECMDTEXT*) {
    calls.push_back("QueryStatus");
    return OLECMDERR_E_UNKNOWNGROUP;
}

HRESULT CFakeSite::Exec(const GUID*, DWORD nCmdID, DWORD, VARIANT* pvaIn, VARIANT* pvaOut) {
    calls.push_back("Exec " + std::to_string(nCmdID));
    // Only the script-error command is handled; its text comes from a BSTR argument, or "(no
    // text)" otherwise.
    if (nCmdID != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_UNKNOWNGROUP;
    scriptErrors.push_back(pvaIn && pvaIn->vt == VT_BSTR
                               ? std::u16string(pvaIn->bstrVal, SysStringLen(pvaIn->bstrVal))
                               : u"(no text)");
    // A failing execResult returns before pvaOut is touched.
    if (FAILED(execResult)) return execResult;
    if (pvaOut) {
        pvaOut->vt = VT_BOOL;
        pvaOut->boolVal = execAnswer;
    }
    return execResult;
}

// The real site runs a modal dialog here: so does this one, a short nested main loop.
HRESULT CFakeSite::Authenticate(HWND* phwnd, LPWSTR* pszUsername, LPWSTR* pszPassword) {
    calls.push_back("Authenticate");
    if (!phwnd || !pszUsername || !pszPassword) return E_POINTER;
    *phwnd = nullptr;
    *pszUsername = nullptr;
    *pszPassword = nullptr;
    ++promptsOpen;
    // If the nested loop lets the engine call Authenticate again, promptsOpen reaches 2 and
    // mostPromptsOpen keeps that.
    mostPromptsOpen = std::max(mostPromptsOpen, promptsOpen);
    // Without onPrompt the loop runs for 50 ms and the prompt counts as answered.
    const bool answered = onPrompt ? RunPromptDialog() : (RunFor(50), true);
    --promptsOpen;
    // A prompt that is not answered leaves the queue untouched; with logins {A, nullopt}, the
    // first call gives A and the second fails after using up the nullopt.
    if (!answered || logins.empty()) return E_FAIL;
    const std::optional<Login> login = logins.front();
    logins.pop_front();
    if (!login) return E_FAIL;
    *pszUsername = TaskString(login->first);
    *pszPassword = TaskString(login->second);
    return S_OK;
}

bool CFakeSite::RunPromptDialog() {
    const HWND prompt =
        CreateDialogIndirectParamW(nullptr, &kPromptTemplate, nullptr, PromptProc, 0);
    if (!prompt) {
        promptEnds.push_back("not made");
        return false;
    }
    SetWindowModal(prompt, TRUE);
    ShowWindow(prompt, SW_SHOW);
    // The hook runs once the dialog is shown, so the test can find it and press its buttons.
    onPrompt(prompt);
    // A nested loop runs until PromptProc records a result or kPromptBoundMs passes; a timeout
    // leaves result 0, so the call returns false.
    const bool ended = RunUntil([&] { return PromptResults().count(prompt) > 0; }, kPromptBoundMs);
    const int result = ended ? PromptResults()[prompt] : 0;
    // Erasing the entry stops a later dialog that gets the same handle from looking ended at once.
    PromptResults().erase(prompt);
    DestroyWindow(prompt);
    promptEnds.push_back(!ended ? "never ended" : result == IDOK ? "ok" : "cancel");
    return result == IDOK;
}

int CFakeSite::Count(const std::string& call) const {
    // Names must match exactly: Exec entries carry their command number, such as "Exec 40".
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
