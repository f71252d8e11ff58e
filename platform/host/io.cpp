// The I/O address decoder. Registers are decoded a halfword at a time; an access of 8, 16 or
// 32 bits reaches each halfword it covers with a mask of the byte lanes it touches, so a write
// changes only those bits and never reads the register first.
#include <cstdio>

#include "ds_access.h"
#include "model_state.h"

namespace host {

namespace {

// One halfword register: what a read returns and what a write does to the bits in its mask.
// `index` picks the engine's background, affine set or half; `engine` is null outside the
// engines' blocks.
struct Register {
    std::uint16_t (*read)(Engine* engine, int index);
    void (*write)(Engine* engine, int index, std::uint16_t value, std::uint16_t mask);
};

template <typename T> void setBits(T& field, std::uint16_t value, std::uint16_t mask) {
    field = T((field & ~T(mask)) | (value & mask));
}

// Write to one 16-bit half of a 32-bit field.
void setHalf(std::uint32_t& field, int half, std::uint16_t value, std::uint16_t mask) {
    int shift = 16 * half;
    field = (field & ~(std::uint32_t(mask) << shift)) | (std::uint32_t(value & mask) << shift);
}

std::int32_t referencePoint(std::uint32_t value) {
    // 28-bit signed 20.8 fixed point.
    return std::int32_t(value << 4) >> 4;
}

// The engines' registers; `index` as decodeEngine gives it.
const Register displayControl{
    [](Engine* e, int half) { return std::uint16_t(e->displayControl >> (16 * half)); },
    [](Engine* e, int half, std::uint16_t v, std::uint16_t m) {
        setHalf(e->displayControl, half, v, m);
    }};
const Register bgControl{
    [](Engine* e, int bg) { return e->bgControl[bg]; },
    [](Engine* e, int bg, std::uint16_t v, std::uint16_t m) { setBits(e->bgControl[bg], v, m); }};
// Write to one of the BG offset registers: 9 bits.
const Register scrollX{[](Engine* e, int bg) { return e->scrollX[bg]; },
                       [](Engine* e, int bg, std::uint16_t v, std::uint16_t m) {
                           setBits(e->scrollX[bg], v & 0x1FF, m);
                       }};
const Register scrollY{[](Engine* e, int bg) { return e->scrollY[bg]; },
                       [](Engine* e, int bg, std::uint16_t v, std::uint16_t m) {
                           setBits(e->scrollY[bg], v & 0x1FF, m);
                       }};
// The affine parameters, one register per parameter and affine background.
template <std::array<std::int16_t, 2> Engine::*Parameter>
const Register affineParameter{
    [](Engine* e, int affine) { return std::uint16_t((e->*Parameter)[affine]); },
    [](Engine* e, int affine, std::uint16_t v, std::uint16_t m) {
        setBits((e->*Parameter)[affine], v, m);
    }};
// A reference point's halves: index bit 0 the high half (bits 16-27), bit 1 the Y point,
// bit 2 BG3. A write also reloads the point the scan-out advances.
std::int32_t& referenceOf(Engine* e, int index) {
    return (index & 2) ? e->refY[index >> 2] : e->refX[index >> 2];
}
const Register referenceHalf{[](Engine* e, int index) {
                                 std::uint32_t raw =
                                     std::uint32_t(referenceOf(e, index)) & 0x0FFFFFFF;
                                 return std::uint16_t(raw >> (16 * (index & 1)));
                             },
                             [](Engine* e, int index, std::uint16_t v, std::uint16_t m) {
                                 std::int32_t& point = referenceOf(e, index);
                                 std::uint32_t raw = std::uint32_t(point);
                                 setHalf(raw, index & 1, v, m);
                                 point = referencePoint(raw);
                                 ((index & 2) ? e->lineY : e->lineX)[index >> 2] = point;
                             }};

// Registers outside the engines.
std::uint16_t displayStatusNow() {
    int line = lineInFrame();
    bool blank = line >= firstBlankLine && line < linesPerFrame - 1;
    return std::uint16_t((model.displayStatus & 0xFFB8) | (blank ? 1 : 0));
}
void ignoreWrite(Engine*, int, std::uint16_t, std::uint16_t) {}

const Register displayStatus{[](Engine*, int) { return displayStatusNow(); },
                             [](Engine*, int, std::uint16_t v, std::uint16_t m) {
                                 setBits(model.displayStatus, v & 0xFFB8, m); // IRQ enables
                             }};
// Read only: its reads take time.
const Register scanlineCounter{[](Engine*, int) { return readScanlineCounter(); }, ignoreWrite};
const Register keyInput{[](Engine*, int) { return readKeyRegister(); }, ignoreWrite};
const Register interruptMaster{[](Engine*, int) { return model.interruptMasterEnable; },
                               [](Engine*, int, std::uint16_t v, std::uint16_t m) {
                                   setBits(model.interruptMasterEnable, v & 1, m);
                               }};
const Register interruptEnable{
    [](Engine*, int half) { return std::uint16_t(model.interruptEnable >> (16 * half)); },
    [](Engine*, int half, std::uint16_t v, std::uint16_t m) {
        setHalf(model.interruptEnable, half, v, m);
    }};
// Writing 1 to a flag acknowledges it.
const Register interruptFlags{
    [](Engine*, int half) { return std::uint16_t(model.interruptFlags >> (16 * half)); },
    [](Engine*, int half, std::uint16_t v, std::uint16_t m) {
        model.interruptFlags &= ~(std::uint32_t(v & m) << (16 * half));
    }};
// Two byte registers of bank control per halfword; the mapping is rebuilt per byte written.
const Register vramControl{
    [](Engine*, int pair) {
        return std::uint16_t(model.vramControl[2 * pair] | (model.vramControl[2 * pair + 1] << 8));
    },
    [](Engine*, int pair, std::uint16_t v, std::uint16_t m) {
        for (int lane = 0; lane < 2; ++lane) {
            if ((m >> (8 * lane)) & 0xFF) {
                model.vramControl[2 * pair + lane] = std::uint8_t((v >> (8 * lane)) & 0x9F);
                rebuildVramMapping();
            }
        }
    }};
const Register powerControl{[](Engine*, int) { return model.powerControl; },
                            [](Engine*, int, std::uint16_t v, std::uint16_t m) {
                                setBits(model.powerControl, v & 0x820F, m);
                            }};

struct Decoded {
    const Register* reg = nullptr;
    Engine* engine = nullptr;
    int index = 0;
};

// Engine registers sit at the same offsets in both engines' blocks.
Decoded decodeEngine(Engine& e, std::uint32_t offset) {
    switch (offset) {
    case 0x00: // display control
    case 0x02:
        return {&displayControl, &e, int(offset / 2)};
    case 0x08: // BG0-BG3 control
    case 0x0A:
    case 0x0C:
    case 0x0E:
        return {&bgControl, &e, int((offset - 0x08) / 2)};
    case 0x10: // BG0-BG3 horizontal offset
    case 0x14:
    case 0x18:
    case 0x1C:
        return {&scrollX, &e, int((offset - 0x10) / 4)};
    case 0x12: // BG0-BG3 vertical offset
    case 0x16:
    case 0x1A:
    case 0x1E:
        return {&scrollY, &e, int((offset - 0x12) / 4)};
    case 0x20: // BG2/BG3 affine parameters
    case 0x30:
        return {&affineParameter<&Engine::pa>, &e, int((offset - 0x20) / 0x10)};
    case 0x22:
    case 0x32:
        return {&affineParameter<&Engine::pb>, &e, int((offset - 0x22) / 0x10)};
    case 0x24:
    case 0x34:
        return {&affineParameter<&Engine::pc>, &e, int((offset - 0x24) / 0x10)};
    case 0x26:
    case 0x36:
        return {&affineParameter<&Engine::pd>, &e, int((offset - 0x26) / 0x10)};
    case 0x28: // BG2/BG3 reference points
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x38:
    case 0x3A:
    case 0x3C:
    case 0x3E: {
        int bg3 = offset >= 0x38 ? 1 : 0;
        int within = int(offset - (bg3 ? 0x38 : 0x28)) / 2; // X low, X high, Y low, Y high
        return {&referenceHalf, &e, bg3 * 4 + within};
    }
    default:
        return {};
    }
}

Decoded decode(std::uint32_t address) {
    // The registers outside the engines first: the scanline counter is polled in loops.
    switch (address) {
    case 0x04000004:
        return {&displayStatus};
    case 0x04000006:
        return {&scanlineCounter};
    case 0x04000130:
        return {&keyInput};
    case 0x04000208:
        return {&interruptMaster};
    case 0x04000210: // interrupt enable
    case 0x04000212:
        return {&interruptEnable, nullptr, int((address - 0x04000210) / 2)};
    case 0x04000214: // interrupt flags
    case 0x04000216:
        return {&interruptFlags, nullptr, int((address - 0x04000214) / 2)};
    case 0x04000240: // VRAM bank control A-B, C-D
    case 0x04000242:
        return {&vramControl, nullptr, int((address - 0x04000240) / 2)};
    case 0x04000304:
        return {&powerControl};
    default:
        break;
    }
    if (address >= 0x04000000 && address < 0x04000060)
        return decodeEngine(model.engine[0], address - 0x04000000);
    if (address >= 0x04001000 && address < 0x04001060)
        return decodeEngine(model.engine[1], address - 0x04001000);
    return {};
}

// The access as the game made it, for the refusal.
struct Access {
    const char* kind; // "read" or "write"
    int bits;
    std::uint32_t address;
};

[[noreturn]] void unknownRegister(const Access& access, std::uint32_t halfword) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the game's %d-bit %s at 0x%08X reaches I/O register 0x%08X, which the model "
                  "does not have",
                  access.bits, access.kind, access.address, halfword);
    throw ModelStop(text);
}

