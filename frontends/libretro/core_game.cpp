#include "libretro/core_game.h"

#include <algorithm>

#include "libretro/program_memory.h"

#include <chrono>
#include <cstring>
#include <random>

namespace libretro {

CoreGame::CoreGame() {
    keepPowerOnImage();
}

void CoreGame::launch(const host::ClockTime& clock, frontend::KeyScript script,
                      std::uint64_t replayFrames) {
    thread_.stop();
    ++launches_;
    cuts_.clear();
    cutCount_ = 0;
    packer_.reset();
    frontend::PlaySetup setup;
    setup.program = "zovrantequimbles libretro core";
    setup.clock = clock;
    setup.replay = std::move(script);
    setup.record = true;
    setup.repeat = repeat_;
    session_.emplace(frontend::PlaySession::make(std::move(setup)));
    askedFrames_ = 0;
    pending_ = {};
    handBackAt_ = replayFrames;
    replaying_ = replayFrames > 0;
    restorePowerOnImage();
    host::powerOn(clock); // a blank picture until the first frame
    host::setFramesRead(replaying_ ? host::FramesRead::only(replayFrames)
                                   : host::FramesRead::every());
    thread_.start([this] {
        // Waits first where the game can be copied, so that a state is there before the first
        // frame too (run-ahead asks for one at once).
        try {
            thread_.handBack();
        } catch (const frontend::StopRun&) {
            return frontend::RunResult{frontend::RunEnd::stopped, {}};
        }
        return session_->run(
            {.latchedKeys = [this](std::uint64_t frame) { return playerKeys(frame); },
             .frame =
                 [this](std::uint64_t frames, const host::Screens&, frontend::FramePace) {
                     if (frames >= handBackAt_)
                         thread_.handBack();
                 }});
    });
    thread_.advance(); // to that first wait
    if (replaying_) {
        thread_.advance();
        replaying_ = false;
        host::setFramesRead(host::FramesRead::every());
    }
}

void CoreGame::begin(const host::ClockTime& clock, frontend::KeyScript script, bool repeat) {
    repeat_ = repeat;
    launch(clock, std::move(script), 0);
}

void CoreGame::setRepeat(bool enabled) {
    repeat_ = enabled;
    if (session_)
        session_->setRepeat(enabled);
}

// The RetroPad is polled once a frame, for the frame about to run; the game looks at the keys
// a moment later, often in the vertical blank still counted to the frame before. Keys are
// taken by the frame the game asks for, as a key script gives them, so the same polls give the
// same game as the runner given them as a script.
std::uint16_t CoreGame::playerKeys(std::uint64_t frame) {
    askedFrames_ = std::max(askedFrames_, frame + 1);
    if (replaying_)
        return 0; // the recording's keys to its end, none after
    if (pending_.waiting && frame >= pending_.frame) {
        session_->keyLatch().setHeld(pending_.keys);
        pending_.waiting = false;
    }
    return session_->keyLatch().read(frame);
}

void CoreGame::runFrame(std::uint16_t keys) {
    if (pending_.waiting)
        session_->keyLatch().setHeld(pending_.keys);
    pending_ = {true, keys, host::framesCompleted()};
    handBackAt_ = host::framesCompleted() + 1;
    thread_.advance();
}

std::size_t CoreGame::stateSize() {
    return saveStateSize(instantSize());
}

support::Result<void> CoreGame::saveStateInto(char* out, std::size_t size) {
    if (!session_ || !tape().recording())
        return support::failure("no game has started");
    if (size < stateSize())
        return support::failure("the room given for the state is too small");
    const frontend::Recording& recorded = *tape().recording();
    std::uint64_t frames = std::max(askedFrames_, tape().replayFrames());
    // What follows the settled lines: the open ones, and what a recording given as content
    // still has to give.
    std::string tail;
    if (askedFrames_ < tape().replayFrames()) {
        frontend::Recording recording = recorded;
        for (std::uint64_t frame = askedFrames_; frame < tape().replayFrames(); ++frame)
            recording.setKeys(frame, tape().replayKeys(frame));
        tail = recording.text(frames).substr(recorded.settled().size());
    } else {
        tail = recorded.openLines(frames);
    }
    support::Result<void> updated = packer_.update(recorded.settled());
    support::Result<std::string> packed = updated ? packer_.packed(tail) : updated.failure();
    bool kept = packed && packed->size() <= recordingRoom;
    std::string_view recording = kept ? std::string_view(*packed) : std::string_view();
    // The copy straight into its place after the head, which says whether it is there.
    char* copy = out + saveStateHeadSize(recording.size());
    support::Result<void> instant = saveInstantInto(copy);
    if (!kept)
        stateTrouble_ = "This game is now too long for a save state to hold its recording: its "
                        "states load only until the core is closed";
    else if (!instant)
        stateTrouble_ =
            "Save states here load by replaying the game, which takes longer: " + instant.error();
    else
        stateTrouble_.clear();
    SavedGame game{host::framesCompleted(),          pending_, session_->keyLatch().snapshot(),
                   session_->keyRepeat().snapshot(), {},       {}};
    std::string head = encodeSaveStateHead(game, recording, instant ? instantSize() : 0);
    std::memcpy(out, head.data(), head.size());
    std::size_t end = head.size() + (instant ? instantSize() : 0);
    std::memset(out + end, 0, size - end); // a reader takes the zeros after a state as its end
    return {};
}

support::Result<std::string> CoreGame::saveState() {
    std::string out(stateSize(), '\0');
    if (support::Result<void> saved = saveStateInto(out.data(), out.size()); !saved)
        return saved.failure();
    return out;
}

support::Result<void> CoreGame::loadState(std::string_view bytes) {
    // The game copied whole, where this process took it; else its recording, replayed.
    if (std::string_view instant = instantPart(bytes);
        !instant.empty() && loadInstant(instant, false))
        return {};
    lastLoadInstant_ = false;
    support::Result<SavedGame> game = decodeSaveState(bytes);
    if (!game)
        return game.failure();
    frontend::ParsedScript parsed = frontend::parseKeyScript(game->recording);
    launch(*parsed.clock, std::move(*parsed.script), game->frames);
    session_->keyLatch().restore(game->latch);
    session_->keyRepeat() = frontend::KeyRepeat::restored(game->repeat);
    setRepeat(repeat_);
    pending_ = game->pending;
    return {};
}

} // namespace libretro

