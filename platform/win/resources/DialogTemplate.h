// Dialog templates as typed data: the fields of an extended dialog template, in dialog units.
#pragma once

#include "platform/com/Types.h"

// These are the control kinds a template can name.
enum class ControlClass { Button, Edit, Static };

// The position and size of each control are in dialog units.
struct DialogControl {
    int id;  // -1 for none
    ControlClass cls;
    LPCWSTR text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

// controls points to controlCount entries.
struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD menu;  // 0 for none
    LPCWSTR caption;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    LPCWSTR typeface;
    const DialogControl* controls;
    std::size_t controlCount;
};

// Window styles used by templates and by the code that creates windows.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// These are the window style bits, ORed together into the style fields.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_CAPTION equals WS_BORDER | WS_DLGFRAME, that is 0x00800000 | 0x00400000 = 0x00C00000.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// These values are shared with WS_GROUP and WS_TABSTOP, as on Windows, so a bit's meaning depends
// on whether it sits on a top-level window or on a control.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// These are the dialog-level styles of DialogTemplate::style.
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_FIXEDSYS = 0x0008;
// BS_PUSHBUTTON is 0, so only BS_DEFPUSHBUTTON can be tested as a bit.
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD ES_LEFT = 0x0;
// ES_PASSWORD is the bit that CreateEdit reads to hide the typed characters.
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD SS_LEFT = 0x0;
