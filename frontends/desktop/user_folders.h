// Where the window keeps the user's things, by the XDG base and user directory rules: the
// settings under $XDG_CONFIG_HOME (else ~/.config), screenshots in the pictures folder that
// user-dirs.dirs names (else the home folder), each in a zovrantequimbles folder of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "support/result.h"

namespace desktop {

// Looks up an environment variable; nullptr when unset. std::getenv by default.
using Environment = std::function<const char*(const char*)>;
const char* processEnvironment(const char* name);

// The XDG configuration folder: $XDG_CONFIG_HOME if absolute, else $HOME/.config.
std::string configFolder(const Environment& environment = processEnvironment);
// The user's pictures folder: XDG_PICTURES_DIR from the environment or from user-dirs.dirs
// in the configuration folder ("$HOME/..." or an absolute path), else the home folder.
// Fails where user-dirs.dirs is there but cannot be read.
support::Result<std::string> picturesFolder(const Environment& environment = processEnvironment);

} // namespace desktop
