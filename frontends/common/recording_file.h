// A recording kept in a regular file while the game goes on. The file is written whole once,
// through a temporary renamed into place; after that each update writes only what is new, at
// the place where the last update's open lines began (the recording's settled lines never
// change, its open lines only lengthen), so an update costs the same after ten hours as after
// a minute. A file that is no longer the one we wrote (replaced, removed, cut, its folder
// renamed) is written whole again.
//
// Every prefix of the file that ends at a line break is a recording: an update writes the new
// bytes in one write over the old open lines, which the new ones begin with, only their counts
// larger; a kill in the middle leaves the old lines, the new ones, or new digits before old
// ones, which still make a count (see the recording's longest run). A write the system takes
// only in part (a full disk) is cut back to the last line break in the file, so that what is
// there still replays; the next update writes the rest.
//
// The file is locked while it is ours, so that another program recording into it is refused
// (a finished recording may be replaced, a living one not). Once written, its path is never
// followed again: a link put in its place is replaced, its target left alone.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "common/recording.h"
#include "support/result.h"

namespace frontend {

class RecordingFile {
  public:
    // `keepExisting`: the first write must not replace a file that is there.
    RecordingFile(std::string path, bool keepExisting)
        : path_(std::move(path)), keepExisting_(keepExisting) {}
    RecordingFile(RecordingFile&& other) noexcept;
    RecordingFile& operator=(RecordingFile&&) = delete;
    ~RecordingFile();

    // The file made to hold the recording of the first `frames` frames. `durable`: on the disk
    // itself before it returns, not only handed to the system.
    support::Result<void> update(const Recording& recording, std::uint64_t frames, bool durable);
    // The system's error number behind the last failure.
    int lastErrorNumber() const { return lastErrorNumber_; }
    // Whether the file at `path` is a recording another program is writing now.
    static bool beingWritten(const std::string& path);

  private:
    support::Result<void> writeWhole(const std::string& text);
    bool stillOurs() const;
    void close();
    // After a write of `fresh` at the settled text's end that stopped after `done` bytes.
    void cutToWholeLines(const std::string& fresh, std::size_t done);

    std::string path_;
    bool keepExisting_;
    bool written_ = false; // once: its path is no longer followed
    int descriptor_ = -1;  // the file as we left it, for the next update
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t settledBytes_ = 0; // of the recording's settled text, in the file
    std::uint64_t size_ = 0;         // of the file as we left it
    std::string openWritten_;        // what the file holds past the settled text
    int lastErrorNumber_ = 0;
};

} // namespace frontend
