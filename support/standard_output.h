// Standard output, checked: a program whose report could not be written (a full disk, a closed
// stdout, /dev/full) says so and fails, instead of exiting 0 with the report lost.
#pragma once

namespace support {

// Call first in main. A standard descriptor the program was started without is held by
// /dev/null opened the wrong way round, so that no file the program opens takes its number
// (a PNG would otherwise receive what is printed) and writing to a closed stdout still fails.
void holdStandardDescriptors();

// Call last, with the status main is about to return: flushes and closes standard output and,
// if anything written there was lost, prints one line naming the reason after `program: ` on
// stderr and returns 1 (unless the status already says failure).
int finishStandardOutput(const char* program, int status);

} // namespace support
