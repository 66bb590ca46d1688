// A launched program with every process it started (WebKit's web and network processes):
// their memory at one moment, and their end.
#pragma once

#include <sys/types.h>

#include <vector>

struct TreeMemory {
    double rssMb = 0;  // resident pages, shared ones counted in each process
    double pssMb = 0;  // shared pages split among the processes that map them
    int processes = 0;
};

class ProcessTree {
public:
    // The process and its descendants, as they are now.
    static std::vector<pid_t> Of(pid_t root);
    static TreeMemory Memory(pid_t root);
    // The one process's memory, without its children.
    static TreeMemory OwnMemory(pid_t pid);
    // CPU time (user and system) used so far: by the one process, and by the tree's processes
    // still running.
    static double CpuMs(pid_t pid);
    static double TreeCpuMs(pid_t root);
    // Kills every process of the tree and waits until each is gone. The benchmark adopts
    // orphans (a child subreaper), so it reaps the grandchildren too.
    static void End(pid_t root);
    // Makes this process the one that orphans of its launches are handed to.
    static void AdoptOrphans();
};
