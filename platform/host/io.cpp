// The I/O address decoder: one line per register, each write masked to the bits that exist.
#include <string>

#include "ds_machine.h"
#include "model_state.h"

namespace host {

namespace {

[[noreturn]] void unknownRegister(const char* access, std::uint32_t address) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "the game %s I/O register 0x%08X, which the model does not have", access,
                  address);
    throw ModelStop(text);
}

std::int32_t referencePoint(std::uint32_t value) {
    // 28-bit signed 20.8 fixed point.
    return std::int32_t(value << 4) >> 4;
}

// Which half of which reference point a register offset in 0x28-0x3E names.
struct ReferenceHalf {
    int bg; // 0: BG2, 1: BG3
    bool isY;
    bool high; // bits 16-27
};

ReferenceHalf referenceHalf(std::uint32_t offset) {
    int bg = offset >= 0x38 ? 1 : 0;
    std::uint32_t base = bg == 0 ? 0x28 : 0x38;
    return {bg, offset >= base + 4, (offset & 2) != 0};
}

// Engine registers sit at the same offsets in both engines' blocks.
bool writeEngine16(Engine& e, std::uint32_t offset, std::uint16_t value) {
    switch (offset) {
    case 0x00:
        e.displayControl = (e.displayControl & 0xFFFF0000) | value;
        return true;
    case 0x02:
        e.displayControl = (e.displayControl & 0x0000FFFF) | (std::uint32_t(value) << 16);
        return true;
    case 0x08:
    case 0x0A:
    case 0x0C:
    case 0x0E:
        e.bgControl[(offset - 0x08) / 2] = value;
        return true;
    case 0x10:
    case 0x14:
    case 0x18:
    case 0x1C:
        e.scrollX[(offset - 0x10) / 4] = value & 0x1FF;
        return true;
    case 0x12:
    case 0x16:
    case 0x1A:
    case 0x1E:
        e.scrollY[(offset - 0x12) / 4] = value & 0x1FF;
        return true;
    case 0x20:
    case 0x30:
        e.pa[(offset - 0x20) / 0x10] = std::int16_t(value);
        return true;
    case 0x22:
    case 0x32:
        e.pb[(offset - 0x22) / 0x10] = std::int16_t(value);
        return true;
    case 0x24:
    case 0x34:
        e.pc[(offset - 0x24) / 0x10] = std::int16_t(value);
        return true;
    case 0x26:
    case 0x36:
        e.pd[(offset - 0x26) / 0x10] = std::int16_t(value);
        return true;
    case 0x28:
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x38:
    case 0x3A:
    case 0x3C:
    case 0x3E: {
        // A write also reloads the point the scan-out advances.
        ReferenceHalf half = referenceHalf(offset);
        std::int32_t& point = half.isY ? e.refY[half.bg] : e.refX[half.bg];
        std::uint32_t raw = std::uint32_t(point);
        raw = half.high ? (raw & 0x0000FFFF) | (std::uint32_t(value) << 16)
                        : (raw & 0xFFFF0000) | value;
        point = referencePoint(raw);
        (half.isY ? e.lineY[half.bg] : e.lineX[half.bg]) = point;
        return true;
    }
    default:
        return false;
    }
}

bool readEngine16(const Engine& e, std::uint32_t offset, std::uint16_t& value) {
    switch (offset) {
    case 0x00:
        value = std::uint16_t(e.displayControl);
        return true;
    case 0x02:
        value = std::uint16_t(e.displayControl >> 16);
        return true;
    case 0x08:
    case 0x0A:
    case 0x0C:
    case 0x0E:
        value = e.bgControl[(offset - 0x08) / 2];
        return true;
    case 0x10:
    case 0x14:
    case 0x18:
    case 0x1C:
        value = e.scrollX[(offset - 0x10) / 4];
        return true;
    case 0x12:
    case 0x16:
    case 0x1A:
    case 0x1E:
        value = e.scrollY[(offset - 0x12) / 4];
        return true;
    case 0x20:
    case 0x30:
        value = std::uint16_t(e.pa[(offset - 0x20) / 0x10]);
        return true;
    case 0x22:
    case 0x32:
        value = std::uint16_t(e.pb[(offset - 0x22) / 0x10]);
        return true;
    case 0x24:
    case 0x34:
        value = std::uint16_t(e.pc[(offset - 0x24) / 0x10]);
        return true;
    case 0x26:
    case 0x36:
        value = std::uint16_t(e.pd[(offset - 0x26) / 0x10]);
        return true;
    case 0x28:
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x38:
    case 0x3A:
    case 0x3C:
    case 0x3E: {
        ReferenceHalf half = referenceHalf(offset);
        std::uint32_t raw =
            std::uint32_t(half.isY ? e.refY[half.bg] : e.refX[half.bg]) & 0x0FFFFFFF;
        value = std::uint16_t(half.high ? raw >> 16 : raw);
        return true;
    }
    default:
        return false;
    }
}

