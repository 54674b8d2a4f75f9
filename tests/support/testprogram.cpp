// The main() of a folder's test program: runs the test class its first argument names.
#include "testprogram.h"

#include <cstdio>
#include <cstring>

namespace {

// The entries register themselves while the program's objects are initialised; the head is
// constant-initialised, so it is valid before any of them runs.
const YkTestEntry *entries = nullptr;

} // namespace

YkTestEntry::YkTestEntry(const char *name, Main main) : name(name), main(main), next(entries)
{
    entries = this;
}

int main(int argc, char *argv[])
{
    const char *wanted = argc > 1 ? argv[1] : "";
    for (const YkTestEntry *e = entries; e; e = e->next) {
        if (std::strcmp(e->name, wanted) != 0)
            continue;
        // The test sees the program's name followed by its own arguments.
        argv[1] = argv[0];
        return e->main(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "usage: %s TEST [QtTest arguments]\n", argv[0]);
    if (*wanted)
        std::fprintf(stderr, "no test %s in this program\n", wanted);
    std::fprintf(stderr, "tests:");
    for (const YkTestEntry *e = entries; e; e = e->next)
        std::fprintf(stderr, " %s", e->name);
    std::fprintf(stderr, "\n");
    return 2;
}
