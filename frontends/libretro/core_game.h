// One game in the core: the model running in its own thread, one frame per call, with the keys
// of a recording given as content while it lasts and the player's RetroPad after it, and save
// states that replay the game so far.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/key_latch.h"
#include "common/key_repeat.h"
#include "common/key_script.h"
#include "common/key_tape.h"
#include "common/play_session.h"
#include "libretro/game_thread.h"
#include "libretro/recording_pack.h"
#include "libretro/save_state.h"
#include "support/result.h"

namespace libretro {

class CoreGame {
  public:
    CoreGame();
    CoreGame(const CoreGame&) = delete;
    CoreGame& operator=(const CoreGame&) = delete;
    ~CoreGame() { thread_.stop(); }

    // A fresh game from power-on: `script` gives the keys while it lasts (empty for none).
    void begin(const host::ClockTime& clock, frontend::KeyScript script, bool repeat);
    // One frame: `keys` are the RetroPad's for it. The picture is then host::displayedScreens.
    void runFrame(std::uint16_t keys);
    void setRepeat(bool enabled);
    // Ends the game and its thread.
    void end() { thread_.stop(); }
    // Set once the model has stopped the game; it runs no further.
    const std::optional<frontend::RunResult>& modelStop() const { return thread_.result(); }

    // The state as bytes, always stateSize() of them, or why it cannot be kept; or written
    // into `size` bytes at `out` (zeros after it), as a frontend's buffer.
    support::Result<std::string> saveState();
    support::Result<void> saveStateInto(char* out, std::size_t size);
    static std::size_t stateSize();
    // What the last state made lacks, for the player; empty if it is whole. A game can outgrow
    // the room a state has for its recording (its states then load only in this process), or
    // wait where it cannot be copied (they then load by replay).
    const std::string& stateTrouble() const { return stateTrouble_; }
    // Replays a state to the frame it was taken at; on failure the game is as it was.
    support::Result<void> loadState(std::string_view bytes);

    // The game as it stands copied whole (the game's and the services' memory, the model, the
    // game's stack, the key stages, where the recording stands), for this process only: loaded
    // at once, into the same game (no reset or replayed state since) whose recording has not
    // been taken back past it. Always instantSize() bytes. `checked` says the bytes never left
    // this process's memory (a state for run-ahead), so that their checksum need not be seen.
    support::Result<std::string> saveInstant() const;
    support::Result<void> saveInstantInto(char* out) const; // instantSize() bytes at `out`
    support::Result<void> loadInstant(std::string_view bytes, bool checked = false);
    static std::size_t instantSize();
    // Whether the last load that worked put back the game copied whole (else it replayed).
    bool lastLoadInstant() const { return lastLoadInstant_; }

  private:
    void launch(const host::ClockTime& clock, frontend::KeyScript script,
                std::uint64_t replayFrames);
    // The RetroPad's keys as the game reads them, before the session's hold to walk.
    std::uint16_t playerKeys(std::uint64_t frame);
    const frontend::KeyTape& tape() const { return session_->tape(); }

    GameThread thread_;
    // The content's recording while it lasts, then the RetroPad; all kept in its tape, for save
    // states.
    std::optional<frontend::PlaySession> session_;
    std::uint64_t askedFrames_ = 0; // frames the game has asked the keys of
    bool repeat_ = true;            // the core option, which a state loaded does not change
    PendingKeys pending_;
    std::uint64_t handBackAt_ = 0; // the frame at whose end the game hands the turn back
    bool replaying_ = false;       // a save state is being replayed: script keys only
    std::uint64_t launches_ = 0;   // games started in this process, so that an instant state
                                   // is put back only into the game it was taken in
    bool lastLoadInstant_ = false;
    // The cuts instant loads made to the recording's settled lines this game, kept as the
    // shortest cut from each on (the lengths rising with the count), so that whether one came
    // below a copy since it was taken is a search, however long the game.
    struct Cut {
        std::uint64_t count; // cuts before it
        std::size_t length;  // what it cut back to
    };
    std::vector<Cut> cuts_;
    std::uint64_t cutCount_ = 0;
    RecordingPacker packer_; // the recording as states hold it
    std::string stateTrouble_;
};

} // namespace libretro
