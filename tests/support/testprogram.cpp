// The main() of a folder's test program: runs the test class its first argument names.
#include "testprogram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The entries register themselves while the program's objects are initialised; the head is
// constant-initialised, so it is valid before any of them runs.
const YkTestEntry *entries = nullptr;

// Each test program gets a runtime folder of its own, so that what the program keeps
// there (the lock that refuses a second instance) does not collide with a test that
// runs at the same time. Removed when the program ends.
std::string privateRuntimeFolder;

void removeRuntimeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(privateRuntimeFolder, ignored);
}

void usePrivateRuntimeFolder()
{
    std::error_code failed;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(failed);
    std::string pattern = (failed ? std::filesystem::path("/tmp") : tmp).string() + "/yk-test-runtime-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    privateRuntimeFolder = pattern;
    setenv("XDG_RUNTIME_DIR", privateRuntimeFolder.c_str(), 1);
    std::atexit(removeRuntimeFolder);
}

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
        usePrivateRuntimeFolder();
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
