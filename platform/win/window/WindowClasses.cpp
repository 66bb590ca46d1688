/*
 * Resolves a control class name to one of the fixed class records, and answers the three text
 * messages for controls whose text is held in a GTK widget. The caller supplies the widget's get
 * and set functions, so one routine serves every such control; every other message goes to
 * DefWindowProcW.
 */
#include <algorithm>

#include "platform/com/AsciiCase.h"
#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/controls/Controls.h"

namespace {

// The only classes FindWindowClass can return. A name not listed here yields null.
const WindowClass* const kClasses[] = {&kButtonClass,     &kEditClass,  &kStaticClass,
                                       &kComboBoxExClass, &kReBarClass, &kWidgetHostClass};

}  // namespace

// A null name and an unknown name both give null. Names match ignoring ASCII case, so u"BUTTON"
// finds the Button class.
const WindowClass* FindWindowClass(LPCWSTR name) {
    if (!name) return nullptr;
    for (const WindowClass* cls : kClasses)
        if (EqualsIgnoringAsciiCase<char16_t>(cls->name, name)) return cls;
    return nullptr;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    return init ? TRUE : FALSE;
}

// Text crosses between the window layer's UTF-16 and the widget's UTF-8 on each call. WM_SETTEXT
// treats a null lParam as empty text, and WM_GETTEXTLENGTH counts UTF-16 units after conversion.
LRESULT HandleTextMessage(Window* window, UINT message, WPARAM wParam, LPARAM lParam,
                          std::string (*get)(GtkWidget*), void (*set)(GtkWidget*, const char*)) {
    switch (message) {
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            set(window->widget, WideToUtf8(text ? text : u"").c_str());
            return TRUE;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(Utf8ToWide(get(window->widget)).size());
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            const std::u16string text = Utf8ToWide(get(window->widget));
            // One unit of the buffer is kept for the terminator. With wParam 5 and the text "hello
            // world" (11 units), n is min(11, 4) = 4, so "hell" is copied, buffer[4] is 0, and the
            // result is 4.
            const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
            std::copy_n(text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
