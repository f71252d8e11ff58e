// The play session every interactive program runs the game through: the keys the game is
// given and keeps in its recording, the model's hooks, the pace of a fast replay, and how a
// run's end becomes the exit status. The game itself runs, on the model, for a few frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "common/ds_keys.h"
#include "common/play_session.h"
#include "common/play_session_files.h"
#include "common/recording_writer.h"

namespace {

using frontend::FramePace;
using frontend::KeyTape;
using frontend::PlaySession;
using frontend::RecordingWriter;

// The hour, minute and second are all different, so a mixed-up field would show; the first test
// looks for the 34 in the recording it reads back.
const host::ClockTime clock{12, 34, 56};

// The process id keeps test programs running side by side out of each other's folders. Removing
// comes before creating, so files left under the same name by an earlier run cannot decide a test.
// The folder stays behind afterwards.
std::string freshFolder(const std::string& name) {
    std::string folder =
        testing::TempDir() + "zq-session-" + std::to_string(::getpid()) + "-" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Read as binary so that line ends arrive as written. A file that cannot be opened gives an empty
// string and no failure here.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions returning
// void. The parser's message is added to the failure.
frontend::KeyScript script(const std::string& text) {
    frontend::ParsedScript parsed = frontend::parseKeyScript(text);
    EXPECT_TRUE(parsed.script) << parsed.error;
    return *parsed.script;
}

// Frames run until `frames` have completed, each one's pace noted.
frontend::PlayCallbacks stopAfter(std::uint64_t frames, std::vector<FramePace>& paces,
                                  std::uint16_t player = 0) {
    return {
        .latchedKeys = [player](std::uint64_t) { return player; },
        .frame =
            [frames, &paces](std::uint64_t done, const host::Screens&, FramePace pace) {
                paces.push_back(pace);
                if (done >= frames)
                    throw frontend::StopRun{};
            },
    };
}

TEST(PlaySession, TheReplaysKeysComeFirstThenThePlayersAndAllAreRecorded) {
    std::string path = freshFolder("replay") + "/game.zqkeys";
    KeyTape tape(clock, script("wait 10\nhold a 20\nhold up 5\n"));
    tape.record("zovrantequimbles");
    PlaySession session("zovrantequimbles", std::move(tape),
                        std::make_unique<RecordingWriter>(RecordingWriter::atEnd(path)));
    ASSERT_TRUE(session.start());
    std::vector<FramePace> paces;
    std::vector<std::uint64_t> asked;
    frontend::PlayCallbacks callbacks = stopAfter(60, paces);
    // The player holds B from the start: it counts only once the replay has ended.
    callbacks.latchedKeys = [&asked](std::uint64_t frame) {
        asked.push_back(frame);
        return std::uint16_t(frontend::keyB);
    };
    frontend::RunResult result = session.run(callbacks);
    EXPECT_EQ(result.end, frontend::RunEnd::stopped);
    ASSERT_TRUE(session.finish());
    EXPECT_EQ(session.exitStatus(result), support::exitSuccess);

    frontend::ParsedScript recorded = frontend::parseKeyScript(contents(path));
    ASSERT_TRUE(recorded.script) << recorded.error;
    ASSERT_TRUE(recorded.clock);
    EXPECT_EQ(recorded.clock->minutes, 34);
    EXPECT_EQ(recorded.script->frames(), 60u);
    for (std::uint64_t frame = 0; frame < 60; ++frame) {
        std::uint16_t expected = frame < 10   ? 0
                                 : frame < 30 ? frontend::keyA
                                 : frame < 35 ? frontend::keyUp
                                              : frontend::keyB;
        EXPECT_EQ(recorded.script->keysAt(frame), expected) << "frame " << frame;
    }
    // Asked during the replay too, so that a key pressed meanwhile is not left over for later.
    ASSERT_FALSE(asked.empty());
    EXPECT_LT(asked.front(), 10u);
    EXPECT_EQ(paces, std::vector<FramePace>(60, FramePace::paced)) << "a replay at the DS's pace";
}

TEST(PlaySession, AFastReplayIsRunThenGlimpsedThenPacedFromItsEnd) {
    KeyTape tape(clock, script("hold a 40\n"));
    PlaySession session("zovrantequimbles", std::move(tape), nullptr, true);
    std::vector<FramePace> paces;
    ASSERT_EQ(session.run(stopAfter(50, paces)).end, frontend::RunEnd::stopped);
    ASSERT_EQ(paces.size(), 50u);
    EXPECT_EQ(paces.front(), FramePace::fastGlimpse) << "where it is, shown at once";
    for (std::size_t frames = 1; frames < paces.size(); ++frames)
        EXPECT_EQ(paces[frames] == FramePace::paced, frames + 1 >= 40) << "frame " << frames + 1;
}

// Every program tells a replay in these words, as two lines or joined as one; each is given
// once, when its words change.
TEST(ReplayNotice, SaysHowFarWhoseKeysAndTheHandOverOnceEach) {
    using frontend::Notice;
    const std::uint64_t length = 2222; // 37.14 s at the DS's pace
    frontend::ReplayNotice notice(length, false);
    std::optional<Notice> start = notice.after(1);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->lines,
              (std::vector<std::string>{"Replay: 0 % of 0:37", "Your keys at its end"}));
    EXPECT_EQ(start->oneLine(), "Replay: 0 % of 0:37; Your keys at its end");
    EXPECT_EQ(start->shownFor, frontend::untilReplaced);
    EXPECT_TRUE(start->aloud) << "a screen reader hears the start";
    EXPECT_FALSE(notice.after(2)) << "the same words are not given again";
    std::optional<Notice> step = notice.after(156);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->oneLine(), "Replay: 7 % of 0:37; Your keys at its end");
    EXPECT_FALSE(step->aloud) << "nor each step";
    notice.keyPressed(157);
    EXPECT_EQ(notice.after(158)->oneLine(), "Replay: 7 % of 0:37; Keys wait for its end!");
    notice.keyPressed(length); // after its end: the player's own key
    std::optional<Notice> over = notice.after(length);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->lines, (std::vector<std::string>{"Replay over:", "the keys are yours now"}));
    EXPECT_EQ(over->oneLine(), "Replay over: the keys are yours now");
    EXPECT_EQ(over->shownFor, frontend::noticeTime);
    EXPECT_TRUE(over->aloud);
    EXPECT_FALSE(notice.after(length + 1)) << "the hand-over is told once";

    // A fast replay says so while it runs; the page counts in tenths.
    frontend::ReplayNotice fast(40, true);
    EXPECT_EQ(fast.progress(20), "Replay, fast: 50 % of 0:00");
    frontend::ReplayNotice tenths(length, false, 10);
    EXPECT_EQ(tenths.after(250)->oneLine(), "Replay: 10 % of 0:37; Your keys at its end");
    EXPECT_FALSE(tenths.after(440)) << "19 % is still the first tenth";
    EXPECT_FALSE(frontend::ReplayNotice(0, false).after(5)) << "no replay, no notice";
}

