// The model's hardware state, shared by its own files only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ds_access.h"
#include "host_model.h"

namespace host {

inline constexpr std::uint32_t bankSize = 128 * 1024;
inline constexpr std::uint32_t pageSize = 16 * 1024;
inline constexpr int mainBgPages = 32; // 512 KiB of main-engine background space
inline constexpr int subBgPages = 8;   // 128 KiB of sub-engine background space

// Time within a line (timeInLine), in the cost table's units: a read of the scanline counter
// takes half a line, so a polling loop always moves time on.
inline constexpr std::uint64_t ticksPerCounterRead = lineTime / 2;

// What an engine's registers decide for every line it draws, worked out after they change.
struct ScanPlan {
    std::string refusal; // the setting the model refuses, if any: the run stops at the next line
    bool white = false;  // display off or forced blank
    struct Layer {
        int bg;
        bool bitmap;
        bool affineTiled;
    };
    std::array<Layer, 4> layers{}; // bottom first
    int layerCount = 0;
};

struct Engine {
    bool isMain = false;
    std::uint32_t bgSpaceMask = 0;          // background space seen, less one
    const std::uint16_t* palette = nullptr; // its 256 background colours

    std::uint32_t displayControl = 0;
    std::array<std::uint16_t, 4> bgControl{};
    std::array<std::uint16_t, 4> scrollX{};
    std::array<std::uint16_t, 4> scrollY{};
    // Affine parameters of BG2 and BG3 (index 0 and 1), 8.8 fixed point.
    std::array<std::int16_t, 2> pa{}, pb{}, pc{}, pd{};
    // Reference point as written (20.8 fixed point) and as advanced line by line.
    std::array<std::int32_t, 2> refX{}, refY{};
    std::array<std::int32_t, 2> lineX{}, lineY{};
    // Background memory seen by this engine, page by page; null where no bank is mapped.
    std::array<std::uint8_t*, mainBgPages> bgPages{};

    ScanPlan plan;
    bool planStale = true;          // a register it depends on was written since
    std::uint32_t pendingSteps = 0; // lines not drawn since the points last moved
};

struct Model {
    Model();

    std::array<Engine, 2> engine; // 0 main, 1 sub
    std::uint16_t displayStatus = 0;
    std::uint16_t powerControl = 0;
    std::array<std::uint8_t, 4> vramControl{};
    std::uint16_t interruptMasterEnable = 0;
    std::uint32_t interruptEnable = 0;
    std::uint32_t interruptFlags = 0;

    // Banks A-D one after another, so A at 0 and B at 128 KiB are contiguous as mapped.
    std::array<std::uint8_t, 4 * bankSize> vram{};
    // Main BG, main OBJ, sub BG, sub OBJ palettes.
    std::array<std::uint16_t, 1024> palette{};
    std::array<std::uint8_t, 16> transferRegion{};

    bool poweredOn = false; // time runs from power-on
    std::uint64_t line = 0; // lines begun since power-on
    int lineInFrame = 0;    // the same, counted from line 0 of the frame in progress
    std::uint64_t frames = 0;
    std::array<Screens, 2> screens{};
    int scanout = 0; // which of screens is being drawn; the other is the last complete frame
};

// What the frontend plugged in; it outlives power cycles.
struct Hooks {
    KeySource keys;
    FrameHook frameHook;
    VBlankWaitHook vblankWaitHook;
    FramesRead framesRead = FramesRead::every();
};

extern Model model;
extern Hooks hooks;

inline int lineInFrame() {
    return model.lineInFrame;
}

void rebuildVramMapping();
void latchReferencePoints(Engine& engine);

// Time: lines end only through these. Each scans out a visible line as it ends.
void spendRestOfLine();
void spendLinesUntil(int lineInFrame); // to the start of that line, at least one line on
std::uint16_t readScanlineCounter();   // shows the line in progress, then half a line passes
std::uint16_t readKeyRegister();       // a sample at the start of the next line

// A visible line of one engine as it ends: drawn into `out`, or only checked and counted.
void renderLine(Engine& engine, int line, std::uint16_t* out);
void makePlan(Engine& engine);

inline void advanceReferencePoints(Engine& e, std::uint32_t lines) {
    for (int affine = 0; affine < 2; ++affine) {
        e.lineX[affine] =
            std::int32_t(std::uint32_t(e.lineX[affine]) + std::uint32_t(e.pb[affine]) * lines);
        e.lineY[affine] =
            std::int32_t(std::uint32_t(e.lineY[affine]) + std::uint32_t(e.pd[affine]) * lines);
    }
}

// The steps of lines not drawn, added at once before anything reads the points or writes what
// they step by.
inline void settleReferencePoints(Engine& e) {
    if (e.pendingSteps != 0) {
        advanceReferencePoints(e, e.pendingSteps);
        e.pendingSteps = 0;
    }
}

// Lines not read: the refusal, if any, on the first of them; the reference points move on as
// if the lines were drawn.
inline void skipLines(Engine& e, std::uint32_t lines) {
    if (e.planStale)
        makePlan(e);
    if (!e.plan.refusal.empty())
        throw ModelStop(e.plan.refusal);
    if (!e.plan.white)
        e.pendingSteps += lines;
}

} // namespace host
