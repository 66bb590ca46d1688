/*
 * Finds a process and its descendants through /proc, sums their memory and CPU time, and kills
 * them all. Of takes one snapshot of the parent of each live process and walks down from the root,
 * so processes that start after that snapshot are missed by Memory, TreeCpuMs and End. Every read
 * allows for a process going away between the listing and the read, counting it as empty or gone.
 */
#include "bench/ProcessTree.h"

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

// End polls every 10 ms and gives up after 5000 ms, returning whether or not every process has
// gone.
constexpr int kEndMilliseconds = 5000;
constexpr int kPollMilliseconds = 10;
constexpr double kKbPerMb = 1024.0;

// A file of /proc/<pid>; empty once the process has gone, which it may do between the listing
// and the read (a stream would throw then).
std::string ProcFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    gchar* contents = nullptr;
    gsize length = 0;
    // A failed read, as when the process has gone, gives an empty text, which each caller takes as
    // no data.
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return {};
    std::string text(contents, length);
    g_free(contents);
    return text;
}

// Parent and state from /proc/<pid>/stat; the command name may hold blanks and parentheses.
bool ReadStat(pid_t pid, pid_t* parent, char* state) {
    const std::string text = ProcFile(pid, "stat");
    // The last ')' closes the command name even when the name holds one: "7 (a) b) S 1 ..." gives
    // state S and parent 1.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return false;
    std::istringstream rest(text.substr(end + 1));
    return static_cast<bool>(rest >> *state >> *parent);
}

bool Running(pid_t pid) {
    pid_t parent = 0;
    char state = 0;
    // A zombie has ended and is only waiting to be reaped, so it counts as not running.
    return ReadStat(pid, &parent, &state) && state != 'Z';
}

std::map<pid_t, pid_t> ParentsOfAll() {
    std::map<pid_t, pid_t> parents;
    std::error_code error;
    // With an error code, a /proc that cannot be listed gives an empty map instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        // Skips entries that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        pid_t parent = 0;
        char state = 0;
        if (ReadStat(pid, &parent, &state) && state != 'Z') parents[pid] = parent;
    }
    return parents;
}

// Adds the "Rss:" and "Pss:" lines of the process's rollup, in kB.
void AddRollup(pid_t pid, double* rssKb, double* pssKb) {
    std::istringstream in(ProcFile(pid, "smaps_rollup"));
    std::string key;
    double kb = 0;
    std::string unit;
    // Each value is followed by its unit, "kB", which is read and dropped; words from other lines
    // are read as keys that match neither name.
    while (in >> key) {
        if (key == "Rss:" && in >> kb >> unit) {
            *rssKb += kb;
        } else if (key == "Pss:" && in >> kb >> unit) {
            *pssKb += kb;
        }
    }
}

}  // namespace

std::vector<pid_t> ProcessTree::Of(pid_t root) {
    const std::map<pid_t, pid_t> parents = ParentsOfAll();
    std::vector<pid_t> tree;
    // A root that has gone, or is a zombie, gives an empty tree.
    if (parents.contains(root)) tree.push_back(root);
    // The vector grows while it is walked, so it is indexed rather than iterated, since push_back
    // can invalidate iterators; each process is added after its parent.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i]) tree.push_back(pid);
    }
    return tree;
}

TreeMemory ProcessTree::Memory(pid_t root) {
    TreeMemory memory;
    double rssKb = 0;
    double pssKb = 0;
    for (const pid_t pid : Of(root)) {
        AddRollup(pid, &rssKb, &pssKb);
        ++memory.processes;
    }
    memory.rssMb = rssKb / kKbPerMb;
    memory.pssMb = pssKb / kKbPerMb;
    return memory;
}

TreeMemory ProcessTree::OwnMemory(pid_t pid) {
    double rssKb = 0;
    double pssKb = 0;
    AddRollup(pid, &rssKb, &pssKb);
    return {rssKb / kKbPerMb, pssKb / kKbPerMb, 1};
}

// Fields 14 and 15 of /proc/<pid>/stat, counted from the state (field 3).
double ProcessTree::CpuMs(pid_t pid) {
    const std::string text = ProcFile(pid, "stat");
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream rest(text.substr(end + 1));
    std::string field;
    for (int skipped = 3; skipped < 14 && rest >> field; ++skipped) {
    }
    unsigned long long user = 0, system = 0;
    if (!(rest >> user >> system)) return 0;
    // Clock ticks to milliseconds: 250 ticks at 100 ticks a second give 2500 ms.
    return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessTree::TreeCpuMs(pid_t root) {
    double ms = 0;
    for (const pid_t pid : Of(root)) ms += CpuMs(pid);
    return ms;
}

void ProcessTree::End(pid_t root) {
    const std::vector<pid_t> tree = Of(root);
    for (const pid_t pid : tree) kill(pid, SIGKILL);
    for (int waited = 0; waited < kEndMilliseconds; waited += kPollMilliseconds) {
        // Reaps every ended child without blocking, including grandchildren handed over through
        // AdoptOrphans, so they do not stay behind as zombies.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        bool anyLeft = false;
        for (const pid_t pid : tree) anyLeft = anyLeft || Running(pid);
        // The root is checked as well, since it is missing from the tree when it was already a
        // zombie at the snapshot.
        if (!anyLeft && !Running(root)) return;
        g_usleep(kPollMilliseconds * 1000);
    }
}

void ProcessTree::AdoptOrphans() {
    // From now on, orphaned descendants of this process are reparented to it rather than to init.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}
