/*
 * Writes output through a hidden temporary file that sits next to the target. The constructor
 * creates that file with mkstemp and registers it with ExitGuard, so an early end removes it.
 * commit() syncs, closes and renames the temporary over the target. discard(), which the
 * destructor calls, closes and unlinks whatever is still open, so after a successful commit it
 * does nothing.
 */
#include "host/system/OutputFile.h"

#include "host/HostError.h"
#include "host/system/ExitGuard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string systemError() {
    return std::strerror(errno);
}

// mkstemp creates files readable by the owner only; the result should look like any other file
// the user creates.
void applyUsualPermissions(int fd) {
    // The umask can be read only by setting it, so it is set to zero and put back at once; a mask
    // of 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

} // namespace

OutputFile::OutputFile(const std::string& path) : targetPath(path) {
    const std::filesystem::path target(path);
    // A path ending in a slash has an empty file name.
    if (target.filename().empty()) {
        throw HostError("cannot write " + path + ": not a file name");
    }
    std::error_code error;
    // The error_code form makes a target that does not exist yet a plain false rather than an
    // exception.
    if (std::filesystem::is_directory(target, error)) {
        throw HostError("cannot write " + path + ": it is a directory");
    }
    const std::filesystem::path directory = target.parent_path();
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    // For "dir/out.wav" the pattern becomes "dir/.out.wav.partial-XXXXXX". It stays in the same
    // directory so that the rename never crosses filesystems.
    hiddenName += ".partial-XXXXXX";
    const std::string pattern = (directory / hiddenName).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) {
        throw HostError("cannot write " + path + ": " + systemError());
    }
    temporaryPath = name.data();
    exitguard::setPendingFile(temporaryPath);
    applyUsualPermissions(fd);
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::commit() {
    const int closing = fd;
    // fd is reset first, so discard() on a failure below does not close the descriptor a second
    // time.
    fd = -1;
    // The data must be on disk before the new name can replace an older file.
    const bool synced = fsync(closing) == 0;
    if (close(closing) != 0 || !synced) {
        // errno is read before discard() can overwrite it.
        const std::string reason = systemError();
        discard();
        throw HostError("cannot write " + targetPath + ": " + reason);
    }
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0) {
        const std::string reason = systemError();
        discard();
        throw HostError("cannot write " + targetPath + ": " + reason);
    }
    // With the path cleared, discard() and ExitGuard leave the committed file alone.
    temporaryPath.clear();
    exitguard::clearPendingFile();
}

void OutputFile::discard() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!temporaryPath.empty()) {
        unlink(temporaryPath.c_str());
        temporaryPath.clear();
        exitguard::clearPendingFile();
    }
}
