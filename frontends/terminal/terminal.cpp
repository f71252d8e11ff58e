#include "terminal/terminal.h"

#include "support/message_text.h"
#include "terminal/control_strings.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

// ncurses' terminfo layer; its header defines a macro for every capability name.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace terminal {

namespace {

// What the signal handlers need, prepared beforehand: they may only write and set modes.
struct Restore {
    termios found{};
    termios ours{};
    char leaveBytes[2][128]{}; // [kitty keyboard in use]
    std::size_t leaveLength[2]{};
    char enterBytes[128]{};
    std::size_t enterLength = 0;
    volatile sig_atomic_t entered = 0; // in our modes and on the alternate screen
    volatile sig_atomic_t kitty = 0;   // kitty keyboard pushed on the alternate screen
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t endAsked = 0; // the signal that asked the program to end
    int wakeRead = -1, wakeWrite = -1;
};
Restore restore;

// Asking to end: the program ends through its own end, its recording written whole.
constexpr int endRequests[] = {SIGINT, SIGTERM, SIGHUP};
// Ending at once.
constexpr int endingSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Once the program is asked to end, a write that the terminal does not take (it stopped
// reading) is cut short by a timer this often, and given up after so many.
constexpr long interruptMicroseconds = 20'000;
constexpr int writesInterruptedAtEnd = 10;

// Cancels any sequence a write cut short, so the terminal takes what follows as meant.
constexpr char cancelSequence[] = "\x18";
constexpr char resetColours[] = "\x1b[0m";
constexpr char kittyPush[] = "\x1b[>11u"; // disambiguate, event types, every key as a sequence
constexpr char kittyPop[] = "\x1b[<u";
// Asks whether kitty's graphics protocol can show a pixel, for the kitty keyboard protocol,
// then for the device attributes (sixel among them), which every terminal answers: a terminal
// without the protocols answers only the last.
constexpr char graphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kittyQuery[] = "\x1b[?u\x1b[c";

// The Linux console shows a string it does not know (the graphics query) as text.
bool showsStrings() {
    const char* name = std::getenv("TERM");
    return name != nullptr && std::strncmp(name, "linux", 5) == 0;
}

void writeAll(const char* bytes, std::size_t length) {
    int interrupted = 0;
    while (length > 0) {
        ssize_t done = ::write(STDOUT_FILENO, bytes, length);
        if (done < 0 && errno == EINTR) {
            if (restore.endAsked && ++interrupted > writesInterruptedAtEnd)
                return; // the terminal is left to itself rather than hold the end
            continue;
        }
        if (done <= 0)
            return;
        bytes += done;
        length -= std::size_t(done);
    }
}

void wake() {
    int saved = errno;
    if (restore.wakeWrite >= 0) {
        char byte = 0;
        [[maybe_unused]] ssize_t ignored = ::write(restore.wakeWrite, &byte, 1);
    }
    errno = saved;
}

// Async-signal-safe.
void leaveNow() {
    if (!restore.entered)
        return;
    int kitty = restore.kitty ? 1 : 0;
    writeAll(restore.leaveBytes[kitty], restore.leaveLength[kitty]);
    tcsetattr(STDIN_FILENO, TCSANOW, &restore.found);
    restore.entered = 0;
    restore.kitty = 0;
}

void onEndingSignal(int signal) {
    leaveNow();
    // The handler was reset on entry: the signal, raised again, ends the program as it would
    // have, once this handler returns (or at once, for a fault, when the instruction runs
    // again).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onEndRequest(int signal) {
    if (restore.endAsked) {
        onEndingSignal(signal); // asked again: at once
        return;
    }
    restore.endAsked = signal;
    // A write blocked on a terminal that does not read is restarted after a signal: the
    // timer's, which is not, cuts it short.
    itimerval often{{0, interruptMicroseconds}, {0, interruptMicroseconds}};
    setitimer(ITIMER_REAL, &often, nullptr);
    wake();
}

void onInterruptTimer(int) {}

void stopInterruptTimer() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
}

void onStop(int) {
    int saved = errno;
    leaveNow();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP); // stopped here until continued
    std::signal(SIGTSTP, onStop);
    restore.continued = 1;
    wake();
    errno = saved;
}

void onNote(int signal) {
    if (signal == SIGWINCH)
        restore.resized = 1;
    else
        restore.continued = 1;
    wake();
}

// The signals taken, each with what it did before: given back as they were at the end.
constexpr int takenSignals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT,  SIGSEGV, SIGABRT, SIGBUS,
                                SIGFPE, SIGILL,  SIGTSTP, SIGWINCH, SIGCONT, SIGALRM};
struct sigaction before[std::size(takenSignals)];

void install(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction* found =
        &before[std::find(std::begin(takenSignals), std::end(takenSignals), signal) -
                std::begin(takenSignals)];
    sigaction(signal, &action, found);
    // One ignored when we started (nohup, a background job) stays ignored.
    if (found->sa_handler == SIG_IGN)
        sigaction(signal, found, nullptr);
}

void copyInto(char* target, std::size_t& length, const std::string& bytes) {
    length = std::min(bytes.size(), std::size_t(127));
    std::memcpy(target, bytes.data(), length);
}

} // namespace

