#include "common/end_signals.h"

#include <csignal>

namespace frontend {

namespace {

volatile sig_atomic_t asked = 0;

void onEndSignal(int signal) {
    if (asked != 0) {
        // Asked twice: the program's own end may be what holds it.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    asked = signal;
}

} // namespace

void takeEndSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    if (::sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN)
        ::sigaction(signal, &before, nullptr);
}

int endSignal() {
    return asked;
}

void endAsSignalled() {
    int signal = asked;
    if (signal == 0)
        return;
    struct sigaction ordinary {};
    ordinary.sa_handler = SIG_DFL;
    sigemptyset(&ordinary.sa_mask);
    ::sigaction(signal, &ordinary, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
}

} // namespace frontend
