// The control's view: its set-up, the WebKit signals it listens to, and the events it
// raises from them.
#include <string>
#include <utility>

#include "engine/control/EngineScripts.h"
#include "engine/control/EventArguments.h"
#include "engine/control/FrameDispatch.h"
#include "engine/control/WebBrowser.h"
#include "engine/cookies/CookieStore.h"
#include "engine/document/HtmlDocument.h"
#include "engine/document/PageClicks.h"
#include "engine/download/DownloadQueue.h"
#include "engine/host/AuthenticationQueue.h"
#include "engine/pages/ErrorPage.h"
#include "engine/pages/RefusedLoad.h"
#include "engine/pages/ResourceScheme.h"
#include "engine/permissions/DesktopNotifications.h"
#include "engine/process/WebProcessSandbox.h"
#include "engine/spelling/SpellChecking.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"

namespace {

constexpr char kScriptMessageSignal[] = "script-message-received::";

std::u16string FromUtf8(const char* text) {
    return Utf8ToWide(text ? text : "");
}

// Messages come from the engine's own scripts, but what they carry is the page's doing.
std::string StringProperty(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return {};
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    if (!jsc_value_is_string(value.get())) return {};
    g_autofree char* text = jsc_value_to_string(value.get());
    return text;
}

gint32 NumberProperty(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return 0;
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    return jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0;
}

// What failed, then where.
std::string ScriptErrorDetails(JSCValue* message) {
    const std::string source = StringProperty(message, "source");
    std::string details = StringProperty(message, "message") + "\n";
    if (source.empty()) return details + "Where: unknown";
    details += "Where: " + source;
    if (const gint32 line = NumberProperty(message, "line"); line > 0) {
        details += ", line " + std::to_string(line) + ", column " +
                   std::to_string(NumberProperty(message, "column"));
    }
    return details;
}

}  // namespace

// --- The view

GObjectPtr<WebKitWebView> CWebBrowser::NewView() {
    EnableWebProcessSandbox();
    RegisterResourceScheme();
    CheckSpellingInPersonsLanguages();
    CDownloadQueue::Register();
    // A window a page opens shares its opener's web process, so that each can script the
    // other. WebKit runs its pages with the opener's user content, whatever the view is given:
    // the opener's engine scripts serve them, and their messages reach the opener's control.
    WebKitWebView* related = s_openerView;
    GObjectPtr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref_sink(
        related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr)
                : webkit_web_view_new())));
    if (related) s_relatedControl = this;
    KeepCookiesOnDisk(GTK_WIDGET(view.get()));
    WebKitSettings* settings = webkit_web_view_get_settings(view.get());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Every new-window request is granted, including those a page makes while loading.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    g_signal_connect(view.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view.get(), "notify::title", G_CALLBACK(OnTitleChanged), this);
    g_signal_connect(view.get(), "destroy", G_CALLBACK(OnViewDestroyed), this);
    g_signal_connect(view.get(), "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view.get(), "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(view.get(), "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view.get(), "authenticate", G_CALLBACK(OnAuthenticate), this);
    g_signal_connect(view.get(), "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view.get(), "close", G_CALLBACK(OnClose), this);
    m_watch.Attach(view.get());
    m_errorPage.Attach(view.get());
    CRefusedLoad::Watch(view.get());
    m_permissions.Attach(view.get());
    CDesktopNotifications::Attach(view.get());
    m_fullScreen.Attach(view.get());
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view.get());
    AddEngineScripts(content);
    AddClickScript(content);
    m_content.Join(view.get(), related, this, HearMessages);
    return view;
}

void CWebBrowser::HearMessages(WebKitUserContentManager* content, gpointer self) {
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kFrameChannel).c_str(),
                     G_CALLBACK(OnFrameMessage), self);
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kScriptErrorChannel).c_str(),
                     G_CALLBACK(OnScriptErrorMessage), self);
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kClickChannel).c_str(),
                     G_CALLBACK(OnClickMessage), self);
}

