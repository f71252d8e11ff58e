// A game's recording put in its file as the game goes: the empty recording at the start, then
// once a second what is new, on the disk itself every few seconds, and the whole at the end,
// so that the file is a whole recording at every moment. Standard output, a FIFO or a device
// takes the recording once, at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/recording.h"
#include "common/recording_file.h"
#include "common/recording_sink.h"
#include "support/result.h"

namespace frontend {

class RecordingWriter final : public RecordingSink {
  public:
    // Checks that `path` may take a recording, before anything is shown: an existing file only
    // with `force`, and a place that can be written.
    static support::Result<RecordingWriter> prepare(const std::string& path, bool force);
    // Written once, at the end, replacing whatever is there.
    static RecordingWriter atEnd(const std::string& path) { return RecordingWriter(path); }

    // Puts the empty recording in place.
    support::Result<void> start(const Recording& recording) override;
    // After every frame: brings the file up to date once a second has passed since the last
    // time, so a crash or a kill loses at most that; on the disk itself every few seconds, so
    // a power cut loses little more. A failure is returned when it begins, to be said once.
    std::optional<std::string> frameDone(const Recording& recording,
                                         std::uint64_t framesCompleted) override;
    // Why the last write failed, while it is so: to be shown until a write works again.
    const std::optional<std::string>& failure() const override { return failure_; }
    // Writes the whole recording of the first `framesCompleted` frames.
    support::Result<void> finish(const Recording& recording,
                                 std::uint64_t framesCompleted) override;

  private:
    using Clock = std::chrono::steady_clock;
    explicit RecordingWriter(std::string path) : path_(std::move(path)) {}
    support::Result<void> write(const Recording& recording, std::uint64_t framesCompleted,
                                bool durable);

    std::string path_;
    // A regular file, brought up to date as the game goes.
    std::optional<RecordingFile> file_;
    Clock::time_point lastWrite_;
    Clock::time_point lastSync_;
    std::optional<std::string> failure_; // tried again quietly until a write works
};

} // namespace frontend
