#include "common/play_session_files.h"

#include <cstdio>

#include "common/recording_writer.h"
#include "support/exit_status.h"
#include "support/message_text.h"
#include "support/version.h"

namespace frontend {

support::Result<PlaySession> playSessionFromFlags(const TapeOptions& options,
                                                  const std::string& program) {
    PlaySetup setup;
    setup.program = program;
    setup.clock = options.clock;
    setup.fast = options.fast;
    if (options.replayPath) {
        support::Result<LoadedScript> loaded = loadKeyScriptFile(*options.replayPath, "recording");
        if (!loaded)
            return loaded.failure();
        setup.replay = std::move(loaded->script);
        setup.replayClock = loaded->clock;
    }
    if (options.recordPath) {
        support::Result<RecordingWriter> prepared =
            RecordingWriter::prepare(*options.recordPath, options.force);
        if (!prepared)
            return prepared.failure();
        setup.sink = std::make_unique<RecordingWriter>(std::move(*prepared));
        setup.record = true;
    }
    return PlaySession::make(std::move(setup));
}

std::optional<PlaySession> startPlay(ParseOutcome outcome, const std::string& error,
                                     const TapeOptions& options, const std::string& program,
                                     const std::string& usage, int& exitStatus) {
    if (outcome != ParseOutcome::run) {
        exitStatus = answerCommandLine(outcome, error, program.c_str(), usage.c_str(), ZQ_VERSION);
        return std::nullopt;
    }
    support::Result<PlaySession> session = playSessionFromFlags(options, program);
    if (!session) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(),
                     support::oneLine(session.error()).c_str());
        exitStatus = support::exitBadInput;
        return std::nullopt;
    }
    return std::move(*session);
}

} // namespace frontend