std::uint16_t displayStatusNow() {
    int line = int(model.line % linesPerFrame);
    bool blank = line >= firstBlankLine && line < linesPerFrame - 1;
    return std::uint16_t((model.displayStatus & 0xFFB8) | (blank ? 1 : 0));
}

} // namespace

void ioWrite16(std::uint32_t address, std::uint16_t value) {
    if (address >= 0x04000000 && address < 0x04000060 &&
        writeEngine16(model.engine[0], address - 0x04000000, value))
        return;
    if (address >= 0x04001000 && address < 0x04001060 &&
        writeEngine16(model.engine[1], address - 0x04001000, value))
        return;
    switch (address) {
    case 0x04000004:
        model.displayStatus = value & 0xFFB8;
        return; // display status: IRQ enables
    case 0x04000006:
        return; // scanline counter: not set by us
    case 0x04000130:
        return; // key register: read only
    case 0x04000208:
        model.interruptMasterEnable = value & 1;
        return;
    case 0x04000210:
        model.interruptEnable = (model.interruptEnable & 0xFFFF0000) | value;
        return;
    case 0x04000212:
        model.interruptEnable = (model.interruptEnable & 0xFFFF) | (std::uint32_t(value) << 16);
        return;
    case 0x04000214:
        model.interruptFlags &= ~std::uint32_t(value);
        return; // acknowledge
    case 0x04000216:
        model.interruptFlags &= ~(std::uint32_t(value) << 16);
        return;
    case 0x04000240:
        ioWrite8(address, std::uint8_t(value));
        ioWrite8(address + 1, std::uint8_t(value >> 8));
        return;
    case 0x04000242:
        ioWrite8(address, std::uint8_t(value));
        ioWrite8(address + 1, std::uint8_t(value >> 8));
        return;
    case 0x04000304:
        model.powerControl = value & 0x820F;
        return; // power control
    default:
        unknownRegister("wrote", address);
    }
}

std::uint16_t ioRead16(std::uint32_t address) {
    std::uint16_t value = 0;
    if (address >= 0x04000000 && address < 0x04000060 &&
        readEngine16(model.engine[0], address - 0x04000000, value))
        return value;
    if (address >= 0x04001000 && address < 0x04001060 &&
        readEngine16(model.engine[1], address - 0x04001000, value))
        return value;
    switch (address) {
    case 0x04000004:
        return displayStatusNow();
    case 0x04000006: // the scanline counter: reading it spends the rest of the line
        advanceLine();
        return std::uint16_t(model.line % linesPerFrame);
    case 0x04000130:
        return keyRegister(); // the key register: a sample spends the rest of the line
    case 0x04000208:
        return model.interruptMasterEnable;
    case 0x04000210:
        return std::uint16_t(model.interruptEnable);
    case 0x04000212:
        return std::uint16_t(model.interruptEnable >> 16);
    case 0x04000214:
        return std::uint16_t(model.interruptFlags);
    case 0x04000216:
        return std::uint16_t(model.interruptFlags >> 16);
    case 0x04000240:
        return std::uint16_t(model.vramControl[0] | (model.vramControl[1] << 8));
    case 0x04000242:
        return std::uint16_t(model.vramControl[2] | (model.vramControl[3] << 8));
    case 0x04000304:
        return model.powerControl;
    default:
        unknownRegister("read", address);
    }
}

void ioWrite8(std::uint32_t address, std::uint8_t value) {
    if (address >= 0x04000240 && address <= 0x04000243) {
        model.vramControl[address - 0x04000240] = value & 0x9F; // VRAM bank control
        rebuildVramMapping();
        return;
    }
    std::uint32_t aligned = address & ~1u;
    std::uint16_t old = ioRead16(aligned);
    ioWrite16(aligned, (address & 1) ? std::uint16_t((old & 0x00FF) | (value << 8))
                                     : std::uint16_t((old & 0xFF00) | value));
}

std::uint8_t ioRead8(std::uint32_t address) {
    if (address >= 0x04000240 && address <= 0x04000243)
        return model.vramControl[address - 0x04000240];
    std::uint16_t word = ioRead16(address & ~1u);
    return std::uint8_t((address & 1) ? word >> 8 : word);
}

void ioWrite32(std::uint32_t address, std::uint32_t value) {
    ioWrite16(address, std::uint16_t(value));
    ioWrite16(address + 2, std::uint16_t(value >> 16));
}

std::uint32_t ioRead32(std::uint32_t address) {
    std::uint32_t low = ioRead16(address);
    return low | (std::uint32_t(ioRead16(address + 2)) << 16);
}

} // namespace host
