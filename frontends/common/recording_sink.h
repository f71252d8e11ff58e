// Where a play session puts its recording as the game goes: a file for the programs with
// --record (a RecordingWriter); none for a frontend that hands the tape's recording over
// itself (the page's download, the core's save states).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/recording.h"
#include "support/result.h"

namespace frontend {

class RecordingSink {
  public:
    virtual ~RecordingSink() = default;

    // Puts the empty recording in place.
    virtual support::Result<void> start(const Recording& recording) = 0;
    // After every frame; a failure is returned when it begins, to be said once.
    virtual std::optional<std::string> frameDone(const Recording& recording,
                                                 std::uint64_t framesCompleted) = 0;
    // Why the last write failed, while it is so.
    virtual const std::optional<std::string>& failure() const = 0;
    // Puts the whole recording of the first `framesCompleted` frames in place.
    virtual support::Result<void> finish(const Recording& recording,
                                         std::uint64_t framesCompleted) = 0;
};

} // namespace frontend
