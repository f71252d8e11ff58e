// Both screens as one PNG, written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_model.h"
#include "support/output_file.h"
#include "support/result.h"

namespace frontend {

// Upper screen above lower, 256 x 384 RGB, as the bytes of a PNG file.
std::vector<std::uint8_t> encodePng(const host::Screens& screens);

// A PNG file being prepared: the output file is opened at once, so that a path that cannot be
// written is found before any work is done.
class PendingPng {
  public:
    // With `keepExisting`, committing over an existing file fails with EEXIST.
    static support::Result<PendingPng> open(const std::string& path, bool keepExisting = false);

    support::Result<void> commit(const host::Screens& screens);
    int lastErrorNumber() const { return file_.lastErrorNumber(); }

  private:
    explicit PendingPng(support::OutputFile file) : file_(std::move(file)) {}
    support::OutputFile file_;
};

} // namespace frontend