void CWebBrowser::DropView() {
    const GObjectPtr<WebKitWebView> view = std::move(m_view);
    const HWND window = std::exchange(m_window, nullptr);
    if (m_document) m_document->Retire();
    m_document.Release();
    m_readyState = READYSTATE_UNINITIALIZED;
    m_completion.Reset();
    m_watch.Detach();
    m_errorPage.Detach();
    m_permissions.Detach();
    m_fullScreen.Detach();
    m_keys.Detach();
    m_findBar.Detach();
    m_printer.Detach();
    m_zoom.Detach();
    if (!view) return;
    CAuthenticationQueue::Instance().Forget(view.get());
    g_signal_handlers_disconnect_by_data(view.get(), this);
    m_content.Leave();
    GtkWidget* widget = GTK_WIDGET(view.get());
    // The window layer destroys the widget with its window; when the window went first, the
    // widget is already being destroyed and this does nothing more.
    if (GetWindowWidget(window) == widget) {
        DestroyWindow(window);
    } else {
        gtk_widget_destroy(widget);
    }
}

// Only the response tells a top-level document from a frame's; the request has gone out by
// then, so a cancel keeps the old page rather than the server unasked. A response WebKit cannot
// show becomes a download, not a navigation.
gboolean CWebBrowser::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        !webkit_response_policy_decision_is_mime_type_supported(response)) {
        return FALSE;
    }
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const bool cancel = browser->AnnounceNavigation(uri);
    // A control closed by the sink has nothing left to navigate.
    if (!cancel && browser->m_view) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void CWebBrowser::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            browser->m_completion.Started();
            browser->m_watch.LoadStarted();
            browser->m_navigationAnnounced = false;
            browser->m_readyState = READYSTATE_LOADING;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            // Loads that ask no response policy (about:blank, pages from the back-forward cache,
            // error pages) are announced as they commit, too late for a cancel to keep the old
            // page.
            if (!browser->m_navigationAnnounced) {
                browser->AnnounceNavigation(webkit_web_view_get_uri(view));
            }
            if (!browser->m_view) break;
            browser->m_completion.Committed(webkit_web_view_get_uri(view));
            browser->m_readyState = READYSTATE_INTERACTIVE;
            browser->m_external.Reset();
            browser->StartDocument();
            browser->FireWithUrl(DISPID_NAVIGATECOMPLETE2, webkit_web_view_get_uri(view), browser);
            break;
        case WEBKIT_LOAD_FINISHED:
            browser->m_readyState = READYSTATE_COMPLETE;
            browser->m_completion.Finished();
            break;
    }
}

void CWebBrowser::OnTitleChanged(GObject* view, GParamSpec*, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    if (browser->m_document) browser->m_document->SetTitle(FromUtf8(title));
    browser->FireTitleChange(title);
    browser->m_completion.TitleChanged(title);
}

void CWebBrowser::OnViewDestroyed(GtkWidget*, gpointer self) {
    static_cast<CWebBrowser*>(self)->DropView();
}

gboolean CWebBrowser::OnContextMenu(WebKitWebView* view, WebKitContextMenu*, GdkEvent* event,
                                    WebKitHitTestResult*, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    gdouble x = 0;
    gdouble y = 0;
    // A menu asked for from the keyboard has no pointer position: the view's corner stands in.
    if (!event || !gdk_event_get_root_coords(event, &x, &y)) {
        gint left = 0;
        gint top = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &left, &top);
        x = left;
        y = top;
    }
    return browser->m_site.ShowContextMenu({static_cast<LONG>(x), static_cast<LONG>(y)});
}

gboolean CWebBrowser::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    if (event->time == browser->m_offeredKeyTime &&
        event->hardware_keycode == browser->m_offeredKeyCode) {
        return FALSE;
    }
    browser->m_offeredKeyTime = event->time;
    browser->m_offeredKeyCode = event->hardware_keycode;
    const CallbackScope scope(browser);
    // A key without a virtual-key code (plus, minus) is none of the host's, but may be the
    // control's own.
    if (const WPARAM key = VirtualKeyFromGdk(event->keyval)) {
        const MSG msg{browser->m_window, WM_KEYDOWN, key, 0, event->time, {0, 0}};
        if (browser->m_site.TranslateAccelerator(msg)) return TRUE;
    }
    return browser->m_keys.BeforePage(event);
}

// window.external calls arrive as a prompt carrying the engine's marker; any other prompt is
// the page's own and WebKit shows it.
gboolean CWebBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT ||
        g_strcmp0(webkit_script_dialog_get_message(dialog), kExternalPrompt) != 0) {
        return FALSE;
    }
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* request = webkit_script_dialog_prompt_get_default_text(dialog);
    const std::string answer = browser->m_external.Call(request ? request : "", browser->m_site);
    webkit_script_dialog_prompt_set_text(dialog, answer.c_str());
    return TRUE;
}

