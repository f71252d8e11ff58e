// The replay build's services: the game's own key code (platform/common/keys.cpp) reading
// the recording in replayTable instead of the key register, and an interrupt set-up of its own
// in place of the platform's, which counts the frames. Frames are the DS's own: vertical
// blanks counted in the interrupt handler from the top of the frame in which the game starts,
// and a frame runs from line 0 to line 262, as on the host model, so that both machines read
// the same keys on the same frame. The recording's clock reaches the game where the ARM7 puts
// the real-time clock's, in the transfer region. Each flip (traced_flip.cpp) and key read is
// traced in replayTrace.
#include "ds_io.h"
#include "ds_services.h"
#include "replay_table.h"
#include "replay_trace.h"

extern "C" {
// In the program image, filled in by rom-recording; volatile, as the build never sees its
// contents.
__attribute__((used)) volatile const replay::Table replayTable = {
    {'z', 'q', '-', 'r', 'e', 'p', 'l', 'a', 'y', '-', 't', 'a', 'b', 'l', 'e', 0},
    replay::tableCapacity,
    0,
    0,
    0,
    0,
    0,
    {}};
volatile replay::Trace replayTrace;
}

namespace {
constexpr u32 firstBlankLine = 192;
}

// Read by the tests through the emulator's debugger, with the program counter and VCOUNT.
extern "C" volatile u32 vblanksCounted;
volatile u32 vblanksCounted;

// Called by the BIOS in IRQ mode, in ARM state: counts a vertical blank, then acknowledges what
// was raised and tells the BIOS interrupt waits about it, as the platform's handler does.
extern "C" void replayIrqHandler() {
    u32 raised = INTERRUPT_ENABLE & INTERRUPT_FLAGS;
    if (raised & IRQ_VBLANK)
        vblanksCounted = vblanksCounted + 1;
    INTERRUPT_FLAGS = raised;
    ARM9_BIOS_IRQ_FLAGS |= raised;
}

namespace {

// Frames since the game started: the blanks counted, and one raised but not yet handled, less
// the one of this frame when the line is in it. Read with interrupts held so the parts agree.
u32 frameNow(u32& line) {
    u32 masterEnable = INTERRUPT_MASTER_ENABLE;
    INTERRUPT_MASTER_ENABLE = 0;
    u32 blanks;
    do {
        line = VCOUNT;
        blanks = vblanksCounted + ((INTERRUPT_FLAGS & IRQ_VBLANK) ? 1 : 0);
    } while (VCOUNT != line);
    INTERRUPT_MASTER_ENABLE = masterEnable;
    return line >= firstBlankLine && blanks > 0 ? blanks - 1 : blanks;
}

// An event, but a key read only if it is the first of its frame: the waits read the keys
// many times a frame.
void trace(replay::TraceKind kind, u32 frame, u32 line) {
    u32 count = replayTrace.count;
    if (kind == replay::traceRead && count > 0 && count <= replay::traceCapacity) {
        u32 last = replayTrace.events[count - 1];
        if (replay::traceKindOf(last) == replay::traceRead && replay::traceFrameOf(last) == frame)
            return;
    }
    if (count < replay::traceCapacity)
        replayTrace.events[count] = replay::traceEvent(kind, frame, line);
    replayTrace.count = count + 1;
}

// The game reads frames in order: the run of the last read is the place to look from.
u32 runIndex;
u32 runStart;

u16 replayKeyRegister() {
    u32 line;
    u32 frame = frameNow(line);
    trace(replay::traceRead, frame, line);
    if (frame < runStart) {
        runIndex = 0;
        runStart = 0;
    }
    while (runIndex < replayTable.runCount &&
           frame - runStart >= replay::runFrames(replayTable.runs[runIndex])) {
        runStart += replay::runFrames(replayTable.runs[runIndex]);
        ++runIndex;
    }
    u32 down = runIndex < replayTable.runCount ? replay::runKeys(replayTable.runs[runIndex]) : 0;
    return u16(~down & KEYPAD_ALL_KEYS);
}

} // namespace

void replay::traceScreenFlip(TraceKind kind) {
    u32 line;
    u32 frame = frameNow(line);
    trace(kind, frame, line);
}

// The game's first call: it starts at the top of a frame, as the host model powers on, with the
// recording's clock and the handler that counts.
void irqInit() {
    volatile TransferRegion* transfer = TRANSFER_REGION;
    transfer->time.rtc.hours = replayTable.hours;
    transfer->time.rtc.minutes = replayTable.minutes;
    transfer->time.rtc.seconds = replayTable.seconds;
    while (VCOUNT == 0) {
    }
    while (VCOUNT != 0) {
    }
    INTERRUPT_MASTER_ENABLE = 0;
    INTERRUPT_ENABLE = 0;
    INTERRUPT_FLAGS = ~0u;
    ARM9_BIOS_IRQ_FLAGS = 0;
    ARM9_BIOS_IRQ_HANDLER = reinterpret_cast<u32>(&replayIrqHandler);
    vblanksCounted = 0;
    INTERRUPT_MASTER_ENABLE = 1;
}

// The key service itself, unchanged, over the recording.
#undef KEYINPUT
#define KEYINPUT replayKeyRegister()
#include "keys.cpp"
