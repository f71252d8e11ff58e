#include "support/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace support {

void holdStandardDescriptors() {
    // open() returns the lowest free number, so going upwards each gap is normally filled
    // directly, without dup2().
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        int held = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            ::dup2(held, descriptor);
            ::close(held);
        }
    }
}

int finishStandardOutput(const char* program, int status) {
    // Read before flushing, because an earlier write's error survives only as this flag. Its errno
    // is lost, so EIO stands in below if nothing newer is known.
    bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    int flushError = errno;
    // Only a close that had something to deliver counts: a program that printed nothing to a
    // closed stdout lost nothing.
    errno = 0;
    bool closed = std::fclose(stdout) == 0;
    int closeError = errno;
    if (!failedBefore && flushed && (closed || closeError == EBADF))
        return status;
    int reason = !flushed ? flushError : closeError;
    if (failedBefore && reason == 0)
        reason = EIO;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 reason != 0 ? std::strerror(reason) : "writing failed");
    // Status 0 becomes 1, while a status of 2 stays 2.
    return status != 0 ? status : 1;
}

} // namespace support
