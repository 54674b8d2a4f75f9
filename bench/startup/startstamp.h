#pragma once
// What the measured programs report: the monotonic clock (comparable across processes,
// so the driver subtracts the moment it started them), the process's own CPU time
// (the dynamic loader's work included) and the shared objects loaded so far.
#include <cstring>
#include <link.h>
#include <time.h>

namespace startstamp {

inline double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double wallMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

inline double cpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

inline int loadedObjects()
{
    int n = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *count) -> int {
            // The program itself and the kernel's vDSO have no file name of their own.
            if (info->dlpi_name && info->dlpi_name[0] && !strstr(info->dlpi_name, "linux-vdso"))
                ++*static_cast<int *>(count);
            return 0;
        },
        &n);
    return n;
}

} // namespace startstamp