support::Result<void> Terminal::open(bool plain) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        const char* name = std::getenv("TERM");
        if (name == nullptr || name[0] == '\0')
            return support::failure("TERM is not set: no terminal type to draw for");
        if (status == -1)
            return support::failure("no terminfo database to describe the terminal");
        return support::failure("unknown terminal type " + support::quotedArgument(name) +
                                " (TERM)");
    }
    if (tcgetattr(STDIN_FILENO, &restore.found) != 0)
        return support::failure(std::string("cannot read the terminal's modes: ") +
                                std::strerror(errno));
    colours_ = tigetnum("colors");
    rgb_ = tigetflag("RGB") > 0;
    ControlStrings strings = readControlStrings();
    cursorAddress_ = strings.cursorAddress;
    clear_ = strings.clear;
    if (cursorAddress_.empty() && !plain)
        return support::failure(
            "the terminal cannot place its cursor (TERM describes no cursor addressing)");

    restore.ours = restore.found;
    restore.ours.c_lflag &= tcflag_t(~(ICANON | ECHO | ISIG | IEXTEN));
    restore.ours.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
    restore.ours.c_cc[VMIN] = 0;
    restore.ours.c_cc[VTIME] = 0;

    std::string hide = strings.hideCursor, show = strings.showCursor;
    std::string alternate = strings.alternateScreen, main = strings.mainScreen;
    if (plain) {
        queried_ = true; // keys as plain bytes: nothing is asked of the terminal
    } else {
        copyInto(restore.enterBytes, restore.enterLength, alternate + hide + clear_);
        for (int kitty = 0; kitty < 2; ++kitty)
            copyInto(restore.leaveBytes[kitty], restore.leaveLength[kitty],
                     std::string(cancelSequence) + resetColours + (kitty ? kittyPop : "") + show +
                         main);
    }

    int wakePipe[2];
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return support::failure(std::string("cannot make a pipe: ") + std::strerror(errno));
    restore.wakeRead = wakePipe[0];
    restore.wakeWrite = wakePipe[1];
    for (int signal : endingSignals)
        install(signal, onEndingSignal, SA_RESETHAND);
    for (int signal : endRequests)
        install(signal, onEndRequest, 0);
    install(SIGALRM, onInterruptTimer, 0);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGWINCH, onNote, SA_RESTART);
    install(SIGCONT, onNote, SA_RESTART);
    // Resizes come in only while the program waits and lets them (waitMask), so that a storm
    // of them is one pending signal, not a wake for each.
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &maskFound_);
    resizesIn_ = maskFound_;
    sigdelset(&resizesIn_, SIGWINCH);
    sigprocmask(SIG_SETMASK, nullptr, &resizesOut_);
    open_ = true;
    return {};
}

const sigset_t* Terminal::waitMask(bool resizes) const {
    return resizes ? &resizesIn_ : &resizesOut_;
}

Terminal::~Terminal() {
    if (!open_)
        return;
    leave();
    stopInterruptTimer();
    for (std::size_t i = 0; i < std::size(takenSignals); ++i)
        sigaction(takenSignals[i], &before[i], nullptr);
    sigprocmask(SIG_SETMASK, &maskFound_, nullptr);
    ::close(restore.wakeRead);
    ::close(restore.wakeWrite);
    restore.wakeRead = restore.wakeWrite = -1;
}

void Terminal::enter() {
    // Marked first: a signal from here on leaves the terminal as it was found.
    bool onOurScreen = restore.entered;
    restore.entered = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &restore.ours);
    if (onOurScreen)
        return; // continued after SIGSTOP: still on our screen
    std::string bytes(restore.enterBytes, restore.enterLength);
    if (!queried_)
        bytes += std::string(showsStrings() ? "" : graphicsQuery) + kittyQuery;
    else if (kittyWanted_)
        bytes += kittyPush;
    queried_ = true;
    restore.kitty = kittyWanted_ ? 1 : 0;
    write(bytes);
}

void Terminal::leave() {
    if (!restore.entered)
        return;
    leaveNow();
    // Answers to our queries still on their way must not reach the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void Terminal::useKittyKeyboard() {
    kittyWanted_ = true;
    if (!restore.entered || restore.kitty)
        return;
    write(kittyPush);
    restore.kitty = 1;
}

void Terminal::suspend() {
    std::raise(SIGTSTP);
}

std::string Terminal::moveTo(int column, int row) const {
    return cursorTo(cursorAddress_, column, row);
}

TerminalSize Terminal::size() const {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
        return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    return {tigetnum("cols"), tigetnum("lines")};
}

void Terminal::write(const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && !restore.endAsked) { // ending: nothing more is drawn
        ssize_t done = ::write(STDOUT_FILENO, at, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno == EAGAIN) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (done <= 0)
            throw TerminalGone(std::string("cannot write to the terminal: ") +
                               std::strerror(done < 0 ? errno : EIO));
        at += done;
        left -= std::size_t(done);
    }
}

std::string Terminal::readAvailable() {
    std::string bytes;
    char buffer[512];
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, std::size_t(got));
        if (std::size_t(got) < sizeof buffer)
            break;
    }
    return bytes;
}

int Terminal::endSignal() const {
    return restore.endAsked;
}

int Terminal::signalDescriptor() const {
    return restore.wakeRead;
}

SignalsSeen Terminal::takeSignals() {
    char drained[64];
    while (::read(restore.wakeRead, drained, sizeof drained) > 0) {
    }
    SignalsSeen seen{restore.resized != 0, restore.continued != 0, restore.endAsked != 0};
    restore.resized = 0;
    restore.continued = 0;
    return seen;
}

} // namespace terminal
