// A program's flags as one table: each flag's name, the name of its value, one line of help
// and what it does to the options. The same rows parse the command line and write --help and
// the one-line usage, so no flag is taken that they do not name. The flags several programs
// take are declared once (common/shared_flags.h) and put in each program's table beside its
// own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "support/result.h"

namespace frontend {

// What the usage says of one flag.
struct FlagHelp {
    std::string_view name;     // "--scale"
    std::string_view argument; // "N"; empty for a flag that stands alone
    std::string_view help;     // one line, wrapped as the usage is printed
};

// "usage: PROGRAM [options]", the purpose, a row for every flag (--help and --version last),
// then `epilogue` as written.
std::string usageText(std::string_view program, std::string_view purpose,
                      const std::vector<FlagHelp>& flags, std::string_view epilogue);
// One line naming every flag: "usage: PROGRAM [--clock HH:MM:SS] ... [--help] [--version]".
std::string synopsisText(std::string_view program, const std::vector<FlagHelp>& flags);
// The refusal of a flag no row names, as it was written.
support::Failure unknownFlag(const CommandLine& line);

template <typename Options> struct Flag {
    FlagHelp about;
    // For a flag with a value: what "--flag needs" when none is given ("a file name").
    std::string_view needs;
    // Sets the flag's meaning in `options` from its value ("" for a flag that stands alone);
    // a failure is the one-line refusal.
    std::function<support::Result<void>(Options& options, const std::string& value)> take;
};

template <typename Options> class FlagTable {
  public:
    FlagTable(std::string_view program, std::string_view purpose,
              std::vector<std::vector<Flag<Options>>> groups, std::string_view epilogue = {})
        : program_(program), purpose_(purpose), epilogue_(epilogue) {
        for (std::vector<Flag<Options>>& group : groups)
            for (Flag<Options>& flag : group)
                flags_.push_back(std::move(flag));
    }

    // Takes the flags in the order given. A bare --help or --version, wherever it stands, ends
    // the parse with its outcome; the first flag refused ends it with the refusal.
    support::Result<ParseOutcome> parse(const std::vector<std::string>& arguments,
                                        Options& options) const {
        CommandLine line(arguments);
        while (line.next()) {
            if (std::optional<ParseOutcome> answer = line.answer())
                return *answer;
            const Flag<Options>* flag = find(line.flag());
            if (flag == nullptr || (flag->about.argument.empty() && !line.bare()))
                return unknownFlag(line);
            std::string value;
            if (!flag->about.argument.empty()) {
                std::optional<std::string> given = line.value();
                if (!given)
                    return support::failure(std::string(flag->about.name) + " needs " +
                                            std::string(flag->needs));
                value = std::move(*given);
            }
            if (support::Result<void> taken = flag->take(options, value); !taken)
                return taken.failure();
        }
        return ParseOutcome::run;
    }

    // The whole command line to a program's options: parsed, then made whole by `finish`
    // (flags that must go together, one that decides over another), whose failure is a
    // refusal as a flag's is.
    template <typename Program>
    ParsedCommandLine<Program>
    parseCommandLine(const std::vector<std::string>& arguments,
                     const std::function<support::Result<Program>(Options&)>& finish) const {
        Options options{};
        support::Result<ParseOutcome> outcome = parse(arguments, options);
        if (!outcome)
            return ParsedCommandLine<Program>::refused(outcome.error());
        if (*outcome != ParseOutcome::run)
            return {*outcome, {}, {}};
        support::Result<Program> finished = finish(options);
        if (!finished)
            return ParsedCommandLine<Program>::refused(finished.error());
        return {ParseOutcome::run, std::move(*finished), {}};
    }

    std::string usage() const { return usageText(program_, purpose_, help(), epilogue_); }
    std::string synopsis() const { return synopsisText(program_, help()); }
    std::vector<FlagHelp> help() const {
        std::vector<FlagHelp> rows;
        for (const Flag<Options>& flag : flags_)
            rows.push_back(flag.about);
        return rows;
    }

  private:
    const Flag<Options>* find(const std::string& name) const {
        for (const Flag<Options>& flag : flags_)
            if (flag.about.name == name)
                return &flag;
        return nullptr;
    }

    std::string_view program_;
    std::string_view purpose_;
    std::string_view epilogue_;
    std::vector<Flag<Options>> flags_;
};

} // namespace frontend
