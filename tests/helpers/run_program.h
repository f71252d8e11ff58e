// Runs one of our programs as a separate process, as a person or a script would.
#pragma once

#include <string>
#include <vector>

namespace test {

struct ProgramResult {
    int status;         // exit status, or -1 if it did not exit normally
    std::string output; // standard output
    std::string errors; // standard error
};

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments);

// An RGB PNG as rows of 8-bit channels; empty if it cannot be read.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // r, g, b per pixel
};
RgbImage readPng(const std::string& path);

} // namespace test
