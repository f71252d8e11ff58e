// Reads an indexed (palette) PNG as indices and its palette.
#pragma once

#include <string>

#include "icon.h"
#include "support/result.h"

namespace ndspack {

// Fails when the file is missing, is not a PNG or has no palette.
support::Result<IndexedImage> readIndexedPng(const std::string& path);

} // namespace ndspack
