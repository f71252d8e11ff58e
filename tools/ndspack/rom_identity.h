// Who the ROM says it is: the header's names and the banner's titles in every language.
#pragma once

#include "nds_file.h"

namespace ndspack {

void setGameIdentity(RomContents& contents);

} // namespace ndspack
