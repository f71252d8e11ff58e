#include "common/recording_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/message_text.h"
#include "support/output_file.h"

namespace frontend {

RecordingFile::RecordingFile(RecordingFile&& other) noexcept
    : path_(std::move(other.path_)), keepExisting_(other.keepExisting_), written_(other.written_),
      descriptor_(other.descriptor_), device_(other.device_), inode_(other.inode_),
      settledBytes_(other.settledBytes_), size_(other.size_),
      openWritten_(std::move(other.openWritten_)), lastErrorNumber_(other.lastErrorNumber_) {
    other.descriptor_ = -1;
}

RecordingFile::~RecordingFile() {
    close();
}

void RecordingFile::close() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool RecordingFile::beingWritten(const std::string& path) {
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    bool locked = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                  ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return locked;
}

bool RecordingFile::stillOurs() const {
    struct stat now {};
    struct stat held {};
    return descriptor_ >= 0 && ::lstat(path_.c_str(), &now) == 0 &&
           ::fstat(descriptor_, &held) == 0 && now.st_dev == device_ && now.st_ino == inode_ &&
           held.st_dev == device_ && held.st_ino == inode_ && S_ISREG(held.st_mode) &&
           std::uint64_t(held.st_size) == size_;
}

support::Result<void> RecordingFile::writeWhole(const std::string& text) {
    close();
    support::Result<support::OutputFile> file = support::OutputFile::open(
        path_, {.what = "recording", .keepExisting = keepExisting_, .followLinks = !written_});
    if (!file) {
        lastErrorNumber_ = errno;
        return file.failure();
    }
    support::Result<void> written = file->write(text);
    if (written)
        written = file->commit();
    if (!written) {
        lastErrorNumber_ = file->lastErrorNumber();
        return written;
    }
    keepExisting_ = false; // ours from now on
    if (!written_) {
        written_ = true;
        // A link given as the path was followed to the file written: that file's own path
        // from now on.
        struct stat given {};
        char* real = ::lstat(path_.c_str(), &given) == 0 && S_ISLNK(given.st_mode)
                         ? ::realpath(path_.c_str(), nullptr)
                         : nullptr;
        if (real != nullptr)
            path_ = real;
        std::free(real);
    }
    // Held open for the updates; a file put there by someone else in between is found out by
    // its size, and written whole again at the next update.
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) ||
        std::uint64_t(status.st_size) != text.size()) {
        close();
        return {}; // written; the next update writes it whole again
    }
    device_ = status.st_dev;
    inode_ = status.st_ino;
    size_ = std::uint64_t(status.st_size);
    // Held until the program ends; the lock goes with the descriptor.
    [[maybe_unused]] int locked = ::flock(descriptor_, LOCK_EX | LOCK_NB);
    return {};
}

support::Result<void> RecordingFile::update(const Recording& recording, std::uint64_t frames,
                                            bool durable) {
    const std::string& settled = recording.settled();
    std::string open = recording.openLines(frames);
    if (!stillOurs() || settledBytes_ > settled.size()) {
        if (support::Result<void> written = writeWhole(settled + open); !written)
            return written;
        settledBytes_ = settled.size();
        openWritten_ = open;
        return {};
    }
    std::string fresh = settled.substr(settledBytes_) + open;
    const char* data = fresh.data();
    std::size_t left = fresh.size();
    off_t at = off_t(settledBytes_);
    auto fail = [&](int reason) {
        lastErrorNumber_ = reason;
        return support::failure("cannot write recording " + support::quotedArgument(path_) + ": " +
                                std::strerror(reason));
    };
    while (left > 0) {
        ssize_t written = ::pwrite(descriptor_, data, left, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            int reason = written < 0 ? errno : EIO;
            cutToWholeLines(fresh, fresh.size() - left);
            return fail(reason);
        }
        data += written;
        left -= std::size_t(written);
        at += written;
    }
    // The open lines only lengthen, so nothing of the old ones is left past the new end.
    settledBytes_ = settled.size();
    size_ = std::uint64_t(at);
    openWritten_ = open;
    if (durable && ::fdatasync(descriptor_) != 0 && errno != EINVAL && errno != EROFS) {
        int reason = errno;
        close(); // what the disk holds is no longer known: the next update writes it whole
        return fail(reason);
    }
    return {};
}

void RecordingFile::cutToWholeLines(const std::string& fresh, std::size_t done) {
    // Past the settled text: the new bytes written, then what is left of the old open lines.
    std::string held = fresh.substr(0, done);
    if (done < openWritten_.size())
        held += openWritten_.substr(done);
    std::size_t lineEnd = held.rfind('\n');
    held.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    std::uint64_t whole = settledBytes_ + held.size();
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0 ||
        (std::uint64_t(status.st_size) != whole && ::ftruncate(descriptor_, off_t(whole)) != 0)) {
        close(); // what the file holds is no longer known: the next update writes it whole
        return;
    }
    // Still ours, and known: the next update writes over it from the same place.
    size_ = whole;
    openWritten_ = std::move(held);
}

} // namespace frontend
