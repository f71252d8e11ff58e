/*
 * Wraps a RecordingWriter as a RecordingSink and builds a PlaySession from the tape options.
 * prepare loads the replay first, then settles the tape's clock, then checks the recording path,
 * and the first failure is returned before a session exists. Without a record path the session
 * gets a null sink.
 */
#include "common/recording_file_sink.h"

#include "common/clock_setting.h"
#include "common/play_session.h"

namespace frontend {

namespace {

class RecordingFileSink final : public RecordingSink {
  public:
    explicit RecordingFileSink(RecordingWriter writer) : writer_(std::move(writer)) {}

    support::Result<void> start(const Recording& recording) override {
        return writer_.start(recording);
    }
    std::optional<std::string> frameDone(const Recording& recording,
                                         std::uint64_t framesCompleted) override {
        return writer_.frameDone(recording, framesCompleted);
    }
    const std::optional<std::string>& failure() const override { return writer_.failure(); }
    support::Result<void> finish(const Recording& recording,
                                 std::uint64_t framesCompleted) override {
        return writer_.finish(recording, framesCompleted);
    }

  private:
    RecordingWriter writer_;
};

} // namespace

std::unique_ptr<RecordingSink> recordingFileSink(RecordingWriter writer) {
    return std::make_unique<RecordingFileSink>(std::move(writer));
}

// Here rather than beside the session: it opens files, which the web build has no library for.
support::Result<PlaySession> PlaySession::prepare(const TapeOptions& options,
                                                  const std::string& program) {
    std::optional<host::ClockTime> clock = options.clock;
    std::optional<KeyScript> replay;
    if (options.replayPath) {
        support::Result<LoadedScript> loaded = loadKeyScriptFile(*options.replayPath, "recording");
        if (!loaded)
            return loaded.failure();
        // A clock from the options wins over the replayed recording's own, and local time serves
        // only when neither gives one: with 10:00:00 asked for, a recording that holds 09:00:00
        // replays at 10:00:00.
        if (!clock)
            clock = loaded->clock;
        replay = std::move(loaded->script);
    }
    KeyTape tape(clock ? *clock : localClock(), std::move(replay));
    std::unique_ptr<RecordingSink> sink;
    if (options.recordPath) {
        // The replay is already in memory here, so a bad one ends the call before the output path
        // is looked at. The empty recording is written later, by start.
        support::Result<RecordingWriter> prepared =
            RecordingWriter::prepare(*options.recordPath, options.force);
        if (!prepared)
            return prepared.failure();
        sink = recordingFileSink(std::move(*prepared));
        tape.record(program);
    }
    return PlaySession(program, std::move(tape), std::move(sink), options.fast);
}

} // namespace frontend
