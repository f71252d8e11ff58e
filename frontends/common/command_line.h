// What every frontend's flag parser shares: walking "--flag value", "--flag=value" and bare
// "--flag" arguments, quoting them in messages, and what a parse comes to; the flags themselves
// are rows of a table (common/flag_table.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_model.h"
#include "support/message_text.h"

namespace frontend {

// A command line runs the program with its options, asks for the usage or the version (a bare
// --help or --version, wherever it stands, ends the parse), or is refused with a message.
enum class ParseOutcome { run, help, version, error };

template <typename Options> struct ParsedCommandLine {
    ParseOutcome outcome = ParseOutcome::run;
    Options options{};
    std::string error;

    static ParsedCommandLine refused(std::string message) {
        return {ParseOutcome::error, {}, std::move(message)};
    }
};

class CommandLine {
  public:
    explicit CommandLine(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    // --help or --version as the current flag, bare; nothing for any other flag.
    std::optional<ParseOutcome> answer() const;
    // Moves on to the next flag; false when none is left.
    bool next();
    const std::string& flag() const { return flag_; } // without any "=value"
    const std::string& written() const { return arguments_[index_]; }
    bool bare() const { return !inlineValue_.has_value(); }
    // The "=value", else the following argument, which is then used up; nullopt if neither,
    // and if the following argument is itself a flag.
    std::optional<std::string> value();

  private:
    const std::vector<std::string>& arguments_;
    std::size_t index_ = 0;
    bool started_ = false;
    std::string flag_;
    std::optional<std::string> inlineValue_;
};

// "--x": a flag, never the value of the one before it.
bool looksLikeFlag(std::string_view argument);

// What a program does with a command line that does not run it: prints the usage or
// "PROGRAM VERSION" on standard output and returns 0, or the refusal as one line on standard
// error and returns exitBadInput.
int answerCommandLine(ParseOutcome outcome, const std::string& error, const char* program,
                      const char* usage, const char* version);

} // namespace frontend
