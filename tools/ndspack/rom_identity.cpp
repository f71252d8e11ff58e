#include "rom_identity.h"

namespace ndspack {

void setGameIdentity(RomContents& contents) {
    contents.title = "ZOVRANTEQUIM";
    contents.gameCode = "KZQE";
    contents.makerCode = "00";
    contents.bannerTitles = {
        u"zovrantequimbles\nロボットが子ねこをさがす",
        u"zovrantequimbles\nA robot looks for kitten",
        u"zovrantequimbles\nUn robot cherche le chaton",
        u"zovrantequimbles\nEin Roboter sucht das Kätzchen",
        u"zovrantequimbles\nUn robot cerca il gattino",
        u"zovrantequimbles\nUn robot busca al gatito",
    };
}

} // namespace ndspack
