#include "support/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/message_text.h"
#include "support/temporary_files.h"

namespace support {

namespace {

// The loop in followLinks() looks at 41 paths: 40 links and then the file they lead to. A 41st
// link gives ELOOP.
constexpr int maxLinksFollowed = 40; // as the kernel's own limit
constexpr int maxNameTries = 100;

std::string failureText(const std::string& path, const OutputOptions& options,
                        const std::string& reason) {
    std::string what = options.what.empty() ? "" : options.what + " ";
    return "cannot write " + what + quotedArgument(path) + ": " + reason;
}

// "dir/name" as its folder and last part; "name" is in ".".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    // A slash at index 0 means the root, as the part before it would be empty: "/a" gives "/" and
    // "a". "out/" gives "out" and an empty name, which callers must refuse.
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// Follows symbolic links from `path` to the regular file, or the name of the file still to be
// made, that they lead to. 0 or the reason it cannot be found.
int followLinks(std::string path, std::string& folder, std::string& name, struct stat& status,
                bool& exists) {
    for (int hop = 0; hop <= maxLinksFollowed; ++hop) {
        // lstat() looks at the link itself, where stat() would jump to its end and hide the
        // target's name.
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return errno;
            // Also reached for a link whose target is missing: the target is then the file to be
            // made. status is not filled in here, so callers must look at exists first.
            exists = false;
            splitPath(path, folder, name);
            return name.empty() ? ENOENT : 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            exists = true;
            splitPath(path, folder, name);
            return 0;
        }
        // One byte more than the reported length, so that a completely filled buffer shows the
        // target grew: for a 5-byte target the buffer has 6, and reading 6 is refused. Some links
        // report size 0 and get 257 bytes.
        std::string target(std::size_t(status.st_size > 0 ? status.st_size : 256) + 1, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        if (std::size_t(length) >= target.size())
            return ENAMETOOLONG; // the link changed while it was read
        target.resize(std::size_t(length));
        if (target.empty())
            return ENOENT;
        if (target[0] == '/') {
            path = target;
        } else {
            // A relative target counts from the link's own folder, not the working directory:
            // "out/a" pointing to "../b" becomes "out/../b".
            std::string linkFolder, linkName;
            splitPath(path, linkFolder, linkName);
            path = linkFolder + "/" + target;
        }
    }
    return ELOOP;
}

// A local socket cannot be opened, only connected to: a stream socket, else a datagram one.
int connectToSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int reason = 0;
    // EPROTOTYPE means the socket exists but has another type, so the next type is tried. Another
    // error would be the same for each type and ends the search.
    for (int type : {SOCK_STREAM, SOCK_SEQPACKET, SOCK_DGRAM}) {
        int descriptor = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (descriptor < 0)
            return -1;
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return descriptor;
        // Saved at once because close() may change errno, and the caller builds its message from
        // errno.
        reason = errno;
        ::close(descriptor);
        if (reason != EPROTOTYPE)
            break;
    }
    errno = reason;
    return -1;
}

std::string emptyPathText(const OutputOptions& options) {
    return "the " + (options.what.empty() ? std::string("output") : options.what) +
           " path is empty";
}

// Device and inode together identify a file whatever path led to it, so a second hard link matches
// too.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// write() may take only part of the data: if 1000 of 4096 bytes go out, the next round starts at
// byte 1000 with 3096 left. Returns false with errorNumber set, and some bytes may already be out
// by then.
bool writeAll(int descriptor, const std::uint8_t* data, std::size_t size, int& errorNumber) {
    while (size > 0) {
        ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            errorNumber = errno;
            return false;
        }
        // No progress and no error would repeat forever, so it counts as an I/O error.
        if (written == 0) {
            errorNumber = EIO;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace

OutputFile::OutputFile(std::string path, OutputOptions options, Kind kind, int descriptor)
    : path_(std::move(path)), options_(std::move(options)), kind_(kind), descriptor_(descriptor) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), options_(std::move(other.options_)), kind_(other.kind_),
      descriptor_(other.descriptor_), folder_(other.folder_),
      targetName_(std::move(other.targetName_)), temporaryName_(std::move(other.temporaryName_)),
      pendingSlot_(other.pendingSlot_), committed_(other.committed_),
      lastErrorNumber_(other.lastErrorNumber_) {
    // The source's destructor still runs discard(), so it must own nothing, or it would close the
    // descriptors and delete the temporary that now belong to this object. The name is cleared
    // explicitly because a moved-from string may keep its text.
    other.descriptor_ = -1;
    other.folder_ = -1;
    other.pendingSlot_ = -1;
    other.temporaryName_.clear();
}

OutputFile::~OutputFile() {
    discard();
}

// Can be called repeatedly, as each resource is marked released once it is gone. The folder closes
// last: unlinkat() needs it, and so does the signal handler until the slot is forgotten. Were it
// closed sooner, its number could already mean another folder.
void OutputFile::discard() {
    if (descriptor_ >= 0 && kind_ != Kind::standardOutput)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporaryName_.empty()) {
        temporary::EndingSignalsBlocked blocked;
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
        temporary::forget(pendingSlot_);
        temporaryName_.clear();
        pendingSlot_ = -1;
    }
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

// Ends the use of the file as well as reporting: after this the descriptors are released and the
// temporary is gone. The error number comes as an argument because the cleanup may change errno.
support::Failure OutputFile::fail(int errorNumber, const std::string& detail) {
    lastErrorNumber_ = errorNumber;
    support::Failure failed = support::failure(
        failureText(path_, options_, detail.empty() ? std::strerror(errorNumber) : detail));
    discard();
    return failed;
}

support::Result<OutputFile> OutputFile::open(const std::string& path,
                                             const OutputOptions& options) {
    auto refuse = [&](const std::string& reason) {
        return support::failure(failureText(path, options, reason));
    };
    if (path.empty())
        return support::failure(emptyPathText(options));
    struct stat standardOutput {};
    bool haveStandardOutput = ::fstat(STDOUT_FILENO, &standardOutput) == 0;
    if (path == "-")
        return OutputFile(path, options, Kind::standardOutput, STDOUT_FILENO);

    struct stat status {};
    bool linkReplaced =
        !options.followLinks && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    if (linkReplaced) {
        // Replaced below like a file.
    } else if (::stat(path.c_str(), &status) == 0) {
        if (haveStandardOutput && sameFile(status, standardOutput))
            return OutputFile(path, options, Kind::standardOutput, STDOUT_FILENO);
        if (S_ISDIR(status.st_mode))
            return refuse("it is a directory");
        if (!S_ISREG(status.st_mode)) {
            // A device, FIFO or socket: written where it is, as a shell's ">" would.
            int descriptor = S_ISSOCK(status.st_mode)
                                 ? connectToSocket(path)
                                 : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0)
                return refuse(std::strerror(errno));
            return OutputFile(path, options, Kind::direct, descriptor);
        }
    } else if (errno != ENOENT) {
        return refuse(std::strerror(errno));
    }

    std::string folderPath, name;
    bool exists = false;
    if (linkReplaced)
        splitPath(path, folderPath, name); // a new file as far as its mode goes
    else if (int reason = followLinks(path, folderPath, name, status, exists))
        return refuse(std::strerror(reason));
    if (exists && !S_ISREG(status.st_mode))
        return refuse("it is not a regular file"); // replaced between the two looks
    OutputFile file(path, options, Kind::replaced, -1);
    file.targetName_ = name;
    file.folder_ = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (file.folder_ < 0)
        return refuse(std::strerror(errno));
    temporary::removeLeftovers(file.folder_);

    // Never wider than the file it replaces, even for a moment; a new file as the umask says.
    mode_t creationMode = exists ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < maxNameTries && file.descriptor_ < 0; ++attempt) {
        std::string temporaryName = temporary::nameSource();
        temporary::EndingSignalsBlocked blocked;
        int slot = temporary::remember(file.folder_, temporaryName);
        if (slot < 0)
            return refuse("too many files are being written at once");
        int descriptor =
            ::openat(file.folder_, temporaryName.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creationMode);
        if (descriptor < 0) {
            int reason = errno;
            temporary::forget(slot);
            if (reason == EEXIST)
                continue; // someone's file, or a planted link: another name
            return refuse(std::strerror(reason));
        }
        file.descriptor_ = descriptor;
        file.temporaryName_ = temporaryName;
        file.pendingSlot_ = slot;
    }
    if (file.descriptor_ < 0)
        return refuse("no free name for a temporary file beside it");
    if (exists) {
        // Keep the owner where allowed (root replacing a user's file), then the bits; the
        // owner first, as a change of owner clears set-user-ID.
        if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
            [[maybe_unused]] int ignored = ::fchown(file.descriptor_, status.st_uid, status.st_gid);
        }
        if (::fchmod(file.descriptor_, status.st_mode & 07777) != 0)
            return refuse(std::strerror(errno));
    }
    return file;
}

