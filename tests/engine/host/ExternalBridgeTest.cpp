// window.external: the host's object, asked for once per document, called by name.
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/ExternalBridge.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/hosting/ShellUIHelper.h"
#include "tests/engine/fixture/BrowserFixture.h"
#include "tests/engine/fixture/FakeExternal.h"

namespace {

// Fixture whose tests load pages from the fixture's server; a test gives the page a host object
// only by setting site->external itself.
class ExternalTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // Attach takes the new object's only reference, so the CComPtr releases it when the
        // fixture goes.
        external.Attach(new CFakeExternal);
        // /next lets a test move to a second document after /page, or load a different document
        // where a fresh one is needed.
        server.Handle("/page", {200, "text/html", "<title>Page</title>page", {}});
        server.Handle("/next", {200, "text/html", "<title>Next</title>next", {}});
    }

    CComPtr<CFakeExternal> external;
};

// The value of expression as "type:text", or what it threw.
std::string Try(const std::string& expression) {
    // Wraps an expression so that it evaluates to its type and text, e.g. "number:-42" for a
    // result of -42, or to "threw:" and the message; one string comparison then checks both what
    // the page got and any failure. The arrow function runs at once, so Evaluate receives its
    // return value.
    return "(() => { try { const r = " + expression +
           "; return typeof r + ':' + String(r); } catch (e) { return 'threw:' + e.message; } "
           "})()";
}

// Fake member that answers a fixed value: for VT_BOOL any nonzero value becomes VARIANT_TRUE, and
// every other type gets the value in lVal, which VT_EMPTY and VT_ERROR answers carry along without
// it mattering.
CFakeExternal::Member Returns(VARTYPE vt, LONG value) {
    return [vt, value](VARIANT* result, EXCEPINFO*) {
        result->vt = vt;
        if (vt == VT_BOOL) {
            result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            result->lVal = value;
        }
        return S_OK;
    };
}

CFakeExternal::Member ReturnsText(std::u16string text) {
    // The text is captured by value, so the member owns it after Returns has gone;
    // SysAllocStringLen takes the length explicitly, so quotes, backslashes and newlines pass
    // through unchanged.
    return [text](VARIANT* result, EXCEPINFO*) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    };
}

TEST_F(ExternalTest, CallsReachTheHostObjectWithConvertedArgumentsAndGiveBackItsResult) {
    external->Add(u"Describe", ReturnsText(u"caf\u00E9 \u2713"));
    site->external = external.Get();
    ASSERT_TRUE(Load(server.Url("/page")));

    // The expected arguments: 3 and -7 arrive as I4, while 2.5 and 3000000000, which does not fit
    // a LONG, arrive as R8; true and false become VARIANT_BOOL -1 and 0, null and undefined become
    // EMPTY, and the result's é and ✓ come back as UTF-8 bytes.
    EXPECT_EQ(Evaluate(Try("window.external.Describe('abc', 3, -7, 2.5, 3000000000, true, false, "
                           "null, undefined, '')")),
              "string:caf\xC3\xA9 \xE2\x9C\x93");
    ASSERT_EQ(external->calls.size(), 1u);
    EXPECT_EQ(external->calls[0].name, u"Describe");
    EXPECT_EQ(external->calls[0].flags, DISPATCH_METHOD);
    EXPECT_EQ(external->calls[0].args,
              (std::vector<std::string>{"BSTR:abc", "I4:3", "I4:-7", "R8:2.5", "R8:3e+09",
                                        "BOOL:-1", "BOOL:0", "EMPTY", "EMPTY", "BSTR:"}));

    // What the page may have replaced since it started does not matter.
    EXPECT_EQ(Evaluate("JSON.parse = JSON.stringify = window.prompt = Reflect.apply = () => { "
                       "throw new Error('page'); }; " +
                       Try("window.external.Describe()")),
              "string:caf\xC3\xA9 \xE2\x9C\x93");
}

