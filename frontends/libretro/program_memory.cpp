#include "libretro/program_memory.h"

#include <cstring>
#include <string>

#include "ds_services_state.h"
#include "pg/pg.h"
#include "robot/robot.h"

namespace libretro {

namespace {

template <typename T> MemoryRegion region(std::string_view symbol, T& global) {
    return {symbol, &global, sizeof global};
}

std::string& powerOnImage() {
    static std::string image;
    return image;
}

} // namespace

const std::vector<MemoryRegion>& programMemory() {
    static const std::vector<MemoryRegion> regions{
        region("robot", robot),
        region("kitten", kitten),
        region("empty", empty),
        region("bogus", bogus),
        region("bogus_messages", bogus_messages),
        region("used_messages", used_messages),
        region("screen", screen),
        region("kittenFound", kittenFound),
        region("screenMessage", screenMessage),
        region("frontBuffer", frontBuffer),
        region("backBuffer", backBuffer),
        region("ds::servicesMemory", ds::servicesMemory),
    };
    return regions;
}

void keepPowerOnImage() {
    std::string& image = powerOnImage();
    if (!image.empty())
        return;
    for (const MemoryRegion& each : programMemory())
        image.append(static_cast<const char*>(each.address), each.size);
}

void restorePowerOnImage() {
    const char* from = powerOnImage().data();
    for (const MemoryRegion& each : programMemory()) {
        std::memcpy(each.address, from, each.size);
        from += each.size;
    }
}

} // namespace libretro
