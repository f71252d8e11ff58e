#include "planner.h"

#include <stdexcept>

#include "common/ds_keys.h"
#include "ds_services_state.h"
#include "field_walk.h"
#include "robot/robot.h"

namespace soak {

namespace {

// Start may be pressed only where the plan allows it.
constexpr std::size_t startKey = frontend::keyIndex(frontend::keyStart);

} // namespace

Planner::Planner(std::uint64_t seed, std::uint64_t games, std::optional<std::uint64_t> sweepEnding)
    : random_(seed), games_(games), sweepEnding_(sweepEnding) {}

std::uint16_t Planner::keysAt(std::uint64_t frame) {
    if (frame >= script_.frames() && !finishing_)
        plan(frame);
    return script_.keysAt(frame);
}

void Planner::afterPass() {
    ++passes_;
    if (kittenFound) {
        ++gamesCompleted_;
        waitingForStart_ = true;
    } else {
        waitingForStart_ = false;
        if (gamesCompleted_ == games_ && !finishing_) {
            // Into the next game: a few more passes, then stop where the script ends.
            append("wait 4");
            finishing_ = true;
        }
    }
}

bool Planner::finished(std::uint64_t framesCompleted) const {
    return finishing_ && framesCompleted >= script_.frames();
}

void Planner::plan(std::uint64_t frame) {
    if (frame > script_.frames()) {
        std::uint64_t unread = frame - script_.frames();
        // Frames the game did not read: after a game, the found-kitten animation. Start pressed
        // and let go inside them must change nothing.
        if (sweepEnding_ && waitingForStart_ && gamesCompleted_ > sweptAfter_ && unread > 2) {
            sweptAfter_ = gamesCompleted_;
            // Across the animation and the first three frames of the wait, each frame in turn;
            // a press let go before the wait is lost, and Start is planned again there.
            constexpr std::uint64_t waitFrames = 3;
            std::uint64_t turn = *sweepEnding_ + gamesCompleted_ - 1;
            std::uint64_t before = turn % (unread + waitFrames);
            std::uint64_t held = 1 + turn / (unread + waitFrames) % 3;
            append("wait " + std::to_string(before) + " hold start " + std::to_string(held));
            if (before + held > unread)
                return; // held into the wait: it counts there
        } else if (waitingForStart_ && gamesCompleted_ > 0 && unread > 2 && below(2) == 0) {
            std::uint64_t before = below(unread - 2);
            std::uint64_t held = 1 + below(unread - 1 - before);
            append("wait " + std::to_string(before) + " hold start " + std::to_string(held) +
                   " wait " + std::to_string(unread - before - held));
        } else {
            append("wait " + std::to_string(unread));
        }
    }
    if (waitingForStart_) {
        planStart();
        return;
    }
    if (ds::randCallCount() != gameRandCalls_) {
        gameRandCalls_ = ds::randCallCount();
        pressedAtRandom_ = false;
        walks_ = 0;
    }
    if (!pressedAtRandom_) {
        pressedAtRandom_ = true;
        planRandomPresses();
    } else {
        planWalk();
    }
}

// On the title or the ending: keys it ignores, then Start, perhaps with others or held.
void Planner::planStart() {
    std::string tokens;
    for (std::uint64_t n = below(3); n > 0; --n)
        tokens += randomKeys(false) + " ";
    std::string keys = below(3) == 0 ? "start+" + randomKeys(false) : "start";
    if (below(4) == 0)
        tokens += "hold " + keys + " " + std::to_string(1 + below(30));
    else
        tokens += keys;
    append(tokens + " wait 4");
    text_ += "\n# game " + std::to_string(gamesCompleted_ + 1) + "\n";
}

// Any keys at all during play: taps, repeats, holds across passes and pauses.
void Planner::planRandomPresses() {
    std::string tokens;
    for (std::uint64_t n = below(12); n > 0; --n) {
        switch (below(5)) {
        case 0:
            tokens += "hold " + randomKeys(true) + " " + std::to_string(1 + below(40));
            break;
        case 1:
            tokens += "wait " + std::to_string(1 + below(20));
            break;
        case 2:
            tokens += randomKeys(true) + "*" + std::to_string(1 + below(4));
            break;
        default:
            tokens += randomKeys(true);
        }
        tokens += " ";
    }
    append(tokens + "wait 4");
}

void Planner::planWalk() {
    if (++walks_ > 1)
        throw std::runtime_error("the walk to the kitten did not end game " +
                                 std::to_string(gamesCompleted_ + 1));
    std::vector<const test::Step*> walk = test::walkInto({kitten.x, kitten.y}, test::anySteps);
    if (walk.empty())
        throw std::runtime_error("the kitten cannot be reached from the robot in game " +
                                 std::to_string(gamesCompleted_ + 1));
    append(test::walkKeys(walk));
}

void Planner::append(const std::string& tokens) {
    frontend::ParsedScript parsed = frontend::parseKeyScript(tokens);
    if (!parsed.script)
        throw std::logic_error("planned a bad key script '" + tokens + "': " + parsed.error);
    for (const frontend::KeySpan& span : parsed.script->spans())
        script_.append(span);
    text_ += tokens + "\n";
}

// One to three keys joined with '+', Start only if allowed.
std::string Planner::randomKeys(bool allowStart) {
    std::string keys;
    std::uint16_t chosen = 0;
    for (std::uint64_t n = 1 + below(3); n > 0; --n) {
        std::size_t key = below(frontend::dsKeys.size());
        if ((key == startKey && !allowStart) || (chosen & frontend::dsKeys[key].bit))
            continue;
        chosen = std::uint16_t(chosen | frontend::dsKeys[key].bit);
        keys += (keys.empty() ? "" : "+") + std::string(frontend::dsKeys[key].name);
    }
    return keys.empty() ? "a" : keys;
}

} // namespace soak