TEST_F(ExternalTest, ResultsKeepTheirTypeInThePage) {
    external->Add(u"Number", Returns(VT_I4, -42));
    external->Add(u"Yes", Returns(VT_BOOL, 1));
    external->Add(u"No", Returns(VT_BOOL, 0));
    external->Add(u"Nothing", Returns(VT_EMPTY, 0));
    external->Add(u"Quoted", ReturnsText(u"say \"hi\"\\\n"));
    site->external = external.Get();
    ASSERT_TRUE(Load(server.Url("/page")));
    const std::pair<const char*, const char*> cases[] = {
        {"window.external.Number()", "number:-42"},
        {"window.external.Yes()", "boolean:true"},
        {"window.external.No()", "boolean:false"},
        {"window.external.Nothing()", "undefined:undefined"},
        {"window.external.Quoted()", "string:say \"hi\"\\\n"},
    };
    // Streaming the call into the failure message names the case that failed.
    for (const auto& [call, expected] : cases) EXPECT_EQ(Evaluate(Try(call)), expected) << call;
}

TEST_F(ExternalTest, HostIsAskedForItsObjectOncePerDocumentWhenAPageFirstUsesIt) {
    external->Add(u"Number", Returns(VT_I4, 1));
    site->external = external.Get();
    // A srcdoc iframe gives the document a frame, so the test can check that both share one
    // object.
    server.Handle("/framed", {200, "text/html", "<title>Framed</title><iframe srcdoc=x>", {}});
    ASSERT_TRUE(Load(server.Url("/framed")));
    // window.external exists before the host is asked; the host is only asked once a member is
    // called.
    EXPECT_EQ(Evaluate("typeof window.external"), "object");
    EXPECT_EQ(site->Count("GetExternal"), 0);

    // Frames of the document share its object.
    EXPECT_EQ(Evaluate(Try("window.external.Number() + frames[0].external.Number()")), "number:2");
    EXPECT_EQ(site->Count("GetExternal"), 1);

    ASSERT_TRUE(Load(server.Url("/next")));
    // Loading a new document asks nothing until its page calls a member.
    EXPECT_EQ(site->Count("GetExternal"), 1);
    EXPECT_EQ(Evaluate(Try("window.external.Number()")), "number:1");
    EXPECT_EQ(site->Count("GetExternal"), 2);
}

