// The headless runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/key_script.h"
#include "common/where_settings.h"
#include "host_model.h"

namespace headless {

struct HeadlessOptions {
    // --clock, else the key script's clock line; local time when neither.
    std::optional<host::ClockTime> clock;
    frontend::KeyScript keys;
    std::uint64_t extraFrames = 0;
    std::optional<std::string> pngPath;
    std::optional<std::string> recordPath; // the keys the game was given, as a recording
    bool text = false;
    bool state = false;
    bool check = false;             // the world model's rules after every pass
    bool messages = false;          // each text the game told, with its frame
    bool where = false;             // the where-am-I answer at the end
    frontend::WhereFlags whereList; // how it lists the things
};

using ParsedOptions = frontend::ParsedCommandLine<HeadlessOptions>;

ParsedOptions parseHeadlessOptions(const std::vector<std::string>& arguments);
// --help: every flag, from the table the command line is parsed by.
const std::string& headlessUsage();
// One line naming every flag, for a run with no arguments at all.
const std::string& headlessShortUsage();

} // namespace headless