support::Result<void> OutputFile::write(std::span<const std::uint8_t> bytes) {
    // After a failed write the descriptor is gone, so a later one fails too instead of leaving a
    // gap in the data.
    if (committed_ || (descriptor_ < 0 && kind_ != Kind::standardOutput))
        return fail(EBADF);
    if (kind_ == Kind::standardOutput)
        std::fflush(stdout); // what was printed before stays before
    int reason = 0;
    if (!writeAll(descriptor_, bytes.data(), bytes.size(), reason))
        return fail(reason);
    return {};
}

support::Result<void> OutputFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The steps run from sync to close to rename, and a failure before the rename leaves the target as
// it was. fsync() answering EINVAL or EROFS means that syncing is not supported there, and does
// not count as a failure.
support::Result<void> OutputFile::commit() {
    if (committed_)
        return fail(EINVAL, "it was already written");
    // Set before anything can fail, so a failed commit cannot be tried again.
    committed_ = true;
    if (kind_ == Kind::standardOutput)
        return {}; // closed, and checked, as the program ends
    if (kind_ == Kind::direct) {
        // Given up before close(), because the number is released even when close() reports an
        // error. Otherwise discard() would close it a second time, perhaps after another thread
        // had reused it.
        int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0)
            return fail(errno);
        return {};
    }
    // All of it on the disk before the name points at it, so that not even a power cut
    // leaves an empty or half file under the target's name.
    if (::fsync(descriptor_) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        return fail(errno);

    // Holds the rename and the release of the slot together for this thread. If fail() runs,
    // discard() blocks the signals again, and its guard restores the mask it found, so they stay
    // blocked until this guard ends.
    temporary::EndingSignalsBlocked blocked;
    int renamed;
    // The kernel tests for an existing target and renames in one step, so a file that appears just
    // before is not lost. A separate check would leave a gap between the two.
    if (options_.keepExisting) {
        renamed = ::renameat2(folder_, temporaryName_.c_str(), folder_, targetName_.c_str(),
                              RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // A file system without that kind of rename: a new link never replaces either.
            renamed = ::linkat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str(), 0);
            if (renamed == 0)
                ::unlinkat(folder_, temporaryName_.c_str(), 0);
        }
    } else {
        renamed = ::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str());
    }
    // temporaryName_ is still set here, so discard() removes the temporary.
    if (renamed != 0)
        return fail(errno);
    temporary::forget(pendingSlot_);
    pendingSlot_ = -1;
    // The temporary's name no longer exists, so discard() must not unlink it. All that is left for
    // it is to close the folder.
    temporaryName_.clear();
    discard();
    return {};
}

