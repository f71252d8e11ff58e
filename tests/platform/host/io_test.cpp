/*
 * Checks how the model's I/O registers answer reads and writes of 8, 16 and 32 bits: which bits
 * change, what an access costs in time, and how an unknown register is refused. The fixture counts
 * key samples, and together with the lines elapsed that count exposes side effects of an access.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ds_services.h"
#include "model_fixture.h"

namespace {

class Registers : public test::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        keyReads_ = 0;
        // Replaces the key source that ModelTest::SetUp installs, so it has to come after that
        // call.
        host::setKeySource([this](std::uint64_t) {
            ++keyReads_;
            return keys_;
        });
    }
    int keyReads_ = 0;
};

// Each write touches only the bytes it covers and reads nothing: no line passes, no key is read.
TEST_F(Registers, WritesChangeOnlyTheirByteLanes) {
    struct Case {
        const char* name;
        void (*write)();
        std::uint32_t address; // read back with 32 bits, or 16 for the power control
        std::uint32_t expected;
    };
    // Expected values include the bits a register drops: 0xFFFF0123 written to the BG0 offsets
    // reads back as 0x01FF0123, nine bits each. The rows for keys and scanline counter read the
    // VRAM bank register instead, which is still zero as this fixture maps no banks.
    const Case cases[] = {
        {"display control, byte 1", [] { DS_REG8(0x04000001) = 0x1F; }, 0x04000000, 0x00001F00},
        {"display control, byte 2", [] { DS_REG8(0x04000002) = 0x01; }, 0x04000000, 0x00010000},
        {"display control, upper half", [] { DS_REG16(0x04000002) = 0x0201; }, 0x04000000,
         0x02010000},
        {"sub BG1 control, high byte", [] { DS_REG8(0x0400100B) = 0xC0; }, 0x04001008, 0xC0000000},
        {"BG0 offsets, both at once", [] { DS_REG32(0x04000010) = 0xFFFF0123; }, 0x04000010,
         0x01FF0123},
        {"BG2 reference X, byte 3", [] { DS_REG8(0x0400002B) = 0xF8; }, 0x04000028, 0x08000000},
        {"interrupt enable, byte 2", [] { DS_REG8(0x04000212) = 0x04; }, 0x04000210, 0x00040000},
        {"power control, low byte", [] { DS_REG8(0x04000304) = 0x01; }, 0x04000304, 0x8201},
        {"keys, written", [] { DS_REG8(0x04000131) = 0; }, 0x04000240, 0},
        {"scanline counter, written", [] { DS_REG16(0x04000006) = 5; }, 0x04000240, 0},
        {"VRAM bank C alone", [] { DS_REG8(0x04000242) = 0x84; }, 0x04000240, 0x00840000},
    };
    for (const Case& c : cases) {
        SetUp();
        // Time and key samples are compared before the read-back, so they reflect the write alone.
        std::uint64_t lines = host::linesElapsed();
        c.write();
        EXPECT_EQ(host::linesElapsed(), lines) << c.name;
        EXPECT_EQ(keyReads_, 0) << c.name;
        // Power control is read with 16 bits because a 32-bit access would also reach 0x04000306,
        // which the model does not have.
        u32 now = c.address == 0x04000304 ? u32(POWER_CR) : u32(DS_REG32(c.address));
        EXPECT_EQ(now, c.expected) << c.name;
    }
}

TEST_F(Registers, AcknowledgingAnInterruptByByteClearsOnlyItsFlags) {
    irqInit();
    irqEnable(IRQ_VBLANK);
    swiWaitForVBlank();
    while (VCOUNT != 0) { // the next line 192 raises the flag
    }
    while (VCOUNT != 192) {
    }
    EXPECT_EQ(u16(DS_REG16(0x04000214)), 1u);
    // Writing a one clears a flag. This byte covers bits 8 to 15, so the vertical-blank flag in
    // bit 0 stays set.
    DS_REG8(0x04000215) = 0xFF;
    EXPECT_EQ(u16(DS_REG16(0x04000214)), 1u);
    DS_REG8(0x04000214) = 0x01;
    EXPECT_EQ(u16(DS_REG16(0x04000214)), 0u);
}

TEST_F(Registers, TheScanlineCounterShowsTheLineInProgressAndPollingMovesOn) {
    irqInit();
    irqEnable(IRQ_VBLANK);
    swiWaitForVBlank();
    EXPECT_EQ(u16(VCOUNT), 192u); // the line the wait ended in
    EXPECT_EQ(u16(VCOUNT), 192u); // a line holds two reads
    // The third read falls in the next line, so a loop polling the counter gets through the frame.
    EXPECT_EQ(u16(VCOUNT), 193u);
    EXPECT_EQ(host::linesElapsed() % 263, 193u);
    // A 32-bit read of the display status reads the counter once.
    EXPECT_EQ(u32(DS_REG32(0x04000004)) >> 16, 193u);
    EXPECT_EQ(u16(VCOUNT), 194u);
    // A key read spends the rest of the line and samples at the start of the next.
    EXPECT_EQ(u16(KEYINPUT), 0x3FF);
    EXPECT_EQ(keyReads_, 1);
    EXPECT_EQ(u16(VCOUNT), 195u);
}

TEST_F(Registers, ARefusalNamesTheAccessItRefuses) {
    struct Case {
        void (*access)();
        const char* message;
    };
    // Messages give both the address used and the 16-bit register that is refused: a 32-bit read
    // at 0x04000208 fails on its upper half, 0x0400020A.
    const Case cases[] = {
        {[] { DS_REG8(0x04000051) = 0; },
         "the game\'s 8-bit write at 0x04000051 reaches I/O register 0x04000050"},
        {[] { DS_REG16(0x04001004) = 0; },
         "the game\'s 16-bit write at 0x04001004 reaches I/O register 0x04001004"},
        {[] { (void)u8(DS_REG8(0x04000133)); },
         "the game\'s 8-bit read at 0x04000133 reaches I/O register 0x04000132"},
        {[] { (void)u32(DS_REG32(0x04000208)); },
         "the game\'s 32-bit read at 0x04000208 reaches I/O register 0x0400020A"},
        {[] { DS_REG32(0x04000304) = 0x820F; },
         "the game\'s 32-bit write at 0x04000304 reaches I/O register 0x04000306"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Kept for the last case, whose 32-bit write covers power control and the refused register
        // above it; neither half may take effect.
        std::uint16_t power = u16(POWER_CR);
        try {
            c.access();
            ADD_FAILURE() << "no refusal: " << c.message;
        } catch (const host::ModelStop& stop) {
            // The ending is the same for each refusal, so the table leaves it out.
            EXPECT_EQ(std::string(stop.what()),
                      std::string(c.message) + ", which the model does not have");
        }
        EXPECT_EQ(u16(POWER_CR), power) << "half of a refused access happened: " << c.message;
    }
}

} // namespace
