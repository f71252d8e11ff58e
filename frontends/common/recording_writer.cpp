#include "common/recording_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "support/message_text.h"
#include "support/output_file.h"

namespace frontend {

namespace {

// What a kill may lose of the game, and a power cut.
constexpr std::chrono::seconds writeInterval{1};
constexpr std::chrono::seconds syncInterval{5};

std::string beingWritten(const std::string& path) {
    return "the recording " + support::quotedArgument(path) +
           " is being written by another program; --force replaces only a finished one";
}

std::string alreadyThere(const std::string& path) {
    return "the recording " + support::quotedArgument(path) +
           " already exists; --force replaces it";
}

} // namespace

support::Result<RecordingWriter> RecordingWriter::prepare(const std::string& path, bool force) {
    struct stat status {};
    if (RecordingFile::beingWritten(path))
        return support::failure(beingWritten(path));
    if (!force && ::lstat(path.c_str(), &status) == 0)
        return support::failure(alreadyThere(path));
    // Found unwritable now rather than once the game is on. Nothing is made yet: the output
    // routine's signal handlers come with its first file, and by the time of the first write
    // the frontend has its own, so that Ctrl+C or SIGTERM can end the game through its own
    // end, which writes the whole recording.
    if (support::Result<void> writable = support::checkOutputPath(path, {.what = "recording"});
        !writable)
        return writable.failure();
    RecordingWriter writer(path);
    if (path != "-" && (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)))
        writer.file_.emplace(path, !force);
    return writer;
}

support::Result<void> RecordingWriter::write(const Recording& recording,
                                             std::uint64_t framesCompleted, bool durable) {
    Clock::time_point now = Clock::now();
    lastWrite_ = now;
    if (durable)
        lastSync_ = now;
    if (file_)
        return file_->update(recording, framesCompleted, durable);
    if (RecordingFile::beingWritten(path_))
        return support::failure(beingWritten(path_));
    return support::writeOutputFile(path_, recording.text(framesCompleted), {.what = "recording"});
}

support::Result<void> RecordingWriter::start(const Recording& recording) {
    if (!file_)
        return {};
    // Made only where no file is, unless --force: another program may have made one since.
    if (RecordingFile::beingWritten(path_))
        return support::failure(beingWritten(path_));
    support::Result<void> written = write(recording, 0, true);
    if (!written && file_->lastErrorNumber() == EEXIST)
        return support::failure(alreadyThere(path_));
    return written;
}

std::optional<std::string> RecordingWriter::frameDone(const Recording& recording,
                                                      std::uint64_t framesCompleted) {
    if (!file_)
        return std::nullopt;
    Clock::time_point now = Clock::now();
    if (now - lastWrite_ < writeInterval)
        return std::nullopt;
    support::Result<void> written =
        write(recording, framesCompleted, now - lastSync_ >= syncInterval);
    if (written) {
        failure_.reset();
        return std::nullopt;
    }
    bool begun = !failure_;
    failure_ = written.error();
    return begun ? failure_ : std::nullopt;
}

support::Result<void> RecordingWriter::finish(const Recording& recording,
                                              std::uint64_t framesCompleted) {
    support::Result<void> written = write(recording, framesCompleted, true);
    if (written) {
        failure_.reset();
        return written;
    }
    failure_ = written.error();
    if (!file_ || file_->lastErrorNumber() == 0)
        return written;
    // Whatever was written before stays a recording that replays, only shorter.
    return support::failure("the recording " + support::quotedArgument(path_) +
                            " could not be finished (" + std::strerror(file_->lastErrorNumber()) +
                            "): it replays up to its last write");
}

} // namespace frontend
