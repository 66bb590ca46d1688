// res: addresses belong to the program: web content can neither load, frame, open nor even
// detect them, while the host and the program's own pages still can.
#include <glib.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "platform/win/glib/GObjectPtr.h"
#include "platform/win/resources/Module.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

// Parses as HTML and, after a first rule that is dropped, as CSS: a style sheet it reached would
// paint #probe.
constexpr char kPage[] =
    "<title>Program page</title><p>Program page</p><style>{}#probe{color:rgb(1,2,3)}</style>";
// Reads its own resource and the web page named after the "#".
constexpr char kReader[] = R"(<title>reader</title><script>
const web = decodeURIComponent(location.hash.slice(1));
const self = location.href.replace(/\/\d+#.*$/, '/104');
Promise.all([self, web].map(u => fetch(u).then(r => r.text()).then(
                                     t => t.indexOf('Program page') >= 0 || t == 'web' ? 'read' : t,
                                     e => 'threw ' + e.name)))
  .then(r => { document.title = r.join(' '); });
</script>)";

const ResourceEntry kEntries[] = {
    {RT_HTML, 104, kPage, sizeof kPage - 1},
    {RT_HTML, 106, kReader, sizeof kReader - 1},
};
const ResourceTable kResources{kEntries, std::size(kEntries)};

// Every way a document can ask for an address, each tried on every target; the report is
// {kind: [outcome per target]}. A frame whose navigation was refused keeps its about:blank
// document, which its parent can read; anything loaded in it instead is cross-origin.
constexpr char kProbes[] = R"JS(function defineProbes() {
  const settle = (p) => p.then(v => v, e => 'threw ' + e.name);
  const events = (target, ...names) => new Promise(resolve => {
    for (const name of names) target.addEventListener(name, () => resolve(name));
  });
  const within = (p) => Promise.race([p, new Promise(r => setTimeout(() => r('no event'), 2000))]);
  const add = (tag, props) => {
    const e = Object.assign(document.createElement(tag), props);
    document.body.append(e);
    return e;
  };
  let frames = 0;
  const frameAfter = (navigate) => {
    const name = 'probe-frame-' + (++frames);
    const frame = add('iframe', {name});
    navigate(name, frame);
    return within(events(frame, 'load')).then(event => {
      let content;
      try { content = 'readable ' + frame.contentWindow.location.href; }
      catch (e) { content = 'cross-origin'; }
      return event + ', ' + content;
    });
  };
  const fetched = (u, init) => settle(fetch(u, init).then(r => r.type + ' ' + r.status));
  const kinds = {
    script: u => events(add('script', {src: u}), 'load', 'error'),
    style: u => events(add('link', {rel: 'stylesheet', href: u}), 'load', 'error'),
    image: u => events(add('img', {src: u}), 'load', 'error'),
    media: u => {
      const v = add('video', {src: u});
      return within(events(v, 'loadedmetadata', 'error'))
          .then(e => e + ' ' + (v.error ? v.error.code : 'none'));
    },
    font: u => settle(new FontFace('probe', 'url(' + u + ')').load().then(() => 'loaded')),
    fetchCors: u => fetched(u),
    fetchNoCors: u => fetched(u, {mode: 'no-cors'}),
    fetchNoReferrer: u => fetched(u, {mode: 'no-cors', referrerPolicy: 'no-referrer'}),
    xhrAsync: u => new Promise(resolve => {
      const x = new XMLHttpRequest();
      x.open('GET', u);
      x.onload = () => resolve('status ' + x.status);
      x.onerror = () => resolve('error');
      x.send();
    }),
    xhrSync: u => {
      try {
        const x = new XMLHttpRequest();
        x.open('GET', u, false);
        x.send();
        return 'status ' + x.status + ' ' + x.responseText.length;
      } catch (e) { return 'threw ' + e.name; }
    },
    iframe: u => frameAfter((name, frame) => { frame.src = u; }),
    object: u => within(events(add('object', {data: u, type: 'text/html'}), 'load', 'error')),
    link: u => frameAfter(name => add('a', {href: u, target: name}).click()),
    form: u => frameAfter(name => add('form', {action: u, target: name, method: 'get'}).submit()),
    location: u => frameAfter((name, frame) => { frame.contentWindow.location = u; }),
    open: u => frameAfter(name => { window.open(u, name); }),
  };
  window.runProbes = (where, targets) => {
    const names = Object.keys(kinds);
    Promise.all(names.map(k => Promise.all(targets.map(u => Promise.resolve(kinds[k](u))))))
      .then(outcomes => {
        const report = {};
        names.forEach((k, i) => { report[k] = outcomes[i]; });
        report.styled = [getComputedStyle(document.getElementById('probe')).color];
        top.postMessage([where, report], '*');
      });
  };
})JS";

