// The host model of the DS: what frontends and tests see of it. The game reaches the same
// machine through ds_services.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace host {

inline constexpr int screenWidth = 256;
inline constexpr int screenHeight = 192;
inline constexpr int linesPerFrame = 263;
inline constexpr int firstBlankLine = 192;
inline constexpr double framesPerSecond = 59.8261;

// One screen's picture: BGR555 pixels (bits 0-4 red, 5-9 green, 10-14 blue), row-major.
using Picture = std::array<std::uint16_t, screenWidth * screenHeight>;

struct Screens {
    Picture upper;
    Picture lower;
};

struct ClockTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// The game used the hardware in a way the model does not implement; the run cannot go on
// without showing something wrong.
class ModelStop : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Two frame counts run side by side, 71 lines apart, each under one name:
// - currentFrame: the frame in progress, counted from its line 0 (the first frame is 0). A
//   frame lasts from its line 0 to the end of its vertical blank; keys are asked for by it.
// - framesCompleted: frames whose picture is complete, one more at every start of the vertical
//   blank (line 192). Frame hooks, the vertical-blank wait hook and refusals count these.

// Keys down during a frame, in the key register's bit order but set while down.
using KeySource = std::function<std::uint16_t(std::uint64_t currentFrame)>;
// Called at the start of every vertical blank, once the frame's picture is complete.
using FrameHook = std::function<void(std::uint64_t framesCompleted, const Screens& screens)>;
// Called whenever the game waits for the vertical blank: the end of one of its passes.
using VBlankWaitHook = std::function<void(std::uint64_t framesCompleted)>;

// Which frames' pictures the frontend will look at. The model scans out only those; a frame
// not read still does everything else a frame does (its refusals, reference points, vertical
// blank, interrupt flag and hooks), but its picture is not made: the screens a frame hook or
// displayedScreens shows are then those of an earlier frame that was read, or blank.
class FramesRead {
  public:
    static FramesRead every() { return FramesRead(Which::every, 0); }
    static FramesRead none() { return FramesRead(Which::none, 0); }
    // Only the frame that completes as framesCompleted reaches this count.
    static FramesRead only(std::uint64_t frame) { return FramesRead(Which::one, frame); }
    bool includes(std::uint64_t frame) const {
        return which_ == Which::every || (which_ == Which::one && frame == frame_);
    }

  private:
    enum class Which { every, none, one };
    FramesRead(Which which, std::uint64_t frame) : which_(which), frame_(frame) {}
    Which which_;
    std::uint64_t frame_;
};

// Everything as at power-on: registers, memory, time; the clock shows the given time.
void powerOn(const ClockTime& clock);
void setKeySource(KeySource source);
void setFrameHook(FrameHook hook);
void setVBlankWaitHook(VBlankWaitHook hook);
void setFramesRead(FramesRead frames); // every frame until set otherwise

std::uint64_t currentFrame();
std::uint64_t framesCompleted();
std::uint64_t linesElapsed();
const Screens& displayedScreens();
// The pictures the screens would show if scanned out now, from the registers and memory as
// they stand, whatever frames are read; time does not move. A screen whose setting the model
// refuses is blank here (the run itself stops at its next line).
Screens screensNow();
// True while the main engine is shown on the upper screen.
bool mainEngineOnUpperScreen();

// The model's whole state (registers, memory, time, pictures) as bytes, to be put back in the
// same process: it holds the model's own addresses. Not while the model refuses a setting.
std::size_t modelStateSize();
bool copyModelState(void* to);
void restoreModelState(const void* from);
// Where in those bytes VRAM and the two pictures are: pixels only, which no address or count
// of the model's depends on (a damaged one is a wrong pixel, never a wrong model).
struct ByteRange {
    std::size_t offset;
    std::size_t size;
};
std::array<ByteRange, 2> modelPixelBytes();

} // namespace host
