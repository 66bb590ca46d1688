/*
 * Declares the program's resources as compile-time data and hands them out as one table. The table
 * holds the dialog templates, the main menu, one string, an icon group over embedded PNG files,
 * the embedded HTML pages, the manifest and a version block. ProgramResources builds the table
 * from function-local statics on its first call. Every pointer in it, including the version bytes
 * made at that point, therefore stays valid for the rest of the run. The fixed version numbers and
 * the version strings are both taken from kProgramVersion, so they cannot disagree.
 */
#include "res/ProgramResources.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/win/resources/DialogTemplate.h"
#include "platform/win/resources/IconGroup.h"
#include "platform/win/resources/MenuTemplate.h"
#include "platform/win/resources/VersionBlockWriter.h"
#include "platform/win/resources/VersionInfo.h"
#include "platform/win/window/Messages.h"
#include "res/ProgramVersion.h"
#include "res/ResourceIds.h"

// Files compiled in by embed_files (CMakeLists.txt): their bytes, then their size.
#define EMBEDDED_FILE(name)           \
    extern const std::uint8_t name[]; \
    extern const std::size_t name##_size;
// Each name must match a symbol the build defines; a misspelt name compiles here but fails at link
// time.
EMBEDDED_FILE(res_veltrisk_16_png)
EMBEDDED_FILE(res_veltrisk_24_png)
EMBEDDED_FILE(res_veltrisk_32_png)
EMBEDDED_FILE(res_veltrisk_48_png)
EMBEDDED_FILE(res_veltrisk_256_png)
EMBEDDED_FILE(res_blank_htm)
EMBEDDED_FILE(res_home_htm)
EMBEDDED_FILE(res_bookmarks_htm)
EMBEDDED_FILE(res_app_manifest)
#undef EMBEDDED_FILE