// Every halfword an access covers is known before any of it happens.
Decoded decodeFor(const Access& access, std::uint32_t halfword) {
    Decoded decoded = decode(halfword);
    if (decoded.reg == nullptr)
        unknownRegister(access, halfword);
    return decoded;
}

void writeHalf(const Decoded& d, std::uint16_t value, std::uint16_t mask) {
    if (d.engine != nullptr)
        settleReferencePoints(*d.engine); // steps taken so far, by the parameters as they were
    d.reg->write(d.engine, d.index, value, mask);
    // The scan-out's plans depend on the engines' registers and the power control.
    for (Engine& engine : model.engine)
        engine.planStale = true;
}

std::uint16_t readHalf(const Decoded& d) {
    return d.reg->read(d.engine, d.index);
}

} // namespace

void ioWrite8(std::uint32_t address, std::uint8_t value) {
    Decoded d = decodeFor({"write", 8, address}, address & ~1u);
    int shift = 8 * (address & 1);
    writeHalf(d, std::uint16_t(value << shift), std::uint16_t(0xFF << shift));
}

void ioWrite16(std::uint32_t address, std::uint16_t value) {
    writeHalf(decodeFor({"write", 16, address}, address & ~1u), value, 0xFFFF);
}

void ioWrite32(std::uint32_t address, std::uint32_t value) {
    Access access{"write", 32, address};
    std::uint32_t aligned = address & ~3u;
    Decoded low = decodeFor(access, aligned);
    Decoded high = decodeFor(access, aligned + 2);
    writeHalf(low, std::uint16_t(value), 0xFFFF);
    writeHalf(high, std::uint16_t(value >> 16), 0xFFFF);
}

std::uint8_t ioRead8(std::uint32_t address) {
    std::uint16_t half = readHalf(decodeFor({"read", 8, address}, address & ~1u));
    return std::uint8_t(half >> (8 * (address & 1)));
}

std::uint16_t ioRead16(std::uint32_t address) {
    if (address == 0x04000006) // the scanline counter, polled in loops: straight to it
        return readScanlineCounter();
    return readHalf(decodeFor({"read", 16, address}, address & ~1u));
}

std::uint32_t ioRead32(std::uint32_t address) {
    Access access{"read", 32, address};
    std::uint32_t aligned = address & ~3u;
    Decoded low = decodeFor(access, aligned);
    Decoded high = decodeFor(access, aligned + 2);
    std::uint32_t value = readHalf(low);
    return value | (std::uint32_t(readHalf(high)) << 16);
}

} // namespace host
