#include "common/command_line.h"

#include <iostream>

#include "support/exit_status.h"

namespace frontend {

bool CommandLine::next() {
    // The first call stays at index 0; later ones step past the current flag, or past the value
    // that value() used up.
    if (started_)
        ++index_;
    started_ = true;
    if (index_ >= arguments_.size())
        return false;
    flag_ = arguments_[index_];
    inlineValue_.reset();
    std::size_t equals = flag_.find('=');
    if (flag_.rfind("--", 0) == 0 && equals != std::string::npos) {
        // "--clock=12:00:00" becomes "--clock" and "12:00:00"; "--x=" leaves an empty value, which
        // still counts as given.
        inlineValue_ = flag_.substr(equals + 1);
        flag_.resize(equals);
    }
    return true;
}

std::optional<std::string> CommandLine::value() {
    if (inlineValue_)
        return inlineValue_;
    // "--png --state" forgot the file name; a file really named so is "./--state".
    if (index_ + 1 < arguments_.size() && !looksLikeFlag(arguments_[index_ + 1]))
        return arguments_[++index_];
    return std::nullopt;
}

bool looksLikeFlag(std::string_view argument) {
    return argument.size() > 2 && argument.substr(0, 2) == "--";
}

std::optional<ParseOutcome> CommandLine::answer() const {
    if (flag_ == "--help" && bare())
        return ParseOutcome::help;
    if (flag_ == "--version" && bare())
        return ParseOutcome::version;
    return std::nullopt;
}

int answerCommandLine(ParseOutcome outcome, const std::string& error, const char* program,
                      const char* usage, const char* version) {
    switch (outcome) {
    case ParseOutcome::help:
        std::cout << usage;
        return support::exitSuccess;
    case ParseOutcome::version:
        std::cout << program << " " << version << "\n";
        return support::exitSuccess;
    case ParseOutcome::error:
    case ParseOutcome::run:
        break;
    }
    std::cerr << program << ": " << support::oneLine(error) << "\n";
    return support::exitBadInput;
}

} // namespace frontend