// The key chain: the player's keys latched, then the hold to walk, then the tape; setHeld
// tells a key pressed during a replay.
TEST(PlaySession, TheSessionsLatchAndRepeatStandBetweenThePlayerAndTheTape) {
    KeyTape tape(clock, script("wait 5\n"));
    tape.record("zovrantequimbles");
    PlaySession session("zovrantequimbles", std::move(tape));
    session.setRepeat(false);
    std::vector<FramePace> paces;
    frontend::PlayCallbacks callbacks = stopAfter(40, paces);
    callbacks.latchedKeys = nullptr;
    callbacks.frame = [&](std::uint64_t done, const host::Screens&, FramePace) {
        if (done == 2)
            session.setHeld(frontend::keyRight); // during the replay: it waits for its end
        if (done == 3)
            session.setHeld(0);
        if (done == 20)
            session.setHeld(frontend::keyLeft);
        if (done >= 40)
            throw frontend::StopRun{};
    };
    ASSERT_EQ(session.run(callbacks).end, frontend::RunEnd::stopped);
    const frontend::Recording& recorded = *session.tape().recording();
    frontend::ParsedScript parsed = frontend::parseKeyScript(recorded.text(40));
    ASSERT_TRUE(parsed.script) << parsed.error;
    for (std::uint64_t frame = 0; frame < 40; ++frame)
        EXPECT_EQ(parsed.script->keysAt(frame), frame >= 20 ? frontend::keyLeft : 0)
            << "frame " << frame << ": right only during the replay, left held, no repeat";
    std::optional<frontend::Notice> notice = session.replayNotice(4);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lines[1], "Keys wait for its end!");
}

