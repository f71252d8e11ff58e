// ndspack: makes the .nds file from the two programs' raw images and the icon picture.
//   ndspack --arm9 FILE --arm9-address ADDRESS --arm7 FILE --arm7-address ADDRESS
//           --icon PNG --output FILE
// Bad input gets one line on stderr and exit status 2 (exitBadInput); the output appears whole or
// not at all.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "icon.h"
#include "nds_file.h"
#include "png_reader.h"
#include "rom_identity.h"
#include "support/exit_status.h"
#include "support/message_text.h"
#include "support/output_file.h"
#include "support/result.h"
#include "support/standard_output.h"

namespace {

using support::failure;
using support::Result;

const char* const usage = "usage: ndspack --arm9 FILE --arm9-address ADDRESS --arm7 FILE "
                          "--arm7-address ADDRESS --icon PNG --output FILE";

std::string quoted(const std::string& text) {
    return support::quotedArgument(text);
}

Result<std::map<std::string, std::string>> parseArguments(int argc, char** argv) {
    const char* const names[] = {"--arm9",         "--arm9-address", "--arm7",
                                 "--arm7-address", "--icon",         "--output"};
    std::map<std::string, std::string> values;
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (std::find(std::begin(names), std::end(names), name) == std::end(names))
            return failure("unknown option " + quoted(name) + "; " + usage);
        // "--output --icon" forgot the value; a file really named so is "./--icon".
        if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
            return failure(name + " needs a value");
        if (!values.emplace(name, argv[i + 1]).second)
            return failure(name + " given twice");
    }
    for (const char* name : names)
        if (!values.count(name))
            return failure(std::string("missing ") + name + "; " + usage);
    return values;
}

// Decimal digits, or "0x" and hex digits: nothing else, no sign, no space.
Result<std::uint32_t> parseAddress(const std::string& text) {
    bool hex = text.rfind("0x", 0) == 0;
    std::string_view digits = std::string_view(text).substr(hex ? 2 : 0);
    std::uint64_t value = 0;
    bool good = !digits.empty();
    for (char c : digits) {
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0) {
            good = false;
            break;
        }
        value = value * (hex ? 16 : 10) + std::uint64_t(digit);
        if (value > 0xFFFFFFFFu) {
            good = false;
            break;
        }
    }
    if (!good)
        return failure(quoted(text) + " is not an address (decimal digits, or 0x and hex digits)");
    return std::uint32_t(value);
}

// No program for the DS is larger than its 4 MiB of main memory.
constexpr std::size_t maxProgramBytes = 4 * 1024 * 1024;

// Reads at most one byte past the limit, so that an endless file (/dev/zero, a pipe) is
// refused rather than read until memory runs out.
Result<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return failure("cannot open " + quoted(path) + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(maxProgramBytes + 1);
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    int readError = std::ferror(file) ? errno : 0; // a directory opens but cannot be read
    std::fclose(file);
    if (readError != 0)
        return failure("cannot read " + quoted(path) + ": " + std::strerror(readError));
    if (got > maxProgramBytes)
        return failure(quoted(path) + " is larger than the DS's 4 MiB of main memory");
    bytes.resize(got);
    return bytes;
}

Result<ndspack::Program> readProgram(const std::string& path, const std::string& address) {
    Result<std::vector<std::uint8_t>> image = readFile(path);
    if (!image)
        return image.failure();
    Result<std::uint32_t> loadAddress = parseAddress(address);
    if (!loadAddress)
        return loadAddress.failure();
    return ndspack::Program{std::move(*image), *loadAddress};
}

Result<void> pack(int argc, char** argv) {
    Result<std::map<std::string, std::string>> parsed = parseArguments(argc, argv);
    if (!parsed)
        return parsed.failure();
    std::map<std::string, std::string>& options = *parsed;
    ndspack::RomContents contents;
    ndspack::setGameIdentity(contents);
    Result<ndspack::Program> arm9 = readProgram(options["--arm9"], options["--arm9-address"]);
    if (!arm9)
        return arm9.failure();
    contents.arm9 = std::move(*arm9);
    Result<ndspack::Program> arm7 = readProgram(options["--arm7"], options["--arm7-address"]);
    if (!arm7)
        return arm7.failure();
    contents.arm7 = std::move(*arm7);
    Result<ndspack::IndexedImage> picture = ndspack::readIndexedPng(options["--icon"]);
    if (!picture)
        return picture.failure();
    Result<ndspack::Icon> icon = ndspack::makeIcon(*picture);
    if (!icon)
        return icon.failure();
    contents.icon = *icon;
    Result<std::vector<std::uint8_t>> rom = ndspack::buildRom(contents);
    if (!rom)
        return rom.failure();
    return support::writeOutputFile(options["--output"], *rom, {.what = "ROM"});
}

int run(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::puts(usage);
        return support::exitSuccess;
    }
    // Out of memory is the one exception left, from the containers.
    try {
        Result<void> packed = pack(argc, argv);
        if (packed)
            return support::exitSuccess;
        std::fprintf(stderr, "ndspack: %s\n", packed.error().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ndspack: %s\n", error.what());
    }
    return support::exitBadInput;
}
} // namespace

int main(int argc, char** argv) {
    support::holdStandardDescriptors();
    return support::finishStandardOutput("ndspack", run(argc, argv));
}
