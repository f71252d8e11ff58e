// One game played on the model, the same for every program around it: the keys' tape, where
// its recording goes, the model's hooks set for the run and cleared after it however it ends,
// and the run's end as the program's exit status. The frontend fills in what it does around
// each frame (show, speak, take input, keep the pace); the session does the rest.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/frame_pacer.h"
#include "common/game_run.h"
#include "common/idle_frames.h"
#include "common/key_latch.h"
#include "common/key_repeat.h"
#include "common/key_script.h"
#include "common/key_tape.h"
#include "common/play_frontend.h"
#include "common/recording_sink.h"
#include "common/replay_notice.h"
#include "common/telling.h"
#include "host_model.h"
#include "support/exit_status.h"
#include "support/result.h"

namespace frontend {

// How often a fast replay shows where it is and looks at the player's input.
inline constexpr std::chrono::milliseconds fastLookInterval{100};

// What the frontend is to do with a frame.
enum class FramePace {
    paced,       // shown at its time
    fastHidden,  // a fast replay's: run, not shown
    fastGlimpse, // a fast replay's, a few a second: show the screens as they stand
                 // (host::screensNow, no picture is made), take the input
};

struct PlayCallbacks {
    // The keys the player holds as a read during `frame` sees them, where the frontend adds to
    // the session's latch (the terminal's taps, keys with no release); else the session's
    // latch, which setHeld or keyLatch() fills. Asked while a recording plays too, so that none
    // pressed meanwhile is left over for the game when the player takes over.
    std::function<std::uint16_t(std::uint64_t frame)> latchedKeys = {};
    // After every frame; ends the run by throwing StopRun.
    std::function<void(std::uint64_t framesCompleted, const host::Screens& screens, FramePace pace)>
        frame;
    // A write of the recording failed where the one before worked: to be said once.
    std::function<void(const std::string& message)> recordingFailed = {};
    // As host::setVBlankWaitHook; none if empty.
    host::VBlankWaitHook vblankWait = {};
};

// Which clock a game powers on with. A program's --clock wins over the replayed recording's
// clock line, as a flag wins over any file; in the core it is the other way round: its clock
// option is a standing setting, while the recording given as content is this game, and plays
// true only from its own clock. Local time when neither is given.
enum class ClockRule { askedFirst, recordingFirst };
std::optional<host::ClockTime> chosenClock(const std::optional<host::ClockTime>& asked,
                                           const std::optional<host::ClockTime>& recording,
                                           ClockRule rule = ClockRule::askedFirst);
host::ClockTime powerOnClock(const std::optional<host::ClockTime>& asked,
                             const std::optional<host::ClockTime>& recording,
                             ClockRule rule = ClockRule::askedFirst);

// What a program makes its session of, whether from flags and files (play_session_files.h) or
// from a recording it holds in memory (the page's ?replay=, the core's content).
struct PlaySetup {
    // Begins the session's messages and names the recording's maker ("zovrantequimbles").
    std::string program;
    std::optional<host::ClockTime> clock; // asked for: --clock, the core's option
    std::optional<KeyScript> replay;      // its keys come first
    std::optional<host::ClockTime> replayClock;
    ClockRule clockRule = ClockRule::askedFirst;
    // Every frame's keys are kept in the tape's recording.
    bool record = false;
    // Where the recording goes as the game goes; with none the program takes it from tape().
    std::unique_ptr<RecordingSink> sink = nullptr;
    bool fast = false;  // a replay's frames run as fast as the machine goes
    bool repeat = true; // held directions step again and again
    // The replay's progress is told in steps of this many percent.
    int replayPercentStep = 1;
};

class PlaySession {
  public:
    static PlaySession make(PlaySetup setup);
    // A tape that records may come with a sink for its recording; without one the frontend
    // takes the recording from tape() as it likes.
    PlaySession(std::string program, KeyTape tape, std::unique_ptr<RecordingSink> sink = nullptr,
                bool fast = false);