// Runs the probes in the page itself, in an about:blank frame and in a blob: frame of its own,
// which share its origin, and puts the three reports together in probeReport.
std::string ProbePage(const std::vector<std::string>& targets) {
    std::string list;
    for (const std::string& target : targets) list += (list.empty() ? "'" : ", '") + target + "'";
    return std::string("<title>probing</title><p id=probe>probe</p><script>\n") + kProbes +
           "\nconst targets = [" + list + R"JS(];
const reports = {};
addEventListener('message', (e) => {
  reports[e.data[0]] = e.data[1];
  if (Object.keys(reports).length < 3) return;
  window.probeReport = JSON.stringify(reports);
  document.title = 'probed';
});
const run = '(' + defineProbes.toString() + ')(); runProbes(';
const blank = document.createElement('iframe');
document.body.append(blank);
blank.contentDocument.body.innerHTML = '<p id=probe>probe</p>';
const script = blank.contentDocument.createElement('script');
script.textContent = run + '"blankChild", ' + JSON.stringify(targets) + ');';
blank.contentDocument.body.append(script);
const blob = new Blob(['<p id=probe>probe</p><script>' + run + '"blobChild", ' +
                       JSON.stringify(targets) + ');</' + 'script>'], {type: 'text/html'});
document.body.append(Object.assign(document.createElement('iframe'),
                                   {src: URL.createObjectURL(blob)}));
defineProbes();
runProbes('page', targets);
</script>)JS";
}

class ResourceIsolationTest : public BrowserFixture {
protected:
    void SetUp() override {
        SetProgramResources(&kResources);
        BrowserFixture::SetUp();
    }

    static std::string ResourceUrl(const std::string& id) {
        WCHAR path[4096];
        const DWORD length = GetModuleFileNameW(nullptr, path, std::size(path));
        return "res://" + WideToUtf8({path, length}) + "/" + id;
    }

    std::string Title() {
        const char* title = webkit_web_view_get_title(View());
        return title ? title : "";
    }

    // The probes' report, once the page at url has written it.
    std::string RunProbes(const std::string& url) {
        EXPECT_TRUE(Load(url));
        const bool done = RunUntil([&] { return Title() == "probed"; }, 20000);
        EXPECT_TRUE(done) << "the probes did not finish";
        return done ? Evaluate("probeReport") : std::string();
    }

    // An existing resource, a missing one and a wrong program path, in that order.
    const std::vector<std::string> targets = {ResourceUrl("104"), ResourceUrl("99999"),
                                              "res:///no/such/program/104"};
};

// For every document and kind of request: the same outcome whatever the target, and nothing
// styled by a resource.
void ExpectIndistinguishable(const std::string& report) {
    const GObjectPtr<JSCContext> context(jsc_context_new());
    const GObjectPtr<JSCValue> all(jsc_value_new_from_json(context.get(), report.c_str()));
    ASSERT_TRUE(all && jsc_value_is_object(all.get())) << report;
    for (const char* where : {"page", "blankChild", "blobChild"}) {
        const GObjectPtr<JSCValue> byKind(jsc_value_object_get_property(all.get(), where));
        g_auto(GStrv) kinds = jsc_value_object_enumerate_properties(byKind.get());
        ASSERT_TRUE(kinds) << where << " reported nothing: " << report;
        for (char** kind = kinds; *kind; ++kind) {
            const GObjectPtr<JSCValue> outcomes(jsc_value_object_get_property(byKind.get(), *kind));
            g_autofree char* all = jsc_value_to_json(outcomes.get(), 0);
            const GObjectPtr<JSCValue> first(
                jsc_value_object_get_property_at_index(outcomes.get(), 0));
            g_autofree char* expected = jsc_value_to_string(first.get());
            if (g_str_equal(*kind, "styled")) {
                EXPECT_STREQ(expected, "rgb(0, 0, 0)") << where << ": a resource styled the page";
            }
            const GObjectPtr<JSCValue> length(
                jsc_value_object_get_property(outcomes.get(), "length"));
            for (gint32 i = 1; i < jsc_value_to_int32(length.get()); ++i) {
                const GObjectPtr<JSCValue> other(
                    jsc_value_object_get_property_at_index(outcomes.get(), i));
                g_autofree char* outcome = jsc_value_to_string(other.get());
                EXPECT_STREQ(outcome, expected) << where << ", " << *kind << ": " << all;
            }
        }
    }
}