gboolean CWebBrowser::OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                     gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    CAuthenticationQueue::Instance().Add(request, view, [browser] {
        const CallbackScope scope(browser);
        return browser->m_site.Authenticate();
    });
    return TRUE;
}

void CWebBrowser::OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                 gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    const std::string event = StringProperty(value, "event");
    if (event == "navigate") {
        browser->FireFrameEvent(DISPID_NAVIGATECOMPLETE2, StringProperty(value, "url"));
    } else if (event == "complete") {
        browser->FireFrameEvent(DISPID_DOCUMENTCOMPLETE, StringProperty(value, "url"));
    }
}

void CWebBrowser::OnScriptErrorMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                       gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    browser->ReportScriptError(ScriptErrorDetails(webkit_javascript_result_get_js_value(message)));
}

// The page's scripts cannot post here, and only the program's own pages report; the check of
// the address keeps a page that replaced one of them out all the same. An error page's buttons
// name their page, which may be in a pop-up whose clicks come to its opener.
void CWebBrowser::OnClickMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                 gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const auto attributes = ClickedAttributes(webkit_javascript_result_get_js_value(message));
    if (CErrorPage::TakeClick(attributes)) return;
    if (!browser->m_document || !browser->m_view ||
        !ReportsClicks(webkit_web_view_get_uri(browser->m_view.get()))) {
        return;
    }
    const CComPtr<CHtmlDocument> document = browser->m_document;
    document->FireClick(attributes);
}

bool CWebBrowser::AnnounceNavigation(const char* uri) {
    m_navigationAnnounced = true;
    if (FireBeforeNavigate2(uri)) return true;
    const DWORD flags = m_site.HostFlags();
    if (m_view) {
        ShowScrollBars(webkit_web_view_get_user_content_manager(m_view.get()),
                       !(flags & DOCHOSTUIFLAG_SCROLL_NO));
    }
    return false;
}

// The host's answer keeps pages quiet; without one the user hears of the failure.
void CWebBrowser::ReportScriptError(const std::string& details) {
    if (m_site.ShowScriptError(Utf8ToWide(details))) return;
    if (m_view) m_errorBox.Show(GTK_WIDGET(m_view.get()), details);
}

void CWebBrowser::StartDocument() {
    if (m_document) m_document->Retire();
    m_document.Attach(
        new CHtmlDocument(m_view.get(), FromUtf8(webkit_web_view_get_title(m_view.get()))));
}

// --- Events

void CWebBrowser::Fire(DISPID id, std::span<VARIANT> args) {
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    m_events.Fire(id, &params);
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel); true when a
// sink cancelled.
bool CWebBrowser::FireBeforeNavigate2(const char* uri) {
    VARIANT url = StringVariant(uri);
    VARIANT flags = MakeVariant(VT_I4);
    VARIANT targetFrameName = MakeVariant(VT_EMPTY);
    VARIANT postData = MakeVariant(VT_EMPTY);
    VARIANT headers = MakeVariant(VT_EMPTY);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[] = {BoolRefVariant(&cancel),      RefVariant(&headers), RefVariant(&postData),
                      RefVariant(&targetFrameName), RefVariant(&flags),   RefVariant(&url),
                      DispatchVariant(this)};
    Fire(DISPID_BEFORENAVIGATE2, args);
    // Sinks may have put something of their own behind the references.
    for (VARIANT* owned : {&url, &flags, &targetFrameName, &postData, &headers}) {
        VariantClear(owned);
    }
    return cancel != VARIANT_FALSE;
}

// NavigateComplete2 and DocumentComplete: (pDisp, URL).
void CWebBrowser::FireWithUrl(DISPID id, const char* uri, IDispatch* target) {
    VARIANT url = StringVariant(uri);
    VARIANT args[] = {RefVariant(&url), DispatchVariant(target)};
    Fire(id, args);
    VariantClear(&url);
}

void CWebBrowser::FireFrameEvent(DISPID id, const std::string& uri) {
    CComPtr<IDispatch> frame;
    frame.Attach(new CFrameDispatch);
    FireWithUrl(id, uri.c_str(), frame);
}

// TitleChange(Text).
void CWebBrowser::FireTitleChange(const char* title) {
    VARIANT args[] = {StringVariant(title)};
    Fire(DISPID_TITLECHANGE, args);
    VariantClear(&args[0]);
}