namespace {

// The character set byte written into every dialog template below.
constexpr BYTE DEFAULT_CHARSET = 1;

// The fields are the style, extended style, position and size in dialog units, menu id, caption,
// font size, weight, italic flag, character set, face name, then the control array and its count.
// The main window has no controls of its own. WS_EX_APPWINDOW gives it the taskbar entry that the
// pop-up template lacks.
constexpr DialogTemplate kMainDialog{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
        DS_SETFONT | DS_FIXEDSYS,
    WS_EX_APPWINDOW,
    50,
    50,
    840,
    480,
    IDR_MAIN_MENU,
    u"Veltrisk",
    8,
    0,
    FALSE,
    DEFAULT_CHARSET,
    u"MS Shell Dlg",
    nullptr,
    0,
};

// Owned by its opener, so no taskbar entry of its own; hidden until its page is shown.
constexpr DialogTemplate kPopupDialog{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
        DS_SETFONT | DS_FIXEDSYS,
    0,
    50,
    50,
    840,
    480,
    0,
    u"Veltrisk",
    8,
    0,
    FALSE,
    DEFAULT_CHARSET,
    u"MS Shell Dlg",
    nullptr,
    0,
};

// Each control is its id, class, text, style, extended style, then x, y, width and height in
// dialog units. IDC_STATIC (-1) marks the one text the code never addresses by id.
constexpr DialogControl kLoginControls[] = {
    {IDOK, ControlClass::Button, u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
     42, 83, 50, 14},
    {IDCANCEL, ControlClass::Button, u"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
     0, 114, 83, 50, 14},
    {IDC_USERNAME_LABEL, ControlClass::Static, u"Username : ",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 18, 29, 40, 8},
    {IDC_PASSWORD_LABEL, ControlClass::Static, u"Password : ",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 18, 53, 38, 13},
    {IDC_USERNAME, ControlClass::Edit, u"",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 66, 29, 126, 14},
    // Masked: a password shown in clear is readable by anyone who sees the screen.
    {IDC_PASSWORD, ControlClass::Edit, u"",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_PASSWORD, 0, 66,
     53, 127, 14},
    {IDC_STATIC, ControlClass::Static, u"Please enter the login details for this website",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 12, 6, 193, 8},
};

// At 225 by 104 units it holds the lowest controls, the buttons at y 83 plus height 14, which end
// at 97. The count comes from std::size, so adding a control cannot leave it stale.
constexpr DialogTemplate kLoginDialog{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    0,
    0,
    0,
    225,
    104,
    0,
    u"Basic Authentication",
    8,
    400,
    FALSE,
    DEFAULT_CHARSET,
    u"MS Shell Dlg",
    kLoginControls,
    std::size(kLoginControls),
};

// Laid out like the credentials dialog: the two buttons sit at the same places, with the labels
// and fields on the same rows.
constexpr DialogControl kBookmarkControls[] = {
    {IDOK, ControlClass::Button, u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0,
     42, 83, 50, 14},
    {IDCANCEL, ControlClass::Button, u"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 114, 83, 50,
     14},
    {IDC_BOOKMARK_NAME_LABEL, ControlClass::Static, u"Bookmark name : ",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 18, 29, 58, 8},
    {IDC_BOOKMARK_URL_LABEL, ControlClass::Static, u"Bookmark url : ",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 18, 53, 61, 13},
    {IDC_BOOKMARK_NAME, ControlClass::Edit, u"",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 75, 29, 117, 14},
    {IDC_BOOKMARK_URL, ControlClass::Edit, u"",
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 75, 53, 118, 14},
};

// The caption is always replaced by the one the caller gives.
constexpr DialogTemplate kBookmarkDialog{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    0,
    0,
    0,
    225,
    104,
    0,
    u"X Bookmark",
    8,
    400,
    FALSE,
    DEFAULT_CHARSET,
    u"MS Shell Dlg",
    kBookmarkControls,
    std::size(kBookmarkControls),
};

// Each item sends its id as a WM_COMMAND when chosen.
constexpr MenuItem kFileItems[] = {
    {u"Internet options", ID_FILE_INTERNET_OPTIONS},
    {u"Add to bookmarks", ID_FILE_ADD_BOOKMARK},
    {u"Bookmarks...", ID_FILE_BOOKMARKS},
    {u"Exit", ID_FILE_EXIT},
};
constexpr MenuPopup kMainMenuPopups[] = {{u"File", kFileItems, std::size(kFileItems)}};
// The menu has a single drop-down, File; IDR_MAIN_MENU in kMainDialog attaches it to the main
// window.
constexpr MenuTemplate kMainMenu{kMainMenuPopups, std::size(kMainMenuPopups)};

// The text of string IDS_ADDRESS.
constexpr char16_t kAddressText[] = u"Address:";

// String-table entries hold their text without the terminator.
template <std::size_t N>
constexpr DWORD TextBytes(const char16_t (&text)[N]) {
    // The array size counts the terminator: kAddressText has 8 characters, so N is 9 and the entry
    // holds 8 × 2 = 16 bytes.
    return (N - 1) * sizeof text[0];
}

// "1.1.2" as major 1, minor 1, build 2 and revision 0.
constexpr std::array<WORD, 4> VersionParts(std::u16string_view version) {
    std::array<WORD, 4> parts{};
    // Dots advance the part index and digits accumulate in decimal. For "12.3", part 0 becomes 1,
    // then 12, and part 1 becomes 3, giving {12, 3, 0, 0}.
    std::size_t part = 0;
    for (const char16_t c : version) {
        if (c == u'.') {
            ++part;
        } else {
            // at() throws on a fifth part. In a constant initializer such as kVersionFixedInfo,
            // that makes the build fail rather than truncate.
            parts.at(part) = static_cast<WORD>(parts.at(part) * 10 + (c - u'0'));
        }
    }
    return parts;
}

// File and product versions are both the program version; the flags mask is the standard one, and
// the file is marked as an application for 32-bit Windows.
constexpr VersionFixedInfo kVersionFixedInfo{
    VersionParts(kProgramVersion),
    VersionParts(kProgramVersion),
    VS_FFI_FILEFLAGSMASK,
    0,
    VOS_NT_WINDOWS32,
    VFT_APP,
};
// FileVersion and ProductVersion are the same string the fixed numbers are parsed from.
constexpr VersionString kVersionStrings[] = {
    {u"CompanyName", u"Corvane"},
    {u"FileVersion", kProgramVersion},
    {u"InternalName", u"Veltrisk.exe"},
    {u"LegalCopyright", u"Copyright (C) 2026 Corvane. All rights reserved."},
    {u"OriginalFilename", u"Veltrisk.exe"},
    {u"ProductName", u"Veltrisk"},
    {u"ProductVersion", kProgramVersion},
};
constexpr LANGID kVersionLanguage = 0x0409;  // English (United States)
constexpr WORD kVersionCodePage = 0x04B0;    // Unicode

std::vector<std::uint8_t> BuildVersionBlock() {
    CVersionBlockWriter writer(kVersionFixedInfo);
    // The table's key must name the same language and code page as the translation added next, or
    // a lookup through that translation finds no strings.
    writer.AddStringTable(u"040904B0", kVersionStrings);
    writer.AddTranslation(kVersionLanguage, kVersionCodePage);
    // The bytes become the RT_VERSION entry's data; ProgramResources keeps them in a static.
    return writer.Build();
}

DWORD SizeOf(std::size_t size) {
    // Narrows a byte count to the DWORD size field of a resource entry.
    return static_cast<DWORD>(size);
}

}  // namespace

