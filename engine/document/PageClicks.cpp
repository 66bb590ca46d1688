/*
 * Sends clicks on the program's res: pages to the engine. AddClickScript registers the channel in
 * the engine's world and adds a script at document start to each top frame. The script posts the
 * clicked element's attributes, and ClickedAttributes turns that message back into a map.
 * ReportsClicks tells from a URI whether a page is one of these.
 */
#include "engine/document/PageClicks.h"

#include <string>

#include "engine/control/EngineScripts.h"
#include "platform/com/TextConv.h"
#include "platform/win/glib/GObjectPtr.h"

namespace {

constexpr char kScheme[] = "res:";

std::string ClickScript() {
    // The script returns at once on any other scheme: "res:/start" has protocol "res:", matching
    // kScheme. The listener runs in the capture phase, before page handlers, and it ignores clicks
    // made by script.
    return std::string(R"JS((() => {
  if (location.protocol !== ')JS") +
           kScheme + R"JS(') return;
  const channel = window.webkit.messageHandlers.)JS" +
           kClickChannel + R"JS(;
  document.addEventListener('click', (e) => {
    if (!e.isTrusted || !(e.target instanceof Element)) return;
    const attributes = {};
    for (const a of e.target.attributes) attributes[a.name] = a.value;
    channel.postMessage(attributes);
  }, true);
})();)JS";
}

}  // namespace

void AddClickScript(WebKitUserContentManager* manager) {
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kClickChannel,
                                                                         kEngineWorld);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        ClickScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kEngineWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

std::map<std::u16string, std::u16string> ClickedAttributes(JSCValue* message) {
    std::map<std::u16string, std::u16string> attributes;
    if (!jsc_value_is_object(message)) return attributes;
    gchar** names = jsc_value_object_enumerate_properties(message);
    for (gchar** name = names; name && *name; ++name) {
        const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, *name));
        // Values that are not strings are skipped rather than turned into text.
        if (!jsc_value_is_string(value.get())) continue;
        g_autofree char* text = jsc_value_to_string(value.get());
        attributes.emplace(Utf8ToWide(*name), Utf8ToWide(text));
    }
    g_strfreev(names);
    return attributes;
}

bool ReportsClicks(const char* uri) {
    return uri && g_str_has_prefix(uri, kScheme);
}