    const KeyTape& tape() const { return tape_; }
    KeyTape& tape() { return tape_; }
    // The clock at power-on: --clock, else the replayed recording's clock line, else local time.
    const host::ClockTime& clock() const { return tape_.clock(); }
    std::uint64_t replayFrames() const { return tape_.replayFrames(); }
    // True while a --fast replay has frames left: they are run, not shown at the DS's pace.
    bool fastForwarding(std::uint64_t framesCompleted) const {
        return fast_ && framesCompleted < tape_.replayFrames();
    }
    // What the replay tells the player once `framesCompleted` frames have run, when it is new.
    std::optional<Notice> replayNotice(std::uint64_t framesCompleted) {
        return replayNotice_.after(framesCompleted);
    }
    // The player pressed a key before the frame `frame` ran: during a replay it waits.
    void keyPressed(std::uint64_t frame) { replayNotice_.keyPressed(frame); }

    // The key chain: the player's keys held (latched as the game reads them), then the hold to
    // walk, then the tape, which gives the replay's keys while it lasts.
    void setHeld(std::uint16_t keys);
    void setRepeat(bool enabled);
    KeyLatch& keyLatch() { return latch_; }
    const KeyLatch& keyLatch() const { return latch_; }
    KeyRepeat& keyRepeat() { return repeat_; }
    const KeyRepeat& keyRepeat() const { return repeat_; }
    // Which frames' pictures a frontend that shows them asks of the model.
    IdleFrames& idleFrames() { return idleFrames_; }
    // The game in words for a program that tells it, fed the keys the game reads.
    Telling& telling() { return telling_; }

    // Puts the empty recording in place.
    support::Result<void> start();
    // Plays from power-on until a callback throws StopRun or the model stops the game. Other
    // exceptions pass through, the hooks cleared all the same. `pictures` is false for a
    // frontend that shows none: the frames read are left as it set them.
    RunResult run(PlayCallbacks callbacks, bool pictures = true);

    // Plays a game shown in real time: each frame at its due time on the wall clock, the
    // frontend doing only what `frontend` says. `latchedKeys` as in PlayCallbacks.
    RunResult play(PlayFrontend& frontend,
                   std::function<std::uint16_t(std::uint64_t frame)> latchedKeys = {},
                   bool pictures = true);
    // Input or a change of picture in the frame now ending: not idle.
    void touched() { activeAt_ = framesNow_; }

    // Why the last write of the recording failed, while it is so.
    const std::optional<std::string>& writeFailure() const;
    // F12 wrote `path` showing the frame `framesCompleted` ended.
    void screenshotTaken(std::uint64_t framesCompleted, const std::string& path);
    // Puts the whole recording in its sink, if there is one; a failure is said on stderr.
    bool finish();
    // The run's end as the program's exit status: a frontend lost or a model stop (said on
    // stderr), else a failure if the recording's last write failed.
    support::ExitStatus exitStatus(const RunResult& result) const;

  private:
    void frameDone(std::uint64_t framesCompleted, const host::Screens& screens);
    void playFrame(std::uint64_t frames, const host::Screens& screens, FramePace pace);
    void report(const std::string& message) const;

    std::string program_;
    KeyTape tape_;
    std::unique_ptr<RecordingSink> sink_;
    bool fast_;
    ReplayNotice replayNotice_;
    KeyLatch latch_;
    KeyRepeat repeat_;
    Telling telling_;
    bool finished_ = true; // the last finish() wrote the recording
    PlayCallbacks callbacks_;
    bool pictures_ = true;
    bool fastForwarded_ = false; // a --fast replay is running: few pictures are made
    std::chrono::steady_clock::time_point lastLook_;
    IdleFrames idleFrames_;
    PlayFrontend* frontend_ = nullptr; // while play() runs
    FramePacer pacer_{host::framesPerSecond};
    std::uint64_t framesNow_ = 0;
    std::uint64_t activeAt_ = 0; // frames when the picture last changed or a key was touched
};

} // namespace frontend