const ResourceTable* ProgramResources() {
    static const std::vector<std::uint8_t> version = BuildVersionBlock();
    // One PNG image per pixel size, from 16 to 256, all in one icon group.
    static const IconImage icons[] = {
        {16, res_veltrisk_16_png, res_veltrisk_16_png_size},
        {24, res_veltrisk_24_png, res_veltrisk_24_png_size},
        {32, res_veltrisk_32_png, res_veltrisk_32_png_size},
        {48, res_veltrisk_48_png, res_veltrisk_48_png_size},
        {256, res_veltrisk_256_png, res_veltrisk_256_png_size},
    };
    static const IconGroup icon{icons, std::size(icons)};
    // Within a type, ids rise: the HTML pages go 104, 133, 142, and the dialogs 7, 102, 103, 105.
    // A new entry goes at its id's place within its type.
    static const ResourceEntry entries[] = {
        {RT_DIALOG, IDD_LOGIN_DIALOG, &kLoginDialog, sizeof kLoginDialog},
        {RT_DIALOG, IDD_MAIN_DIALOG, &kMainDialog, sizeof kMainDialog},
        {RT_DIALOG, IDD_POPUP_DIALOG, &kPopupDialog, sizeof kPopupDialog},
        {RT_DIALOG, IDD_BOOKMARK_DIALOG, &kBookmarkDialog, sizeof kBookmarkDialog},
        {RT_MENU, IDR_MAIN_MENU, &kMainMenu, sizeof kMainMenu},
        {RT_STRING, IDS_ADDRESS, kAddressText, TextBytes(kAddressText)},
        {RT_GROUP_ICON, IDR_MAINFRAME, &icon, sizeof icon},
        {RT_HTML, IDR_HTML_BLANK, res_blank_htm, SizeOf(res_blank_htm_size)},
        {RT_HTML, IDR_HTML_HOME, res_home_htm, SizeOf(res_home_htm_size)},
        {RT_HTML, IDR_HTML_BOOKMARKS, res_bookmarks_htm, SizeOf(res_bookmarks_htm_size)},
        {RT_VERSION, VS_VERSION_INFO, version.data(), SizeOf(version.size())},
        {RT_MANIFEST, IDR_APP_MANIFEST, res_app_manifest, SizeOf(res_app_manifest_size)},
    };
    static const ResourceTable table{entries, std::size(entries)};
    // Each call returns the same table.
    return &table;
}
