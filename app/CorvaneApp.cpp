/*
 * Runs the program as one modal dialog. InitInstance prepares the controls and the shell and
 * visual managers, reads the command line, picks the settings location, starts COM and loads the
 * companion control. It then shows the dialog and returns FALSE, so the framework exits when the
 * dialog closes. The settings path is built under the user's application-data folder from two
 * version-resource texts.
 */
#include "app/CorvaneApp.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/CmdLineParams.h"
#include "app/VersionString.h"
#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/app/ShellManager.h"
#include "platform/com/Apartment.h"
#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/shell/ShellFolder.h"
#include "platform/win/window/LastError.h"

namespace {

constexpr WCHAR kSettingsFile[] = u"AppSettings.ini";
constexpr WCHAR kRegistryKey[] = u"Local AppWizard-Generated Applications";
constexpr WCHAR kCompanionFile[] = u"KVRDL.ocx";
constexpr char kCompanionEntry[] = "DllLocalRegister";
// On Linux the path separator is "/", here and wherever the settings folders are joined.
constexpr WCHAR kSeparator = u'/';

// CreateDirectoryW reports ERROR_ALREADY_EXISTS for a file of that name too, which is no folder.
bool MakeFolder(const CString& path) {
    if (CreateDirectoryW(path, nullptr)) return true;
    std::error_code error;
    return GetLastError() == ERROR_ALREADY_EXISTS &&
           std::filesystem::is_directory(WideToUtf8(path.GetString()), error);
}

}  // namespace

CCorvaneApp::CCorvaneApp() {
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CCorvaneApp::InitInstance() {
    m_pMainWnd = nullptr;
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    auto* shellManager = new CShellManager;
    CMFCVisualManager::SetDefaultManager<CMFCVisualManagerWindows>();
    CCmdLineParams params;
    ParseCommandLine(params);
    SettleSettingsLocation();
    // Any result but S_OK, S_FALSE included, ends start-up here.
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != S_OK) {
        delete shellManager;
        return FALSE;
    }
    SetUpCompanionControl();
    {
        CCorvaneDlg dialog;
        // m_pMainWnd points at the dialog only while it lives and is cleared after the block, so
        // it never outlives the dialog.
        m_pMainWnd = &dialog;
        if (params.m_pszUrl) dialog.m_pszStartUrl = params.m_pszUrl;
        dialog.DoModal();
    }
    m_pMainWnd = nullptr;
    delete shellManager;
    ControlBarCleanUp();
    // FALSE skips the framework's message loop, so the process ends once the dialog has closed.
    return FALSE;
}

void CCorvaneApp::SettleSettingsLocation() {
    // The old value is released with free because its replacement below is a _wcsdup copy; it
    // stays null when a folder cannot be made.
    std::free(const_cast<LPWSTR>(m_pszProfileName));
    m_pszProfileName = nullptr;
    WCHAR base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) {
        SetRegistryKey(kRegistryKey);
        return;
    }
    CString path =
        CString(base) + CString(std::u16string(1, kSeparator)) + GetVersionString(u"CompanyName");
    if (!MakeFolder(path)) return;
    const CString internalName = GetVersionString(u"InternalName");
    // The last four characters are dropped, so a value such as "Name.exe" gives the folder "Name".
    path += CString(std::u16string(1, kSeparator)) +
            internalName.Left(internalName.GetLength() - 4) +
            CString(std::u16string(1, kSeparator));
    if (!MakeFolder(path)) return;
    path += kSettingsFile;
    m_pszProfileName = _wcsdup(path);
}

void CCorvaneApp::SetUpCompanionControl() {
    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    // A path cut to the buffer, or a folder too long for it, would name another file: the
    // control is left out.
    if (length == 0 || length >= MAX_PATH) return;
    std::u16string text(folder, length);
    // With no separator found, npos + 1 wraps to 0 and the whole text is erased, leaving only the
    // file name.
    text.erase(text.find_last_of(kSeparator) + 1);
    // std::size counts the terminating NUL, so the joined path plus its NUL must fit in MAX_PATH.
    if (text.size() + std::size(kCompanionFile) > MAX_PATH) return;
    HMODULE module = LoadLibraryW(CString(text) + kCompanionFile);
    if (!module) return;
    using RegisterProc = int (*)(int);
    // Without the entry point nothing is called, and the entry's return value is ignored.
    if (auto entry = reinterpret_cast<RegisterProc>(GetProcAddress(module, kCompanionEntry)))
        entry(0);
}

const AFX_MSGMAP* CCorvaneApp::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {
        OnCommand<&CWinApp::OnHelp>(ID_HELP),
    };
    static const AFX_MSGMAP map{&CWinApp::GetThisMessageMap, entries, std::size(entries)};
    return &map;
}
