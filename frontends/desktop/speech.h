// The window's voice: texts spoken through speech-dispatcher, the service Linux screen readers
// speak through. Its client library waits for the server's answer to every request (and to the
// connection, which may start a server first), so a thread of its own talks to it and the frame
// loop only queues texts.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace desktop {

class Speech {
  public:
    // Connects in the background, to SPEECHD_ADDRESS if set, else the user's own server.
    Speech();
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    // Spoken after what is queued already; never waits.
    void say(std::string text);
    // Drops what is queued and stops what is being said, as a screen reader does on a key;
    // never waits. What is said after it is spoken.
    void cutOff();
    // Why nothing can be spoken, once: no speech-dispatcher to be reached, or it went away.
    std::optional<std::string> takeProblem();

  private:
    void speakQueued();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool cutting_ = false; // the server is to stop what it says before the queue goes on
    bool stopping_ = false;
    bool finished_ = false;
    std::optional<std::string> problem_;
    bool problemTaken_ = false;
    std::thread worker_;
};

} // namespace desktop
