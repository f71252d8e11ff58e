#include "planner.h"

#include <array>
#include <queue>
#include <stdexcept>

#include "rng.h"
#include "robot/robot.h"

namespace soak {

namespace {

const std::array<const char*, 10> keyNames{"a",    "b",  "select", "start", "right",
                                           "left", "up", "down",   "r",     "l"};
constexpr int startKey = 3;

struct Step {
    int dx, dy;
    const char* keys;
};

// Both keys of a diagonal are read in the same pass, so a diagonal is one step.
const std::array<Step, 8> steps{{{0, -1, "up"},
                                 {0, 1, "down"},
                                 {-1, 0, "left"},
                                 {1, 0, "right"},
                                 {-1, -1, "up+left"},
                                 {1, -1, "up+right"},
                                 {-1, 1, "down+left"},
                                 {1, 1, "down+right"}}};

bool onField(int x, int y) {
    return x >= 0 && x < FIELD_WIDTH && y >= 0 && y < FIELD_HEIGHT;
}

// The steps from the robot through empty cells into the kitten, shortest first.
std::vector<const Step*> pathToKitten() {
    const Step* stepInto[FIELD_WIDTH][FIELD_HEIGHT] = {};
    std::queue<std::pair<int, int>> open;
    open.push({robot.x, robot.y});
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop();
        for (const Step& step : steps) {
            int nx = x + step.dx;
            int ny = y + step.dy;
            if (!onField(nx, ny) || stepInto[nx][ny] != nullptr)
                continue;
            int code = screen[nx][ny];
            if (code != CELL_EMPTY && code != CELL_KITTEN)
                continue;
            stepInto[nx][ny] = &step;
            if (code == CELL_KITTEN) {
                std::vector<const Step*> path;
                for (int cx = nx, cy = ny; cx != robot.x || cy != robot.y;) {
                    const Step* taken = stepInto[cx][cy];
                    path.insert(path.begin(), taken);
                    cx -= taken->dx;
                    cy -= taken->dy;
                }
                return path;
            }
            open.push({nx, ny});
        }
    }
    return {};
}

} // namespace

Planner::Planner(std::uint64_t seed, std::uint64_t games) : random_(seed), games_(games) {}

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
        if (waitingForStart_ && gamesCompleted_ > 0 && unread > 2 && below(2) == 0) {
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
    std::vector<const Step*> path = pathToKitten();
    if (path.empty())
        throw std::runtime_error("the kitten cannot be reached from the robot in game " +
                                 std::to_string(gamesCompleted_ + 1));
    std::string tokens;
    for (std::size_t i = 0; i < path.size();) {
        std::size_t run = 1;
        while (i + run < path.size() && path[i + run] == path[i])
            ++run;
        tokens += path[i]->keys;
        if (run > 1)
            tokens += "*" + std::to_string(run);
        tokens += " ";
        i += run;
    }
    tokens.pop_back();
    append(tokens);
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
        int key = int(below(keyNames.size()));
        if ((key == startKey && !allowStart) || (chosen & (1u << key)))
            continue;
        chosen = std::uint16_t(chosen | (1u << key));
        keys += (keys.empty() ? "" : "+") + std::string(keyNames[std::size_t(key)]);
    }
    return keys.empty() ? "a" : keys;
}

} // namespace soak
