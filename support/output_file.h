// Every file our programs write for the user goes through here: PNGs, screenshots, the packed
// ROM, recordings, settings. One rule for all of them:
//
// - A new or existing regular file is written into a temporary file made beside it (a hidden
//   name of ours with the writer's process and a random part, created exclusively, never
//   through a link; one left by a writer killed outright is removed by the next one there) and
//   renamed over it only when all of it is written and flushed: a reader never sees half a file,
//   parallel writers leave one writer's whole file, a failure leaves the old file as it was. The
//   temporary is removed on every failure and when SIGINT, SIGTERM or SIGHUP ends the program,
//   through a descriptor of its folder, so a folder renamed meanwhile changes nothing.
// - A symbolic link is followed: its final target is replaced that way and the link is kept
//   (unless asked not to: a file kept up to date replaces a link put in its place).
// - A replaced file keeps its permission bits (and, where allowed, its owner); a new one gets
//   the umask's.
// - A device, FIFO or socket is written directly, never replaced; so is standard output,
//   named "-" or by any path that leads to it (/dev/stdout).
//
// Every failure is one line for the user that names the file (quoted, one line, cut) and the
// system's reason: "cannot write PNG 'out/a.png': No space left on device".
//
//     if (auto written = support::writeOutputFile(path, bytes, {.what = "settings"}); !written)
//         report(written.error());
//
// A file written in pieces, or opened early so that an unwritable path is refused before any
// work is done, uses OutputFile: open, write, write..., commit. Destroyed uncommitted, it
// leaves the target untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace support {

struct OutputOptions {
    // What the file is, for messages ("PNG" gives "cannot write PNG '...'"); may be empty.
    std::string what = {};
    // Never replace an existing file: committing over one fails with EEXIST.
    bool keepExisting = false;
    // False: a symbolic link at the path is replaced like a file, never followed.
    bool followLinks = true;
};

class OutputFile {
  public:
    // Fails if the path cannot be written.
    static support::Result<OutputFile> open(const std::string& path,
                                            const OutputOptions& options = {});
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    support::Result<void> write(std::span<const std::uint8_t> bytes);
    support::Result<void> write(std::string_view text);
    // Puts the written file in place. Once only.
    support::Result<void> commit();

    const std::string& path() const { return path_; }
    // The system's error number behind the last failure (EEXIST for a kept existing file).
    int lastErrorNumber() const { return lastErrorNumber_; }

  private:
    enum class Kind { replaced, direct, standardOutput };
    OutputFile(std::string path, OutputOptions options, Kind kind, int descriptor);
    support::Failure fail(int errorNumber, const std::string& detail = {});
    void discard();

    std::string path_;
    OutputOptions options_;
    Kind kind_;
    int descriptor_ = -1;
    // A replaced file: the folder of the temporary and the target, their names, and the
    // temporary's entry in the list cleared on a signal.
    int folder_ = -1;
    std::string targetName_;
    std::string temporaryName_;
    int pendingSlot_ = -1;
    bool committed_ = false;
    int lastErrorNumber_ = 0;
};

// Whether `path` looks writable, found without making or opening anything (a FIFO opened
// would wait for its reader); the failure says why not.
support::Result<void> checkOutputPath(const std::string& path, const OutputOptions& options = {});

// The whole of `bytes` as the file at `path`, by the rule above.
support::Result<void> writeOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                      const OutputOptions& options = {});
support::Result<void> writeOutputFile(const std::string& path, std::string_view text,
                                      const OutputOptions& options = {});

} // namespace support
