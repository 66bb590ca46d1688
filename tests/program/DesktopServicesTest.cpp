// What a person expects of the desktop, through the program file with real X input: spelling in
// text fields, video in the common formats, and a word when a service the program needs is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/TempFolder.h"
#include "tests/program/ProgramFixture.h"

namespace {

// A short video of test frames with a tone, made here by GStreamer's own encoders.
struct Movie {
    const char* name;
    const char* type;
    const char* pipeline;
};

const Movie kMovies[] = {
    {"movie.mp4", "video/mp4",
     "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=15/1 ! "
     "videoconvert ! x264enc ! video/x-h264,profile=main ! mp4mux name=mux faststart=true ! "
     "filesink location=%OUT% audiotestsrc num-buffers=20 ! audioconvert ! avenc_aac ! mux."},
    {"movie.webm", "video/webm",
     "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=15/1 ! "
     "videoconvert ! vp8enc deadline=1 ! webmmux name=mux ! filesink location=%OUT% "
     "audiotestsrc num-buffers=20 ! audioconvert ! vorbisenc ! mux."},
};

std::string Made(const Movie& movie, const std::string& folder) {
    std::string pipeline = movie.pipeline;
    const std::string out = folder + "/" + movie.name;
    pipeline.replace(pipeline.find("%OUT%"), 5, out);
    if (std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()) != 0) return {};
    std::ifstream file(out, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Each video reports how its playing ended: /played/<name> or /failed/<name>/<MediaError code>.
std::string MoviePage() {
    std::string page = "<title>Movies</title>";
    for (const Movie& movie : kMovies) {
        const std::string name = movie.name;
        page += "<video muted autoplay src='/" + name + "' onended=\"fetch('/played/" + name +
                "')\" onerror=\"fetch('/failed/" + name + "/' + this.error.code)\"></video>";
    }
    return page;
}

}  // namespace

class DesktopServicesTest : public ProgramTest {};

// A misspelled word is caught, and the context menu's first entry corrects it.
TEST_F(DesktopServicesTest, ContextMenuCorrectsAMisspelledWord) {
    server.Handle("/write",
                  {200,
                   "text/html",
                   "<title>Write</title><body style='margin:0'><textarea id=text "
                   "style='font:40px monospace;width:100%;height:300px'>sentense speling "
                   "misteaks</textarea><script>let last = text.value; setInterval(() => { if "
                   "(text.value != last) fetch('/value/' + encodeURIComponent(last = "
                   "text.value)); }, 50); onload = () => fetch('/shown/' + innerHeight)</script>",
                   {}});
    ASSERT_TRUE(program.Start({"/URL", server.Url("/write")}));
    int pageHeight = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const TestRequest& request : server.Requests())
                if (std::sscanf(request.path.c_str(), "/shown/%d", &pageHeight) == 1) return true;
            return false;
        },
        kPageBound));
    const std::string window = ProgramProcess::FindWindow("^Veltrisk$");
    ASSERT_FALSE(window.empty()) << "no main window";
    // The page fills the window below the menu bar and the address band; "sentense" starts it.
    const int pageTop = WindowGeometry(window).height - pageHeight;
    ProgramProcess::Xdotool("mousemove --window " + window + " 100 " +
                            std::to_string(pageTop + 25) + " click 1 click 3");
    RunFor(500);
    Screenshot("program-spelling-suggestions");
    // The menu opens at the pointer, the first suggestion at its top.
    ProgramProcess::Xdotool("mousemove_relative -- 40 12 click 1");
    RunFor(500);
    Screenshot("program-spelling-corrected");
    // Only the misspelled word is replaced.
    EXPECT_TRUE(RunUntil(
        [&] {
            for (const TestRequest& request : server.Requests()) {
                g_autofree char* value = g_uri_unescape_string(request.path.c_str(), nullptr);
                if (value && std::string(value) == "/value/sentence speling misteaks") return true;
            }
            return false;
        },
        kPageBound))
        << "the first suggestion did not correct the word";
}

// H.264 with AAC in MP4, and VP8 with Vorbis in WebM, play to their end.
TEST_F(DesktopServicesTest, MoviesInMp4AndWebmPlay) {
    TempFolder folder;
    for (const Movie& movie : kMovies) {
        const std::string bytes = Made(movie, folder.Path());
        ASSERT_FALSE(bytes.empty()) << "GStreamer could not make " << movie.name;
        server.Handle(std::string("/") + movie.name, {200, movie.type, bytes, {}});
    }
    server.Handle("/movies", {200, "text/html", MoviePage(), {}});
    ASSERT_TRUE(program.Start({"/URL", server.Url("/movies")}));
    for (const Movie& movie : kMovies) {
        const std::string name = movie.name;
        EXPECT_TRUE(RunUntil(
            [&] {
                return server.CountRequests("/played/" + name) > 0 ||
                       server.CountRequests("/failed/" + name + "/4") > 0;
            },
            kPageBound));
        EXPECT_EQ(server.CountRequests("/played/" + name), 1u) << name << " did not play";
        for (const TestRequest& request : server.Requests())
            EXPECT_NE(request.path.rfind("/failed/" + name, 0), 0u) << request.path;
    }
}

// File, Internet options on a desktop without a network settings tool says what to install.
TEST_F(DesktopServicesTest, InternetOptionsWithoutASettingsToolSaysWhatToInstall) {
    TempFolder noTools;
    const std::string path = g_getenv("PATH");
    server.Handle("/start", ReportingPage("Start"));
    g_setenv("PATH", noTools.Path().c_str(), TRUE);
    const bool started = program.Start({"/URL", server.Url("/start")});
    g_setenv("PATH", path.c_str(), TRUE);
    ASSERT_TRUE(started);
    ASSERT_TRUE(RunUntil([&] { return ReportedSize(server).has_value(); }, kPageBound));
    const std::string window = ProgramProcess::FindWindow("^Veltrisk$");
    ASSERT_FALSE(window.empty()) << "no main window";
    ChooseFromFileMenu(window, 1);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Internet options$").empty()) << "no message";
    Screenshot("program-internet-options-missing");
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    EXPECT_TRUE(RunUntil([] {
        return ProgramProcess::Xdotool("search --onlyvisible --name '^Internet options$'").empty();
    }));
}

// A cookie store that cannot be opened (a folder stands in its place) is told once, and pages
// load all the same.
TEST_F(DesktopServicesTest, CookieStoreThatCannotBeOpenedIsToldOnce) {
    std::filesystem::create_directories(program.HomeFolder() +
                                        "/.local/share/Veltrisk/cookies.sqlite");
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    ASSERT_FALSE(ProgramProcess::FindWindow("^Cookies are not kept$").empty()) << "no notice";
    Screenshot("program-cookie-store-refused");
    server.Handle("/other", ReportingPage("Other"));
    TypeAddress(window, server.Url("/other"));
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/other") > 0; }, kPageBound));
    const std::string notices =
        ProgramProcess::Xdotool("search --onlyvisible --name '^Cookies are not kept$'");
    EXPECT_EQ(std::count(notices.begin(), notices.end(), '\n'), 1) << "told more than once";
}