TEST_F(ResourceIsolationTest, NoWebDocumentCanTellAResourceFromAMissingOne) {
    const std::string page = ProbePage(targets);
    server.Handle("/probe", {200, "text/html", page, {}});
    g_autofree char* base64 =
        g_base64_encode(reinterpret_cast<const guchar*>(page.data()), page.size());
    const std::string file = TestOutputDir() + "/resource-probe.html";
    ASSERT_TRUE(g_file_set_contents(file.c_str(), page.data(), page.size(), nullptr));
    g_autofree char* fileUrl = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    const std::pair<const char*, std::string> pages[] = {
        {"http", server.Url("/probe")},
        {"data", std::string("data:text/html;base64,") + base64},
        {"file", fileUrl},
    };
    for (const auto& [name, url] : pages) {
        SCOPED_TRACE(name);
        ExpectIndistinguishable(RunProbes(url));
    }
}

// The page itself, or the server it came from, tries to put a program page in its place.
TEST_F(ResourceIsolationTest, WebPagesCannotNavigateToResources) {
    const std::string target = ResourceUrl("104");
    server.Handle("/start", {200, "text/html", "<title>start</title>", {}});
    server.Handle("/to-res", {302, "text/html", "", {{"Location", target}}});
    const std::pair<const char*, std::string> ways[] = {
        {"link", "document.body.appendChild(Object.assign(document.createElement('a'), {href: '" +
                     target + "'})).click()"},
        {"location", "location = '" + target + "'"},
        {"form",
         "document.body.appendChild(Object.assign(document.createElement('form'), "
         "{action: '" +
             target + "', method: 'get'})).submit()"},
        {"window.open", "window.open('" + target + "', '_top')"},
        {"redirect", "location = '/to-res'"},
    };
    for (const auto& [name, script] : ways) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(server.Url("/start")));
        Evaluate(script + ", 'tried'");
        // Refused navigations leave no trace to wait for; a program page would be up by then.
        RunFor(700);
        EXPECT_EQ(Title(), "start");
        EXPECT_EQ(LocationUrl(), server.Url("/start"));
    }

    // Nor does the host's own load reach one through a server's redirect.
    ASSERT_EQ(Navigate(server.Url("/to-res")), S_OK);
    RunFor(700);
    EXPECT_EQ(Title(), "start");
}

TEST_F(ResourceIsolationTest, HostAndProgramPagesStillReachResources) {
    server.Handle("/web", {200, "text/plain", "web", {{"Access-Control-Allow-Origin", "*"}}});
    server.Handle("/start", {200, "text/html", "<title>start</title>", {}});

    // A program page reads itself and the web.
    const std::string reader = ResourceUrl("106") + "#" + server.Url("/web");
    ASSERT_TRUE(Load(reader));
    EXPECT_TRUE(RunUntil([&] { return Title() != "reader"; })) << Title();
    EXPECT_EQ(Title(), "read read");

    // The host opens one from a web page, and history returns to it, asking for it anew.
    WebKitWebContext* context = webkit_web_context_get_default();
    const WebKitCacheModel cacheModel = webkit_web_context_get_cache_model(context);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(View()), FALSE);
    EXPECT_TRUE(Load(server.Url("/start")));
    EXPECT_TRUE(Load(ResourceUrl("104")));
    EXPECT_EQ(DocumentTitle(), "Program page");
    EXPECT_TRUE(Load(server.Url("/start")));
    EXPECT_EQ(browser->GoBack(), S_OK);
    EXPECT_TRUE(RunUntil([&] { return Title() == "Program page"; })) << Title();
    webkit_web_context_set_cache_model(context, cacheModel);
}

}  // namespace
