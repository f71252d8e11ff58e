// The headless runner's command line with any arguments (NUL separates them): a run, help,
// version, or one clear line saying why not; never a crash or a hang. Paths stay inside a
// directory of the fuzzer's own: a '/' becomes '_' and an '@' names a file in that directory,
// so @FILE reads only what is made there: a script ("s"), a recording with its clock line ("r"),
// an empty file ("e"), a directory ("d") or nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fuzz_check.h"
#include "headless/options.h"

namespace {
std::string directory;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/zq-options-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr)
        std::abort();
    directory = std::string(name) + "/";
    std::FILE* script = std::fopen((directory + "s").c_str(), "wb");
    std::fputs("start wait 4 up+right*3 hold a+b 10\n", script);
    std::fclose(script);
    std::FILE* recording = std::fopen((directory + "r").c_str(), "wb");
    std::fputs("# recorded by zovrantequimbles\nclock 12:34:56\nwait 30\nhold start 2\n"
               "wait 40\nhold up+right 2\n# screenshot at frame 74: x.png\nwait 6\n",
               recording);
    std::fclose(recording);
    std::fclose(std::fopen((directory + "e").c_str(), "wb"));
    mkdir((directory + "d").c_str(), 0700);
    std::atexit([] {
        for (const char* name : {"s", "r", "e"})
            std::remove((directory + name).c_str());
        rmdir((directory + "d").c_str());
        rmdir(directory.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        char c = char(data[i]);
        if (c == '\0')
            arguments.emplace_back();
        else
            arguments.back() += c == '/' ? "_" : c == '@' ? "@" + directory : std::string(1, c);
    }
    headless::ParsedOptions parsed = headless::parseHeadlessOptions(arguments);
    if (parsed.outcome != frontend::ParseOutcome::error)
        FUZZ_CHECK(parsed.error.empty(), "an error message without an error");
    if (parsed.outcome == frontend::ParseOutcome::error) {
        FUZZ_CHECK(!parsed.error.empty(), "a refusal without a message");
        for (char c : parsed.error)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                       "the message holds control character %d", c);
    }
    if (parsed.outcome == frontend::ParseOutcome::run) {
        const headless::HeadlessOptions& options = parsed.options;
        FUZZ_CHECK(options.extraFrames <= frontend::maxScriptCount, "too many frames");
        if (options.clock)
            FUZZ_CHECK(options.clock->hours >= 0 && options.clock->hours < 24 &&
                           options.clock->minutes >= 0 && options.clock->minutes < 60 &&
                           options.clock->seconds >= 0 && options.clock->seconds < 60,
                       "clock %d:%d:%d", options.clock->hours, options.clock->minutes,
                       options.clock->seconds);
    }
    return 0;
}