// A frontend that plays in real time does only what PlayFrontend asks; when a frame is shown,
// and which frames are waited for while idle, is the session's.
TEST(PlaySession, PlaysAFrontendEachShownFrameAtItsTimeAndWaitsOnceWhileIdle) {
    struct Fake final : frontend::PlayFrontend {
        std::vector<std::uint64_t> ran, presented;
        std::vector<std::string> notices;
        std::uint64_t frames = 0;
        std::uint64_t stopAt = 0;
        void frameRan(std::uint64_t done) override {
            ran.push_back(frames = done);
            if (done >= stopAt)
                throw frontend::StopRun{};
        }
        void showNotice(const frontend::Notice& notice) override {
            notices.push_back(notice.oneLine());
        }
        void recordingFailed(const std::string&) override {}
        void glimpse(const host::Screens&) override {}
        void presentAt(Clock::time_point, const host::Screens&, bool) override {
            presented.push_back(frames);
        }
        bool inputBefore(Clock::time_point) override { return false; }
        bool keyDown() const override { return false; }
    } fake;
    fake.stopAt = 80;
    PlaySession session("zovrantequimbles", KeyTape(clock, script("wait 3\n")));
    ASSERT_EQ(session.play(fake).end, frontend::RunEnd::stopped);
    EXPECT_EQ(fake.ran.size(), 80u) << "every frame runs";
    // The picture never changes and no key is touched: idle after half a second, then only
    // every sixth frame is shown, the ones between run at once.
    for (std::uint64_t frame = 1; frame <= frontend::idleAfterFrames; ++frame)
        EXPECT_EQ(fake.presented[frame - 1], frame);
    std::vector<std::uint64_t> idle(fake.presented.begin() + frontend::idleAfterFrames,
                                    fake.presented.end());
    ASSERT_GE(idle.size(), 5u);
    for (std::size_t i = 1; i < idle.size(); ++i)
        EXPECT_EQ(idle[i] - idle[i - 1], frontend::IdleFrames::idleReadEvery) << i;
    EXPECT_EQ(fake.notices, (std::vector<std::string>{"Replay: 33 % of 0:00; Your keys at its end",
                                                      "Replay: 66 % of 0:00; Your keys at its end",
                                                      "Replay over: the keys are yours now"}));
}

// A frontend that wakes less often (the page) is shown only the frames it asks for, every
// other one in play and every twelfth idle; a key held in the session's latch keeps it out of
// idle with no word from the frontend, and what wakes it is shown at the next frame.
TEST(PlaySession, AFrontendThatWakesLessOftenIsShownItsFramesAndAHeldKeyKeepsItAwake) {
    struct Sparse final : frontend::PlayFrontend {
        PlaySession* session = nullptr;
        std::vector<std::uint64_t> presented;
        std::uint64_t frames = 0;
        void frameRan(std::uint64_t done) override {
            frames = done;
            if (done == 100)
                session->keyLatch().setHeld(frontend::keyStart);
            if (done == 140)
                session->keyLatch().setHeld(0);
            if (done >= 240)
                throw frontend::StopRun{};
        }
        void showNotice(const frontend::Notice&) override {}
        void recordingFailed(const std::string&) override {}
        void presentAt(Clock::time_point, const host::Screens&, bool) override {
            presented.push_back(frames);
        }
        bool inputBefore(Clock::time_point) override { return false; }
        frontend::PictureSpacing pictureSpacing() const override { return {2, 12}; }
    } sparse;
    PlaySession session("zovrantequimbles", KeyTape(clock, {}));
    sparse.session = &session;
    ASSERT_EQ(session.play(sparse).end, frontend::RunEnd::stopped);
    host::setFramesRead(host::FramesRead::every());
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < sparse.presented.size(); ++i)
        gaps.push_back(sparse.presented[i] - sparse.presented[i - 1]);
    auto gapAfter = [&](std::uint64_t frame) {
        for (std::size_t i = 0; i + 1 < sparse.presented.size(); ++i)
            if (sparse.presented[i] >= frame)
                return sparse.presented[i + 1] - sparse.presented[i];
        return std::uint64_t(0);
    };
    EXPECT_EQ(gapAfter(4), 2u) << "in play, every other frame";
    EXPECT_EQ(gapAfter(60), 12u) << "idle, every twelfth";
    EXPECT_EQ(gapAfter(110), 2u) << "Start held: not idle";
    EXPECT_EQ(gapAfter(200), 12u) << "idle again after the key is let go";
    for (std::uint64_t gap : gaps)
        EXPECT_TRUE(gap == 1 || gap == 2 || gap == 12) << gap;
}

