// Telling that never floods: the game played on the model through a session, the player's keys
// held and let go at chosen frames, and what its Telling says frame by frame (a held direction
// against an item told once and "Again." once, a key cutting off, a reply at once, the
// frontend's own texts after the game's); and the runs of keys those rules follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/ds_keys.h"
#include "common/key_runs.h"
#include "common/play_session.h"

namespace {

using frontend::KeyRuns;
using frontend::PlaySession;

// At clock 11:11:11, Start then Down puts the robot beside an item to its left.
const host::ClockTime besideAFence{11, 11, 11};
const std::string fence = "It's a fence around nothing.";

struct Hold {
    std::uint64_t from; // frames completed when it goes down
    std::uint64_t to;   // and up again
    std::uint16_t keys;
};

struct Told {
    std::uint64_t frame;
    std::string text;
};

struct Played {
    std::vector<Told> told;
    std::vector<std::uint64_t> cuts; // frames whose telling cut off what was being said
};

// Plays `frames` frames with the player's keys as `holds` say, the repeat on; `each` runs after
// every frame's telling (a frontend's own text added, a reply).
Played play(const std::vector<Hold>& holds, std::uint64_t frames,
            const std::function<void(std::uint64_t, PlaySession&, Played&)>& each = {}) {
    frontend::PlaySetup setup;
    setup.program = "zovrantequimbles";
    setup.clock = besideAFence;
    PlaySession session = PlaySession::make(std::move(setup));
    Played played;
    frontend::PlayCallbacks callbacks;
    callbacks.frame = [&](std::uint64_t done, const host::Screens&, frontend::FramePace) {
        frontend::ToldFrame told = session.telling().frameDone();
        if (told.cutOff)
            played.cuts.push_back(done);
        for (std::string& text : told.texts)
            played.told.push_back({done, std::move(text)});
        if (each)
            each(done, session, played);
        std::uint16_t keys = 0;
        for (const Hold& hold : holds)
            if (done >= hold.from && done < hold.to)
                keys |= hold.keys;
        session.setHeld(keys);
        if (done >= frames)
            throw frontend::StopRun{};
    };
    EXPECT_EQ(session.run(callbacks, false).end, frontend::RunEnd::stopped);
    return played;
}

std::vector<std::string> textsAfterTitle(const Played& played) {
    std::vector<std::string> texts;
    for (std::size_t k = 1; k < played.told.size(); ++k)
        texts.push_back(played.told[k].text);
    return texts;
}

const std::vector<Hold> toTheFence = {{20, 22, frontend::keyStart}, {30, 32, frontend::keyDown}};

std::vector<Hold> with(std::vector<Hold> holds, std::vector<Hold> more) {
    holds.insert(holds.end(), more.begin(), more.end());
    return holds;
}

TEST(Telling, ADirectionHeldAgainstAnItemTellsItOnceThenAgainOnce) {
    // Two seconds of Left held: the repeat bumps the fence a dozen times or more.
    Played held = play(with(toTheFence, {{40, 160, frontend::keyLeft}}), 200);
    ASSERT_FALSE(held.told.empty());
    EXPECT_TRUE(held.told[0].text.starts_with("In this game, you are robot")) << "the title";
    EXPECT_EQ(textsAfterTitle(held), (std::vector<std::string>{fence, frontend::againWords}));
}

TEST(Telling, RepeatsFollowTheRunsOfKeys) {
    struct Case {
        const char* what;
        std::vector<Hold> holds;
        std::vector<std::string> texts;
    } cases[] = {
        {"the same key pressed again soon: one run, one again",
         with(toTheFence, {{40, 42, frontend::keyLeft},
                           {60, 62, frontend::keyLeft},
                           {80, 82, frontend::keyLeft}}),
         {fence, frontend::againWords}},
        {"the same key again after a rest: another again",
         with(toTheFence, {{40, 42, frontend::keyLeft},
                           {100, 102, frontend::keyLeft},
                           {160, 162, frontend::keyLeft}}),
         {fence, frontend::againWords, frontend::againWords}},
        {"another key pressed between: told whole again",
         with(toTheFence,
              {{40, 42, frontend::keyLeft}, {50, 52, frontend::keyA}, {60, 62, frontend::keyLeft}}),
         {fence, fence}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textsAfterTitle(play(c.holds, 200)), c.texts) << c.what;
}

TEST(Telling, AKeyPressedCutsOffAndARepliesAtOnce) {
    Played played = play(with(toTheFence, {{40, 160, frontend::keyLeft}}), 200,
                         [](std::uint64_t done, PlaySession& session, Played& played) {
                             if (done == 100) {
                                 frontend::Utterance reply = session.telling().reply("Where?");
                                 EXPECT_TRUE(reply.cutsOff);
                                 played.told.push_back({done, reply.text});
                             }
                             if (done == 180)
                                 session.telling().add("Blocked.");
                         });
    // Start, Down and Left each cut off once, as the game reads them; Left held and walked by
    // the repeat cuts off no more.
    EXPECT_EQ(played.cuts.size(), 3u);
    // After the reply, the fence is news again; the frontend's text comes with the next frame.
    EXPECT_EQ(textsAfterTitle(played),
              (std::vector<std::string>{fence, frontend::againWords, "Where?", fence,
                                        frontend::againWords, "Blocked."}));
}

TEST(KeyRuns, AHoldOrQuickPressesOfTheSameKeysAreOneRun) {
    struct Read {
        std::uint64_t frame;
        std::uint16_t keys;
    };
    struct Case {
        const char* what;
        std::vector<Read> reads;
        std::uint64_t runs;
        bool sameKeysAgain;
    } cases[] = {
        {"held, let go a frame by the repeat",
         {{0, frontend::keyLeft}, {2, 0}, {4, frontend::keyLeft}, {6, 0}, {8, frontend::keyLeft}},
         1,
         false},
        {"a terminal's taps, its auto-repeat starting late",
         {{0, frontend::keyLeft},
          {2, 0},
          {40, frontend::keyLeft},
          {42, 0},
          {44, frontend::keyLeft}},
         1,
         false},
        {"again after a rest", {{0, frontend::keyLeft}, {2, 0}, {60, frontend::keyLeft}}, 2, true},
        {"another key", {{0, frontend::keyLeft}, {2, frontend::keyUp}}, 2, false},
        {"another key added to the held one",
         {{0, frontend::keyLeft}, {2, frontend::keyLeft | frontend::keyUp}},
         2,
         false},
        {"one of two let go",
         {{0, frontend::keyLeft | frontend::keyUp}, {2, frontend::keyUp}},
         1,
         false},
    };
    for (const Case& c : cases) {
        KeyRuns runs;
        for (const Read& read : c.reads)
            runs.read(read.keys, read.frame);
        EXPECT_EQ(runs.runs(), c.runs) << c.what;
        EXPECT_EQ(runs.sameKeysAgain(), c.sameKeysAgain) << c.what;
    }
}

} // namespace