TEST_F(ExternalTest, FailuresAreThrownInThePage) {
    external->Add(u"NotImplemented", [](VARIANT*, EXCEPINFO*) { return E_NOTIMPL; });
    external->Add(u"Raises", [](VARIANT*, EXCEPINFO* exception) {
        exception->bstrDescription = SysAllocString(u"It broke");
        return DISP_E_EXCEPTION;
    });
    // A VT_ERROR result has no value a page can hold, so the call throws.
    external->Add(u"Odd", Returns(VT_ERROR, 0));
    site->external = external.Get();
    ASSERT_TRUE(Load(server.Url("/page")));
    const std::pair<std::string, std::string> cases[] = {
        {"window.external.Missing()", "threw:window.external.Missing does not exist"},
        {"window.external.NotImplemented()",
         "threw:window.external.NotImplemented failed with error 0x80004001"},
        {"window.external.Raises()", "threw:It broke"},
        {"window.external.Odd()", "threw:window.external.Odd answered a value a page cannot hold"},
        {"window.external.Raises({})",
         "threw:window.external.Raises: only strings, numbers, booleans and null can be passed"},
        {"window.external.Raises([1])",
         "threw:window.external.Raises: only strings, numbers, booleans and null can be passed"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(Evaluate(Try(call)), expected) << call;
    // Only Missing and the two calls with an object or array argument leave no entry in calls; the
    // three members that exist and take allowed arguments are called.
    EXPECT_EQ(external->calls.size(), 3u);
}

// The shell's own object refuses its members with a message, which is what the page catches.
TEST_F(ExternalTest, ShellUIHelperRefusalsReachThePageWithTheirMessage) {
    RegisterShellClasses();
    // CoCreateInstance writes straight into site->external, so the site hands the page the shell's
    // object.
    ASSERT_EQ(CoCreateInstance(CLSID_ShellUIHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&site->external)),
              S_OK);
    ASSERT_TRUE(Load(server.Url("/page")));
    const std::pair<std::string, std::string> cases[] = {
        {"window.external.AddFavorite('http://example.com/', 'Example')",
         "threw:AddFavorite is not available in this browser"},
        {"window.external.isSubscribed('http://example.com/')",
         "threw:IsSubscribed is not available in this browser"},
        {"window.external.NoSuchMember()", "threw:window.external.NoSuchMember does not exist"},
    };
    for (const auto& [call, expected] : cases) EXPECT_EQ(Evaluate(Try(call)), expected) << call;
}

// Counts the prompts that carry a window.external call, whoever answers them.
gboolean CountExternalPrompt(GSignalInvocationHint*, guint, const GValue* values, gpointer count) {
    // values[0] is the web view emitting the signal and values[1] its first argument, the dialog.
    // Returning TRUE keeps the hook installed for later emissions.
    auto* dialog = static_cast<WebKitScriptDialog*>(g_value_get_boxed(&values[1]));
    if (g_strcmp0(webkit_script_dialog_get_message(dialog), kExternalPrompt) == 0) {
        ++*static_cast<int*>(count);
    }
    return TRUE;
}

// A call is measured as the request it makes, in UTF-16 units, and by its count of arguments:
// one at a bound goes through, one more throws in the page before it is sent.
TEST_F(ExternalTest, OversizedCallsThrowInThePageWithoutBeingSent) {
    external->Add(u"Echo", Returns(VT_I4, 1));
    site->external = external.Get();
    ASSERT_TRUE(Load(server.Url("/page")));
    // An emission hook sees every script-dialog emission, whichever handler answers it, so it
    // counts the prompts the bridge makes.
    const guint signal = g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW);
    int prompts = 0;
    const gulong hook =
        g_signal_add_emission_hook(signal, 0, CountExternalPrompt, &prompts, nullptr);
    // spare is how many characters the single string argument may have for the request to reach
    // exactly kMaxExternalCall, found from the request with an empty argument. Because length is
    // counted in UTF-16 units, 'é' repeated spare times is at the bound too.
    Evaluate("const spare = " + std::to_string(kMaxExternalCall) +
             " - JSON.stringify({name: 'Echo', args: ['']}).length, most = " +
             std::to_string(kMaxExternalArguments) + "; 'set'");
    const std::string tooLarge = std::string("threw:") + kExternalCallTooLarge;
    const std::pair<std::string, std::string> cases[] = {
        {"window.external.Echo('x'.repeat(spare))", "number:1"},
        {"window.external.Echo('\\u00E9'.repeat(spare))", "number:1"},
        {"Reflect.apply(window.external.Echo, null, Array(most).fill(0))", "number:1"},
        {"window.external.Echo('x'.repeat(spare + 1))", tooLarge},
        {"window.external.Echo('x'.repeat(spare / 2), 'x'.repeat(spare / 2 + 1))", tooLarge},
        {"window.external.Echo(Array(spare).fill(0))", tooLarge},
        {"Reflect.apply(window.external.Echo, null, Array(most + 1).fill(0))", tooLarge},
        // About the most arguments the script engine lets a page pass at all.
        {"Reflect.apply(window.external.Echo, null, Array(500000).fill(0))", tooLarge},
        {"window.external.Echo('still answering')", "number:1"},
    };
    for (const auto& [call, expected] : cases) {
        const int before = prompts;
        EXPECT_EQ(Evaluate(Try(call)), expected) << call;
        // An oversized call must throw without emitting a prompt; every other call emits exactly
        // one.
        EXPECT_EQ(prompts - before, expected == tooLarge ? 0 : 1) << call;
    }
    g_signal_remove_emission_hook(signal, hook);
    // The three calls at the bound and the final 'still answering' call are the four that reach
    // the host.
    EXPECT_EQ(external->calls.size(), 4u);
}

// The marker is no secret: a page that fakes the engine's prompt reaches the same object, and
// what it sends is answered, never trusted.
TEST_F(ExternalTest, ForgedCallsReachOnlyTheSameObject) {
    external->Add(u"Number", Returns(VT_I4, 7));
    site->external = external.Get();
    ASSERT_TRUE(Load(server.Url("/page")));
    // A page calling prompt with the marker forges the engine's request, and its answer is the
    // JSON text the bridge returns.
    const std::string prompt = std::string("prompt('") + kExternalPrompt + "', ";
    const std::string tooLarge = std::string(R"({"error":")") + kExternalCallTooLarge + "\"}";
    const std::pair<std::string, std::string> cases[] = {
        {prompt + "'{\"name\":\"Number\",\"args\":[]}')", R"({"value":7})"},
        {prompt + "'{bad json')", R"({"error":"malformed window.external call"})"},
        {prompt + "'[1, 2]')", R"({"error":"malformed window.external call"})"},
        {prompt + "'{\"name\":3,\"args\":[]}')", R"({"error":"malformed window.external call"})"},
        {prompt + "'{\"name\":\"Number\",\"args\":{\"length\":99}}')",
         R"({"error":"malformed window.external call"})"},
        {prompt + "'')", R"({"error":"malformed window.external call"})"},
        {prompt + "'{\"name\":\"Number\",\"args\":[' + Array(4000000).fill(0) + ']}')", tooLarge},
        {prompt + "'{\"name\":\"Number\",\"args\":[' + Array(" +
             std::to_string(kMaxExternalArguments + 1) + ").fill(0) + ']}')",
         tooLarge},
    };
    // Evaluate is used without Try, since prompt itself returns the JSON answer as a string.
    for (const auto& [call, expected] : cases) EXPECT_EQ(Evaluate(call), expected) << call;
}

