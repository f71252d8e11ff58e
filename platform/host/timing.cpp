// Virtual time. It moves where the game touches time: a read of the keys spends the rest of
// the current line, a read of the scanline counter half a line, and the vertical-blank wait
// spends lines up to the next blank; and where the game does what takes time on the DS
// (drawing, the console: spend, at the cost table's figures). A run is therefore the same
// every time for the same keys and clock.
#include "model_state.h"

#include "keypad_bits.h"

namespace host {

namespace {

// Scans out the current line if it is visible and begins the next one.
void endLine() {
    int line = lineInFrame();
    if (line < screenHeight) {
        // This line belongs to the picture that completes as the next frame.
        if (hooks.framesRead.includes(model.frames + 1)) {
            Screens& out = model.screens[model.scanout];
            bool mainOnUpper = (model.powerControl & 0x8000) != 0;
            std::uint16_t* upper = out.upper.data() + line * screenWidth;
            std::uint16_t* lower = out.lower.data() + line * screenWidth;
            renderLine(model.engine[0], line, mainOnUpper ? upper : lower);
            renderLine(model.engine[1], line, mainOnUpper ? lower : upper);
        } else {
            skipLines(model.engine[0], 1);
            skipLines(model.engine[1], 1);
        }
    }
    ++model.line;
    timeInLine = 0;
    if (++model.lineInFrame == linesPerFrame)
        model.lineInFrame = 0;
    line = model.lineInFrame;
    if (line == firstBlankLine) {
        if (model.interruptEnable & 1)
            model.interruptFlags |= 1;
        const Screens& complete = model.screens[model.scanout];
        model.scanout ^= 1;
        ++model.frames;
        if (hooks.frameHook)
            hooks.frameHook(model.frames, complete);
    } else if (line == 0) {
        for (Engine& engine : model.engine)
            latchReferencePoints(engine);
    }
}

} // namespace

void latchReferencePoints(Engine& engine) {
    engine.pendingSteps = 0;
    engine.lineX = engine.refX;
    engine.lineY = engine.refY;
}

void spendRestOfLine() {
    endLine();
}

void spendLinesUntil(int target) {
    do {
        // Lines up to the next that begins with an event (the blank, a new frame, the target)
        // end with nothing to draw or tell, unless they are visible lines of a frame read: those
        // go at once, the last of them one by one.
        int line = model.lineInFrame;
        int next = line < firstBlankLine ? firstBlankLine : linesPerFrame;
        if (target > line && target < next)
            next = target;
        int quiet = next - line - 1;
        bool drawn = line < screenHeight && hooks.framesRead.includes(model.frames + 1);
        if (quiet > 0 && !drawn) {
            if (line < screenHeight) {
                skipLines(model.engine[0], std::uint32_t(quiet));
                skipLines(model.engine[1], std::uint32_t(quiet));
            }
            model.line += std::uint64_t(quiet);
            model.lineInFrame += quiet;
        }
        endLine();
    } while (lineInFrame() != target);
}

std::uint64_t timeInLine;

void endSpentLines() {
    if (!model.poweredOn) {
        timeInLine = 0; // the game's code run by itself, as the unit tests run it, takes no time
        return;
    }
    std::uint64_t time = timeInLine;
    // Whole lines at once, up to a frame at a time; the rest stays within the line.
    for (std::uint64_t lines = time / lineTime; lines > 0;) {
        int step = int(lines < linesPerFrame - 1 ? lines : linesPerFrame - 1);
        spendLinesUntil((lineInFrame() + step) % linesPerFrame);
        lines -= std::uint64_t(step);
    }
    timeInLine = time % lineTime;
}

std::uint16_t readScanlineCounter() {
    std::uint16_t shown = std::uint16_t(lineInFrame());
    timeInLine += ticksPerCounterRead;
    if (timeInLine >= lineTime)
        endLine();
    return shown;
}

std::uint16_t readKeyRegister() {
    endLine();
    std::uint16_t down = hooks.keys ? hooks.keys(currentFrame()) : 0;
    return std::uint16_t(~down & KEYPAD_ALL_KEYS);
}

std::uint64_t currentFrame() {
    return model.line / linesPerFrame;
}
std::uint64_t framesCompleted() {
    return model.frames;
}
std::uint64_t linesElapsed() {
    return model.line;
}

} // namespace host
