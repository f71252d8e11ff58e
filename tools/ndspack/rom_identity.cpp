/*
 * Fills in the fixed names and codes of the ROM header, and six banner titles that differ by
 * language but share one version string, widened once to UTF-16.
 */
#include "rom_identity.h"

#include "support/version.h"

namespace ndspack {

namespace {

// Maps each byte to one UTF-16 unit, so it suits ASCII, not multi-byte UTF-8. The unsigned cast
// stops sign extension: 0xE9 gives 0x00E9, not 0xFFE9.
std::u16string widened(const char* text) {
    std::u16string wide;
    for (; *text != '\0'; ++text)
        wide += char16_t(static_cast<unsigned char>(*text));
    return wide;
}

} // namespace

void setGameIdentity(RomContents& contents) {
    contents.title = "ZOVRANTEQUIM";
    contents.gameCode = "KZQE";
    contents.makerCode = "00";
    // Three lines a language, as loaders show them: the name, what it is, the version.
    const std::u16string version = widened(ZQ_VERSION_NUMBER);
    contents.bannerTitles = {
        u"zovrantequimbles\nロボットが子ねこをさがす\nバージョン " + version,
        u"zovrantequimbles\nA robot looks for kitten\nversion " + version,
        u"zovrantequimbles\nUn robot cherche le chaton\nversion " + version,
        u"zovrantequimbles\nEin Roboter sucht das Kätzchen\nVersion " + version,
        u"zovrantequimbles\nUn robot cerca il gattino\nversione " + version,
        u"zovrantequimbles\nUn robot busca al gatito\nversión " + version,
    };
}

} // namespace ndspack