namespace libretro {

namespace {

constexpr std::string_view instantMagic = "ZQNOW\n";
// Room for the game's stack in a copy: all of it down to where the game waits.
constexpr std::size_t stackRoom = GameThread::stackRoom;

// What of the session a copy holds beside the memory, the model and the stack: plain values.
struct InstantFields {
    std::uint64_t process; // this process's token
    std::uint64_t launch;
    std::uint64_t cuts; // cuts of the recording before it was taken
    frontend::Recording::Position recording;
    std::uint64_t frames;
    std::uint64_t askedFrames;
    frontend::KeyLatch::Snapshot latch;
    frontend::KeyRepeat::Snapshot repeat;
    PendingKeys pending;
    std::uint64_t handBackAt;
    std::uintptr_t stackLow;
    std::uint64_t stackSize;
    void* resume[5];
};

std::size_t programMemorySize() {
    std::size_t size = 0;
    for (const MemoryRegion& each : programMemory())
        size += each.size;
    return size;
}

// Tells this process from any other, even one of the same build at the same addresses.
std::uint64_t processToken() {
    static const std::uint64_t token = [] {
        std::random_device device;
        return std::uint64_t(device()) << 32 ^ device() ^
               std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    return token;
}

// A check of a copy's bytes: a state read back from a disk may be damaged, and a copy put
// back must be exactly the one taken. Sums and sums of sums of 32-bit words in eight lanes (no
// change of one bit or one word goes unseen), so that it keeps up with copying the bytes.
std::uint64_t checksum(const char* bytes, std::size_t size, std::uint64_t sum) {
    std::uint64_t sums[8] = {}, sumsOfSums[8] = {};
    std::size_t blocks = size / 32;
    for (std::size_t block = 0; block < blocks; ++block)
        for (int lane = 0; lane < 8; ++lane) {
            std::uint32_t word;
            std::memcpy(&word, bytes + block * 32 + lane * 4, 4);
            sums[lane] += word;
            sumsOfSums[lane] += sums[lane];
        }
    for (std::size_t i = blocks * 32; i < size; ++i) {
        sums[0] += std::uint8_t(bytes[i]);
        sumsOfSums[0] += sums[0];
    }
    sum ^= size;
    for (int lane = 0; lane < 8; ++lane)
        sum =
            ((sum ^ sums[lane]) * 0x9E3779B97F4A7C15ULL ^ sumsOfSums[lane]) * 0x9E3779B97F4A7C15ULL;
    return sum ^ sum >> 31;
}

// The copy's checksum from `at` on: all of it but the model's pixels, which are most of its
// bytes and which no address or count depends on.
std::uint64_t copyChecksum(std::string_view copy, std::size_t at, std::size_t modelAt) {
    std::uint64_t sum = 0;
    for (const host::ByteRange& pixels : host::modelPixelBytes()) {
        std::size_t skipFrom = modelAt + pixels.offset;
        sum = checksum(copy.data() + at, skipFrom - at, sum);
        at = skipFrom + pixels.size;
    }
    return checksum(copy.data() + at, copy.size() - at, sum);
}

} // namespace

std::size_t CoreGame::instantSize() {
    return instantMagic.size() + sizeof(std::uint64_t) + sizeof(InstantFields) +
           programMemorySize() + host::modelStateSize() + stackRoom;
}

support::Result<void> CoreGame::saveInstantInto(char* out) const {
    ParkedStack stack;
    if (!session_ || !tape().recording())
        return support::failure("no game has started");
    if (support::Result<void> copied = thread_.copyStack(stack); !copied)
        return copied.failure();
    InstantFields fields{processToken(),
                         launches_,
                         cutCount_,
                         tape().recording()->position(),
                         host::framesCompleted(),
                         askedFrames_,
                         session_->keyLatch().snapshot(),
                         session_->keyRepeat().snapshot(),
                         pending_,
                         handBackAt_,
                         stack.low,
                         stack.frames.size(),
                         {}};
    std::memcpy(fields.resume, stack.resume, sizeof fields.resume);
    char* to = out;
    std::memcpy(to, instantMagic.data(), instantMagic.size());
    to += instantMagic.size() + sizeof(std::uint64_t); // the checksum, once the rest is in
    std::memcpy(to, &fields, sizeof fields);
    to += sizeof fields;
    for (const MemoryRegion& each : programMemory()) {
        std::memcpy(to, each.address, each.size);
        to += each.size;
    }
    if (!host::copyModelState(to))
        return support::failure("the model has stopped the game");
    to += host::modelStateSize();
    std::memcpy(to, stack.frames.data(), stack.frames.size());
    std::memset(to + stack.frames.size(), 0, stackRoom - stack.frames.size());
    std::size_t checked = instantMagic.size() + sizeof(std::uint64_t);
    std::uint64_t sum = copyChecksum({out, instantSize()}, checked,
                                     checked + sizeof(InstantFields) + programMemorySize());
    std::memcpy(out + instantMagic.size(), &sum, sizeof sum);
    return {};
}

support::Result<std::string> CoreGame::saveInstant() const {
    std::string out(instantSize(), '\0');
    if (support::Result<void> saved = saveInstantInto(out.data()); !saved)
        return saved.failure();
    return out;
}

support::Result<void> CoreGame::loadInstant(std::string_view bytes, bool checked) {
    if (!bytes.starts_with(instantMagic) || bytes.size() != instantSize())
        return support::failure("not a state of the game kept in memory");
    std::size_t at = instantMagic.size() + sizeof(std::uint64_t);
    InstantFields fields;
    std::memcpy(&fields, bytes.data() + at, sizeof fields);
    if (fields.process != processToken() || fields.launch != launches_ || !session_ ||
        !tape().recording())
        return support::failure("a state of a game this process no longer runs");
    // The recording since must still be the one the state was taken in.
    auto since =
        std::lower_bound(cuts_.begin(), cuts_.end(), fields.cuts,
                         [](const Cut& cut, std::uint64_t count) { return cut.count < count; });
    if (since != cuts_.end() && since->length < fields.recording.settledLength)
        return support::failure("a state of a game since taken back past it");
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + instantMagic.size(), sizeof sum);
    if (fields.stackSize > stackRoom ||
        (!checked &&
         sum != copyChecksum(bytes, at, at + sizeof(InstantFields) + programMemorySize())))
        return support::failure("the save state is damaged");
    const char* from = bytes.data() + at + sizeof fields;
    for (const MemoryRegion& each : programMemory()) {
        std::memcpy(each.address, from, each.size);
        from += each.size;
    }
    host::restoreModelState(from);
    from += host::modelStateSize();
    ParkedStack stack;
    stack.low = fields.stackLow;
    stack.frames.assign(from, fields.stackSize);
    std::memcpy(stack.resume, fields.resume, sizeof stack.resume);
    thread_.restoreStack(stack);
    frontend::Recording& recording = *session_->tape().recording();
    if (fields.recording.settledLength < recording.settled().size()) {
        while (!cuts_.empty() && cuts_.back().length >= fields.recording.settledLength)
            cuts_.pop_back();
        cuts_.push_back({cutCount_++, fields.recording.settledLength});
    }
    recording.rewindTo(fields.recording);
    packer_.rewindTo(fields.recording.settledLength);
    askedFrames_ = fields.askedFrames;
    session_->keyLatch().restore(fields.latch);
    session_->keyRepeat() = frontend::KeyRepeat::restored(fields.repeat);
    setRepeat(repeat_);
    pending_ = fields.pending;
    handBackAt_ = fields.handBackAt;
    lastLoadInstant_ = true;
    return {};
}

} // namespace libretro
