/*
 * Reads figures of the current process from /proc and from glibc's allocator. The descriptor count
 * includes the entries "." and ".." and the directory's own descriptor, so it is meant for
 * comparing counts taken the same way.
 */
#include "ProcessFigures.h"

#include <dirent.h>
#include <malloc.h>

#include <fstream>
#include <string>

int openDescriptorCount() {
    int count = 0;
    if (DIR* directory = opendir("/proc/self/fd")) {
        while (readdir(directory)) {
            ++count;
        }
        closedir(directory);
    }
    return count;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

// Heap in use is the bytes in allocated ordinary blocks plus those in mmapped blocks.
long long heapBytesInUse() {
    const struct mallinfo2 figures = mallinfo2();
    return static_cast<long long>(figures.uordblks + figures.hblkhd);
}
