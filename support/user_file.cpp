#include "support/user_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

namespace {

UserFile refused(std::string reason) {
    return {UserFile::Outcome::refused, {}, std::move(reason)};
}

// Why a file that is not a regular one is refused.
std::string notRegular(mode_t mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

} // namespace

UserFile readUserFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        // ENOENT leaves the default outcome, missing, with no reason; other errors, such as a
        // denied permission, are refusals.
        if (errno == ENOENT)
            return {};
        return refused(std::strerror(errno));
    }
    struct stat status {};
    UserFile file;
    if (::fstat(descriptor, &status) != 0) {
        file = refused(std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        file = refused(notRegular(status.st_mode));
    } else {
        file.outcome = UserFile::Outcome::read;
        char buffer[4096];
        for (;;) {
            ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            // A signal came before any byte was read, so nothing is lost by asking again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                file = refused(std::strerror(errno));
                break;
            }
            if (got == 0)
                break;
            file.text.append(buffer, std::size_t(got));
            // Looked at after each piece, so memory passes the limit by at most one buffer. A file
            // of exactly `limit` bytes is still taken.
            if (file.text.size() > limit) {
                file = refused("it is larger than " + std::to_string(limit / 1024) + " KiB");
                break;
            }
        }
    }
    ::close(descriptor);
    return file;
}

} // namespace support
