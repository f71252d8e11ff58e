// A play session made from the flags of a program a player plays: the recording --replay names
// read, the file --record names checked, both before anything is shown. Apart from the session
// itself: the page has no files.
#pragma once

#include <optional>
#include <string>

#include "common/command_line.h"
#include "common/key_tape.h"
#include "common/play_session.h"
#include "support/result.h"

namespace frontend {

// `program` ("zovrantequimbles") begins the session's messages and names the recording's maker.
support::Result<PlaySession> playSessionFromFlags(const TapeOptions& options,
                                                  const std::string& program);

// How the window and the terminal begin: the command line parsed, then the session made from
// its options. Without a session the program ends with `exitStatus`: the usage or the version
// was printed, or the refusal said on stderr.
template <typename Options> struct PlayStart {
    Options options;
    std::optional<PlaySession> session;
    int exitStatus = 0;
};

std::optional<PlaySession> startPlay(ParseOutcome outcome, const std::string& error,
                                     const TapeOptions& options, const std::string& program,
                                     const std::string& usage, int& exitStatus);

template <typename Options>
PlayStart<Options> startPlay(const ParsedCommandLine<Options>& parsed, const std::string& program,
                             const std::string& usage) {
    PlayStart<Options> start{parsed.options, std::nullopt, 0};
    start.session =
        startPlay(parsed.outcome, parsed.error, parsed.options, program, usage, start.exitStatus);
    return start;
}

} // namespace frontend
