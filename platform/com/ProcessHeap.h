// The process's own heap, set up once at the start of a program.
#pragma once

// Memory a program frees stays with it for its next allocations, as a Windows process heap
// keeps what it has committed: glibc would hand every block of more than a few hundred
// kilobytes back to the system at once, and each page of it would be faulted in afresh at the
// next use (at 10,000 bookmarks, every change of the settings file reads and writes megabytes).
void ConfigureProcessHeap();