// Takes open()'s cases in the same order but asks permissions instead of opening. The answer can
// be outdated by the time of writing, so open() must still be checked.
support::Result<void> checkOutputPath(const std::string& path, const OutputOptions& options) {
    auto refuse = [&](const std::string& reason) {
        return support::failure(failureText(path, options, reason));
    };
    if (path.empty())
        return support::failure(emptyPathText(options));
    if (path == "-")
        return {};
    struct stat status {};
    struct stat standardOutput {};
    if (::stat(path.c_str(), &status) == 0) {
        if (::fstat(STDOUT_FILENO, &standardOutput) == 0 && sameFile(status, standardOutput))
            return {};
        if (S_ISDIR(status.st_mode))
            return refuse("it is a directory");
        if (!S_ISREG(status.st_mode)) { // a device, FIFO or socket, written where it is
            if (::access(path.c_str(), W_OK) != 0)
                return refuse(std::strerror(errno));
            return {};
        }
    } else if (errno != ENOENT) {
        return refuse(std::strerror(errno));
    }
    std::string folder, name;
    splitPath(path, folder, name);
    if (name.empty())
        return refuse(std::strerror(ENOENT));
    // Replacing a file by rename needs write and search permission on its folder, not on the file:
    // a file with mode 0444 in a writable folder passes.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return refuse(std::strerror(errno));
    return {};
}

support::Result<void> writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                      const OutputOptions& options) {
    support::Result<OutputFile> file = OutputFile::open(path, options);
    if (!file)
        return file.failure();
    // A failed write has already removed the temporary, so returning is enough.
    if (auto written = file->write(bytes); !written)
        return written;
    return file->commit();
}

support::Result<void> writeOutputFile(const std::string& path, std::string_view text,
                                      const OutputOptions& options) {
    return writeOutputFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), options);
}

} // namespace support
