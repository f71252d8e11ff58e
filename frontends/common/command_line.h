// What every frontend's flag parser shares: walking "--flag value", "--flag=value" and bare
// "--flag" arguments, quoting them in messages, and the --clock setting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_model.h"
#include "message_text.h"

namespace frontend {

class CommandLine {
  public:
    explicit CommandLine(const std::vector<std::string>& arguments) : arguments_(arguments) {}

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

// The value of --clock, or nullopt with the message for the user.
std::optional<host::ClockTime> clockOption(const std::optional<std::string>& value,
                                           std::string& error);

} // namespace frontend
