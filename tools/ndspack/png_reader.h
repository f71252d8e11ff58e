// Reads an indexed (palette) PNG as indices and its palette.
#pragma once

#include <string>

#include "icon.h"

namespace ndspack {

// Throws PackError when the file is missing, is not a PNG or has no palette.
IndexedImage readIndexedPng(const std::string& path);

} // namespace ndspack
