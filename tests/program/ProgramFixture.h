// The program file started and used as a person would: a served start page, and the address
// box, the File menu and the screen driven with real X input.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/MainLoop.h"
#include "support/TestServer.h"
#include "tests/program/ProgramProcess.h"

inline constexpr int kPageBound = 20000;

// The page reports its inner size as the path /loaded/<width>x<height> once it has loaded.
TestResponse ReportingPage(const std::string& title);

struct Size {
    int width = 0;
    int height = 0;
};

std::optional<Size> ReportedSize(const TestServer& server);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const std::string& window);
// The whole screen, into the test output folder.
void Screenshot(const std::string& name);
std::string FileText(const std::string& path);
// Every file below folder whose name is name.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name);
// The processes below pid, any depth.
std::vector<int> Descendants(int pid);
// The program's visible windows titled like the main window: it and its message boxes.
int WindowsNamedVeltrisk();
std::string Link(const std::string& path);

class ProgramTest : public testing::Test {
protected:
    // Starts the program on /start and waits for the page; the main window's X id.
    std::string StartOnPage() {
        server.Handle("/start", ReportingPage("Start"));
        if (!program.Start({"/URL", server.Url("/start")})) return {};
        if (!RunUntil([&] { return ReportedSize(server).has_value(); }, kPageBound)) {
            ADD_FAILURE() << "the start page never loaded";
            return {};
        }
        return ProgramProcess::FindWindow("^Veltrisk$");
    }

    // Types into the address box as a person does: a click into it, then the keys.
    void TypeAddress(const std::string& window, const std::string& address) {
        const Geometry g = WindowGeometry(window);
        const Size page = *ReportedSize(server);
        // Below the menu bar the address band is 27 pixels high, then the page.
        const int bandMiddle = g.height - page.height - 27 / 2;
        ProgramProcess::Xdotool("mousemove --window " + window + " " + std::to_string(g.width / 2) +
                                " " + std::to_string(bandMiddle) + " click 1");
        ProgramProcess::Xdotool("key --clearmodifiers ctrl+a");
        ProgramProcess::Xdotool("type --delay 5 '" + address + "'");
        ProgramProcess::Xdotool("key --clearmodifiers Return");
    }

    // Opens the File menu with a click and chooses its item-th entry (1 for the first).
    static void ChooseFromFileMenu(const std::string& window, int item) {
        ProgramProcess::Xdotool("mousemove --window " + window + " 18 12 click 1");
        RunFor(300);
        for (int i = 0; i < item; ++i) ProgramProcess::Xdotool("key --clearmodifiers Down");
        ProgramProcess::Xdotool("key --clearmodifiers Return");
    }

    // Top of the page area in the window: below the menu bar and the address band.
    int PageTop(const std::string& window) {
        return WindowGeometry(window).height - ReportedSize(server)->height;
    }

    TestServer server;
    ProgramProcess program;
};