// A sink stands for wherever a frontend keeps the recording: it sees the recording after
// every frame, its failures reach the frontend once and the exit status, and a session without
// one leaves the recording on its tape.
TEST(PlaySession, TheRecordingGoesToTheSinkGivenOrStaysOnTheTape) {
    struct FailingFrom final : frontend::RecordingSink {
        std::uint64_t failingFrom;
        std::vector<std::uint64_t>* seen;
        std::optional<std::string> failure_;
        FailingFrom(std::uint64_t from, std::vector<std::uint64_t>& frames)
            : failingFrom(from), seen(&frames) {}
        support::Result<void> start(const frontend::Recording&) override { return {}; }
        std::optional<std::string> frameDone(const frontend::Recording& recording,
                                             std::uint64_t frames) override {
            seen->push_back(recording.text(frames).size());
            if (frames < failingFrom || failure_)
                return std::nullopt;
            failure_ = "the disk is full";
            return failure_;
        }
        const std::optional<std::string>& failure() const override { return failure_; }
        support::Result<void> finish(const frontend::Recording&, std::uint64_t) override {
            return support::failure("the disk is full");
        }
    };
    std::vector<std::uint64_t> sizes;
    KeyTape tape(clock);
    tape.record("zq");
    PlaySession session("zq", std::move(tape), std::make_unique<FailingFrom>(20, sizes));
    ASSERT_TRUE(session.start());
    std::vector<FramePace> paces;
    std::vector<std::string> said;
    frontend::PlayCallbacks callbacks = stopAfter(30, paces, frontend::keyA);
    callbacks.recordingFailed = [&said](const std::string& message) { said.push_back(message); };
    frontend::RunResult result = session.run(callbacks);
    EXPECT_EQ(sizes.size(), 30u) << "every frame";
    EXPECT_EQ(said, std::vector<std::string>{"the disk is full"});
    EXPECT_EQ(session.writeFailure(), std::optional<std::string>("the disk is full"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(session.finish());
    EXPECT_EQ(session.exitStatus(result), support::exitFailure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zq: the disk is full\n");

    KeyTape kept(clock);
    kept.record("zq");
    PlaySession unsunk("zq", std::move(kept));
    ASSERT_TRUE(unsunk.start());
    result = unsunk.run(stopAfter(30, paces, frontend::keyA));
    EXPECT_FALSE(unsunk.writeFailure());
    EXPECT_TRUE(unsunk.finish());
    EXPECT_EQ(unsunk.exitStatus(result), support::exitSuccess);
    frontend::ParsedScript recorded = frontend::parseKeyScript(unsunk.tape().recording()->text(30));
    ASSERT_TRUE(recorded.script) << recorded.error;
    EXPECT_EQ(recorded.script->frames(), 30u);
    EXPECT_EQ(recorded.script->keysAt(29), frontend::keyA);
}

// Nothing of a session is called once its run is over, however it ended.
TEST(PlaySession, TheModelsHooksAreClearedHoweverTheRunEnds) {
    int calls = 0;
    frontend::PlayCallbacks counting = {
        .latchedKeys = [&calls](std::uint64_t) { return std::uint16_t(++calls * 0); },
        .frame =
            [&calls](std::uint64_t, const host::Screens&, FramePace) {
                if (++calls > 20)
                    throw std::runtime_error("the frontend's own failure");
            },
        .vblankWait = [&calls](std::uint64_t) { ++calls; },
    };
    PlaySession session("zovrantequimbles", KeyTape(clock));
    EXPECT_THROW(session.run(counting), std::runtime_error);
    int seen = calls;
    EXPECT_GT(seen, 20);
    host::setFrameHook([](std::uint64_t frames, const host::Screens&) {
        if (frames >= 30)
            throw frontend::StopRun{};
    });
    EXPECT_EQ(frontend::runGame(clock).end, frontend::RunEnd::stopped);
    host::setFrameHook(nullptr);
    EXPECT_EQ(calls, seen);
}

// How each end of a run is said and what it exits with, the recording's write last of all.
TEST(PlaySession, EveryEndOfARunHasItsExitStatusAndItsLine) {
    struct Case {
        frontend::RunResult result;
        bool recordingWritable;
        support::ExitStatus status;
        std::string said; // on stderr, after "zq: "
    };
    const std::vector<Case> cases = {
        {{frontend::RunEnd::stopped, ""}, true, support::exitSuccess, ""},
        {{frontend::RunEnd::stopped, ""}, false, support::exitFailure, ""},
        {{frontend::RunEnd::lost, "the terminal has gone"},
         true,
         support::exitFailure,
         "zq: the terminal has gone\n"},
        {{frontend::RunEnd::modelStop, "DISPCNT mode 7"},
         true,
         support::exitModelStop,
         "zq: stopped at frame 0: DISPCNT mode 7\n"},
        // Both are said; the model's stop is the status.
        {{frontend::RunEnd::modelStop, "DISPCNT mode 7"},
         false,
         support::exitModelStop,
         "zq: stopped at frame 0: DISPCNT mode 7\n"},
    };
    std::string folder = freshFolder("ends");
    host::powerOn(clock);
    for (const Case& end : cases) {
        std::string path = end.recordingWritable ? folder + "/game.zqkeys" : folder + "/none/game";
        KeyTape tape(clock);
        tape.record("zq");
        PlaySession session("zq", std::move(tape),
                            std::make_unique<RecordingWriter>(RecordingWriter::atEnd(path)));
        testing::internal::CaptureStderr();
        EXPECT_EQ(session.finish(), end.recordingWritable);
        support::ExitStatus status = session.exitStatus(end.result);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, end.status) << end.result.message;
        if (end.recordingWritable)
            EXPECT_EQ(said, end.said);
        else
            EXPECT_TRUE(said.starts_with("zq: cannot write recording '" + path + "'") &&
                        said.ends_with(end.said))
                << said;
    }
}

TEST(PlaySession, ARecordingInTheWayOrAReplayMissingIsRefusedBeforeThePlay) {
    std::string folder = freshFolder("refused");
    std::string existing = folder + "/old.zqkeys";
    std::ofstream(existing) << "wait 1\n";
    frontend::TapeOptions options;
    options.recordPath = existing;
    support::Result<PlaySession> refused =
        frontend::playSessionFromFlags(options, "zovrantequimbles");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "the recording '" + existing + "' already exists; --force replaces it");
    options.force = true;
    support::Result<PlaySession> forced =
        frontend::playSessionFromFlags(options, "zovrantequimbles");
    ASSERT_TRUE(forced) << forced.error();
    ASSERT_TRUE(forced->start());
    EXPECT_TRUE(contents(existing).find("wait 1") == std::string::npos) << "replaced at start";

    frontend::TapeOptions replay;
    replay.replayPath = folder + "/missing.zqkeys";
    support::Result<PlaySession> missing =
        frontend::playSessionFromFlags(replay, "zovrantequimbles");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("missing.zqkeys"), std::string::npos) << missing.error();

    // The replayed recording's clock is the game's, unless --clock says otherwise.
    std::ofstream(folder + "/clocked.zqkeys") << "clock 01:02:03\nwait 5\n";
    replay.replayPath = folder + "/clocked.zqkeys";
    support::Result<PlaySession> clocked =
        frontend::playSessionFromFlags(replay, "zovrantequimbles");
    ASSERT_TRUE(clocked) << clocked.error();
    EXPECT_EQ(clocked->clock().minutes, 2);
    EXPECT_EQ(clocked->replayFrames(), 5u);
    replay.clock = host::ClockTime{4, 5, 6};
    EXPECT_EQ(frontend::playSessionFromFlags(replay, "zovrantequimbles")->clock().minutes, 5);
}

} // namespace
