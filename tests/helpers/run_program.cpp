/*
 * Runs a program through the shell and collects its exit status and both output streams, and reads
 * PNG files back as RGB pixels. Standard error goes to a temporary file, so the one pipe can be
 * drained without the program blocking on a second.
 */
#include "run_program.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    char errorsPath[] = "/tmp/zq-test-stderr-XXXXXX";
    // Fills in the X's of errorsPath in place, so it must come before the command is built.
    int descriptor = mkstemp(errorsPath);
    if (descriptor >= 0)
        close(descriptor);
    std::string command = shellQuoted(program);
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    command += " 2>" + shellQuoted(errorsPath) + " </dev/null";
    ProgramResult result{-1, {}, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    // Waits for the program to end, so its errors are complete before they are read.
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsPath);
    std::ostringstream text;
    text << errors.rdbuf();
    result.errors = text.str();
    unlink(errorsPath);
    return result;
}

RgbImage readPng(const std::string& path) {
    RgbImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    png.format = PNG_FORMAT_RGB;
    // The size depends on the format, so that is set first.
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        image.pixels.clear();
        return image;
    }
    // Set only after a full read, so a failure leaves 0 x 0.
    image.width = int(png.width);
    image.height = int(png.height);
    return image;
}

} // namespace test
