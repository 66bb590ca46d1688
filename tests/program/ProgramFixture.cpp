/*
 * Helpers shared by the program tests: a page that reports its inner size once loaded, and the
 * parser that reads that report back from the server's requests; window geometry from xdotool's
 * shell output; screenshots of the whole X screen into the test output folder; reading and finding
 * files; the process tree under a pid, from /proc; and a count of visible main windows. No helper
 * keeps state between calls.
 */
#include "tests/program/ProgramFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Screenshot.h"

TestResponse ReportingPage(const std::string& title) {
    return {200,
            "text/html; charset=utf-8",
            "<!doctype html><title>" + title + "</title><body style='margin:0'>" + title +
                "<script>onload = () => fetch('/loaded/' + innerWidth + 'x' + innerHeight);"
                "</script>",
            {}};
}

// Returns the first size report in the order Requests() lists them, or nullopt if the page has not
// reported yet.
std::optional<Size> ReportedSize(const TestServer& server) {
    for (const TestRequest& request : server.Requests()) {
        Size size;
        if (std::sscanf(request.path.c_str(), "/loaded/%dx%d", &size.width, &size.height) == 2) {
            return size;
        }
    }
    return std::nullopt;
}

// Reads KEY=value lines. A key missing from the output leaves that field at Geometry's default,
// and atoi turns a value that is not a number into 0.
Geometry WindowGeometry(const std::string& window) {
    std::istringstream shell(ProgramProcess::Xdotool("getwindowgeometry --shell " + window));
    Geometry g;
    for (std::string line; std::getline(shell, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const int value = std::atoi(line.c_str() + eq + 1);
        const std::string key = line.substr(0, eq);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

void Screenshot(const std::string& name) {
    const std::string command = "import -window root '" + TestOutputDir() + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) found.push_back(entry.path().string());
    return found;
}

// Breadth-first: found grows while it is scanned, so each entry becomes a parent in turn, and
// /proc is read again for each one. For example, pid 100 with child 101, whose child is 102, gives
// {101, 102}.
std::vector<int> Descendants(int pid) {
    std::vector<int> found{pid};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...: the name may hold blanks and parentheses.
            const std::size_t close = line.rfind(')');
            // After the last ')', %*c skips the state field and %d reads the parent pid. A process
            // that ended mid-scan leaves no line and is skipped.
            int parent = -1;
            if (close == std::string::npos ||
                std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) != 1)
                continue;
            if (parent == found[i]) found.push_back(std::stoi(name));
        }
    }
    // The starting pid is dropped, so only descendants remain; an empty result means there were
    // none.
    found.erase(found.begin());
    return found;
}

int WindowsNamedVeltrisk() {
    const std::string ids =
        ProgramProcess::Xdotool("search --onlyvisible --name '^Veltrisk$' 2>/dev/null");
    // xdotool prints one id per line, so the number of newlines is the number of windows; a search
    // that finds nothing prints nothing and gives 0.
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

// With the error_code form, a path that is not a link, or does not exist, gives an empty string
// instead of throwing.
std::string Link(const std::string& path) {
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}
