// Save states. The model is deterministic, so a state is the game so far as a recording (its
// clock and the keys the game was given, frame by frame, and any keys a recording still had to
// give) plus what the player's key stages remember; loading one replays it at full speed. The
// bytes are the same on every machine: a format version first, then fixed-width little-endian
// numbers, then the recording (its text in formats 1 and 2, packed from format 3), then the
// game copied whole for the process that made it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/key_latch.h"
#include "common/key_repeat.h"
#include "support/result.h"

namespace libretro {

inline constexpr std::uint32_t saveStateVersion = 3;

// A state's room for its packed recording, the same all along a session (a frontend sizes its
// rewind buffer once): some 35 hours of a player changing keys ten times a second.
inline constexpr std::size_t recordingRoom = 4 << 20;

// A state may be taken some frames past the last the game asked the keys of (the ending's walk
// reads none), and its recording then stops short of its frame; by no more than this, far
// longer than any stretch of the game without a look at the keys.
inline constexpr std::uint64_t framesPastRecording = 600;

// The RetroPad's keys polled for a frame, waiting for the game's first look at that frame.
struct PendingKeys {
    bool waiting = false;
    std::uint16_t keys = 0;
    std::uint64_t frame = 0;
};

struct SavedGame {
    std::uint64_t frames = 0; // frames completed when it was taken
    PendingKeys pending;
    frontend::KeyLatch::Snapshot latch;
    frontend::KeyRepeat::Snapshot repeat;
    std::string recording; // a key script with its clock line; empty where it outgrew its room
    // From format 2: the game copied whole (CoreGame::saveInstant), which the process that
    // made it loads at once; empty where it could not be copied, and in format 1.
    std::string instant;
};

// A state of this format with the recording packed (recording_pack.h), or with none where
// `packedRecording` is empty.
std::string encodeSaveState(const SavedGame& game, std::string_view packedRecording);
// The bytes of such a state before its copied game, whose length (`instantSize`, or 0 for
// none) they end with; saveStateHeadSize of them.
std::string encodeSaveStateHead(const SavedGame& game, std::string_view packedRecording,
                                std::uint64_t instantSize);
std::size_t saveStateHeadSize(std::size_t packedRecordingSize);
// The same, packing game.recording (which must be a recording's text).
std::string encodeSaveState(const SavedGame& game);
// The largest state of this format whose copied game is `instantSize` bytes: every state of a
// session is made this size, zeros after it.
std::size_t saveStateSize(std::size_t instantSize);
// The game copied whole in a state of this format, found without reading the rest; empty if
// there is none.
std::string_view instantPart(std::string_view bytes);
// Fails, with the reason, for anything but a whole state of this version whose counts agree
// with what it carries.
support::Result<SavedGame> decodeSaveState(std::string_view bytes);

} // namespace libretro
