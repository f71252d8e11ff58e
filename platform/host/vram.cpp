// VRAM bank mapping, rebuilt from scratch on every bank-control write, and the translation of
// DS addresses the game holds pointers to.
#include <cstdio>

#include "ds_access.h"
#include "model_state.h"

namespace host {

namespace {

constexpr std::uint32_t transferRegionAddress = 0x027FF000;

[[noreturn]] void refuseMapping(int bank, std::uint8_t control) {
    char text[128];
    std::snprintf(
        text, sizeof text,
        "VRAM bank %c set to 0x%02X (use %d, offset %d), a mapping the model does not implement",
        'A' + bank, control, control & 7, (control >> 3) & 3);
    throw ModelStop(text);
}

void mapPages(Engine& engine, std::uint32_t offset, std::uint8_t* bank) {
    for (std::uint32_t page = 0; page < bankSize / pageSize; ++page)
        engine.bgPages[offset / pageSize + page] = bank + page * pageSize;
}

} // namespace

void rebuildVramMapping() {
    for (Engine& engine : model.engine)
        engine.bgPages.fill(nullptr);
    for (int bank = 0; bank < 4; ++bank) {
        std::uint8_t control = model.vramControl[bank];
        if ((control & 0x80) == 0)
            continue; // disabled
        int use = control & 7;
        int offset = (control >> 3) & 3;
        std::uint8_t* memory = model.vram.data() + bank * bankSize;
        if (use == 0 && offset == 0)
            continue; // the LCD controller: nothing the engines see
        if (use == 1 && offset == bank && bank < 2)
            mapPages(model.engine[0], std::uint32_t(offset) * bankSize, memory); // A, B: main BG
        else if (use == 4 && offset == 0 && bank == 2)
            mapPages(model.engine[1], 0, memory); // C: sub BG
        else
            refuseMapping(bank, control);
    }
}

namespace {

// Background memory of one engine as mapped now; the run stops where no bank is mapped.
void* backgroundAddress(int engineIndex, std::uint32_t address, std::uint32_t start) {
    std::uint32_t offset = address - start;
    std::uint8_t* page = model.engine[engineIndex].bgPages[offset / pageSize];
    if (page != nullptr)
        return page + offset % pageSize;
    char text[128];
    std::snprintf(text, sizeof text,
                  "the game addressed 0x%08X, %s background memory with no VRAM bank mapped there",
                  address, engineIndex == 0 ? "main" : "sub");
    throw ModelStop(text);
}

} // namespace

void* dsAddress(std::uint32_t address) {
    if (address >= 0x05000000 && address < 0x05000800)
        return reinterpret_cast<std::uint8_t*>(model.palette.data()) + (address - 0x05000000);
    if (address >= 0x06000000 && address < 0x06080000)
        return backgroundAddress(0, address, 0x06000000);
    if (address >= 0x06200000 && address < 0x06220000)
        return backgroundAddress(1, address, 0x06200000);
    if (address >= transferRegionAddress &&
        address < transferRegionAddress + model.transferRegion.size())
        return model.transferRegion.data() + (address - transferRegionAddress);
    char text[96];
    std::snprintf(text, sizeof text, "the game addressed 0x%08X, memory the model does not have",
                  address);
    throw ModelStop(text);
}

} // namespace host
