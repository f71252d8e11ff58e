#include "desktop/speech.h"

#include <chrono>
#include <cstdlib>
#include <libspeechd.h>

namespace desktop {

namespace {

// How long the window, closing, waits for a server that does not answer.
constexpr std::chrono::seconds closeWait{1};

} // namespace

Speech::Speech() : worker_([this] { speakQueued(); }) {}

Speech::~Speech() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    // A server that hangs must not hold the window open: the thread is then left to the end of
    // the process.
    if (wake_.wait_for(lock, closeWait, [this] { return finished_; })) {
        lock.unlock();
        worker_.join();
    } else {
        lock.unlock();
        worker_.detach();
    }
}

void Speech::say(std::string text) {
    std::lock_guard lock(mutex_);
    if (problem_)
        return;
    queue_.push_back(std::move(text));
    wake_.notify_all();
}

void Speech::cutOff() {
    std::lock_guard lock(mutex_);
    if (problem_)
        return;
    queue_.clear();
    cutting_ = true;
    wake_.notify_all();
}

std::optional<std::string> Speech::takeProblem() {
    std::lock_guard lock(mutex_);
    if (!problem_ || problemTaken_)
        return std::nullopt;
    problemTaken_ = true;
    return problem_;
}

void Speech::speakQueued() {
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("zovrantequimbles", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    std::free(error);
    std::unique_lock lock(mutex_);
    if (connection == nullptr)
        problem_ = "no speech-dispatcher running";
    while (connection != nullptr && !stopping_) {
        wake_.wait(lock, [this] { return stopping_ || cutting_ || !queue_.empty(); });
        if (stopping_)
            break;
        if (cutting_) {
            // The server queues what it is given too: this client's texts there go as well.
            cutting_ = false;
            lock.unlock();
            bool cut = spd_cancel(connection) >= 0;
            lock.lock();
            if (!cut) {
                problem_ = "speech-dispatcher went away";
                break;
            }
            continue;
        }
        std::string text = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        bool spoken = spd_say(connection, SPD_MESSAGE, text.c_str()) >= 0;
        lock.lock();
        if (!spoken) {
            problem_ = "speech-dispatcher went away";
            break;
        }
    }
    queue_.clear();
    lock.unlock();
    if (connection != nullptr)
        spd_close(connection);
    lock.lock();
    finished_ = true;
    wake_.notify_all();
}

} // namespace desktop
