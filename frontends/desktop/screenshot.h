// F12: both screens as a PNG in the user's pictures folder, at the DS's own size, named by the
// time.
#pragma once

#include <ctime>
#include <string>

#include "host_model.h"
#include "support/result.h"

namespace desktop {

// "zovrantequimbles-20261222-171500.png"; a second try in the same second adds "-2", and so on.
std::string screenshotName(const std::tm& when, int attempt);
// Writes a new file in `folder`/zovrantequimbles, made if missing, never over an existing one.
// Returns its path.
support::Result<std::string> saveScreenshot(const host::Screens& screens,
                                            const std::string& folder);

} // namespace desktop