// A request far over the bound is refused having read no more of it than the bound allows: here
// its text runs on into memory that cannot be read, which any reading to its end would hit.
TEST(ExternalBridgeTest, OversizedRequestIsRefusedBeforeItIsReadToItsEnd) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Whole pages covering more than three times the bound, e.g. with a 4096-byte page and a bound
    // of 10000, (7 + 2) × 4096 = 36864 bytes, followed by one more page.
    const std::size_t readable = (3 * kMaxExternalCall / page + 2) * page;
    void* memory =
        mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* text = static_cast<char*>(memory);
    const std::string start = R"({"name":"Number","args":[")";
    // The text has no terminator: the 'x' run ends at the protected page, so any read to its end
    // faults.
    std::fill(text, text + readable, 'x');
    std::copy(start.begin(), start.end(), text);
    ASSERT_EQ(mprotect(text + readable, page, PROT_NONE), 0);

    CExternalBridge bridge;
    // A default CHostSite is enough, since the request must be refused on its size alone.
    EXPECT_EQ(bridge.Call(text, CHostSite()),
              std::string(R"({"error":")") + kExternalCallTooLarge + "\"}");
    munmap(memory, readable + page);
}

TEST_F(ExternalTest, IsAFrozenObjectThatPagesCannotReplace) {
    ASSERT_TRUE(Load(server.Url("/page")));
    EXPECT_EQ(Evaluate("Object.isFrozen(window.external) && "
                       "!Object.getOwnPropertyDescriptor(window, 'external').configurable"),
              "true");
    // Whatever member name is read, the result is still a function, and Extra is not added to the
    // frozen object; the assignment and the delete change nothing.
    EXPECT_EQ(Evaluate("window.external = 1; window.external.Extra = 2; delete window.external; "
                       "typeof window.external + ' ' + typeof window.external.Extra"),
              "object function");
}

struct MissingHostCase {
    const char* name;
    bool siteGiven;
    bool answersHandler;
};

TEST_F(ExternalTest, WithoutTheHostsObjectCallsThrow) {
    for (const MissingHostCase& c :
         {MissingHostCase{"GetExternal fails", true, true},
          MissingHostCase{"no UI handler", true, false}, MissingHostCase{"no site", false, true}}) {
        SCOPED_TRACE(c.name);
        // The fake site keeps this setting into the next case; the third case removes the site
        // altogether.
        site->answersHandler = c.answersHandler;
        if (!c.siteGiven) {
            ASSERT_EQ(control->SetClientSite(nullptr), S_OK);
        }
        // site->external is never set in this test, so with a site and a UI handler GetExternal
        // has nothing to give. Each case loads a document of its own, so the host is asked again.
        ASSERT_TRUE(Load(server.Url(c.siteGiven && c.answersHandler ? "/page" : "/next")));
        EXPECT_EQ(Evaluate("typeof window.external"), "object");
        EXPECT_EQ(Evaluate(Try("window.external.AddFavorite('x')")),
                  "threw:window.external is not available");
    }
}

gboolean AnswerPagePrompt(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    // Returning TRUE answers the page's prompt here, so no other handler runs.
    webkit_script_dialog_prompt_set_text(dialog, "answered by the user");
    return TRUE;
}

TEST_F(ExternalTest, OtherPromptsStayThePagesOwn) {
    ASSERT_TRUE(Load(server.Url("/page")));
    const gulong handler =
        g_signal_connect(View(), "script-dialog", G_CALLBACK(AnswerPagePrompt), nullptr);
    EXPECT_EQ(Evaluate("prompt('Your name?', 'x')"), "answered by the user");
    g_signal_handler_disconnect(View(), handler);
    // A prompt without the marker stays the page's own and never asks the host for its object.
    EXPECT_EQ(site->Count("GetExternal"), 0);
}

}  // namespace
