#include "support/temporary_files.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support::temporary {

namespace {

constexpr std::size_t randomLength = 8;
constexpr std::string_view namePrefix = ".zovrantequimbles-";
constexpr std::string_view nameSuffix = ".tmp";
// The longest name made here has 18 + 10 + 1 + 8 + 4 = 41 characters, counting a ten-digit process
// number.
constexpr std::size_t longestName = 64;
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One temporary on the disk. `folder` is -1 when the slot is free, -2 while it is being
// filled; the handler reads only slots with a real descriptor.
struct Slot {
    std::atomic<int> folder{-1};
    char name[longestName + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

std::array<Slot, 32> slots;
// Indexed like endingSignals.
std::array<struct sigaction, std::size(endingSignals)> previousActions;
std::once_flag handlersInstalled;

// Runs inside the signal handler, so it is limited to atomic loads and unlinkat(), which is
// allowed there.
void removeAll() {
    for (Slot& slot : slots) {
        int folder = slot.folder.load();
        if (folder >= 0)
            ::unlinkat(folder, slot.name, 0);
    }
}

// A handler that was there before ours gets the signal passed on, and nothing is removed here, as
// the program may go on. The search stops at the last index, so the lookup stays within the array.
void onEndingSignal(int signal, siginfo_t* info, void* context) {
    std::size_t index = 0;
    while (index + 1 < std::size(endingSignals) && endingSignals[index] != signal)
        ++index;
    const struct sigaction& before = previousActions[index];
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        // The signal was going to end the program: clear up, then let it.
        int savedErrno = errno;
        removeAll();
        ::sigaction(signal, &before, nullptr);
        ::raise(signal); // delivered, by default, as the handler returns
        errno = savedErrno;
    }
}

void installHandlers() {
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        struct sigaction current {};
        ::sigaction(endingSignals[i], nullptr, &current);
        // Stored before our handler goes in, since a signal may arrive immediately and the handler
        // reads it.
        previousActions[i] = current;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            continue; // nohup and the like: nothing will end the program
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        // With all signals masked while the handler runs, the one it raises again waits until it
        // returns.
        sigfillset(&ours.sa_mask);
        ::sigaction(endingSignals[i], &ours, nullptr);
    }
}

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

std::string randomName() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[randomLength];
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != ssize_t(sizeof noise)) {
        // No entropy yet (early boot): the clock and the process still differ between writers.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t mixed = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(now.tv_sec) << 30) ^
                              (std::uint64_t(::getpid()) << 20);
        for (unsigned char& byte : noise) {
            // A linear congruential step. The byte is taken from the top because the low bits of
            // such a generator repeat after short periods.
            mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string name = std::string(namePrefix) + std::to_string(::getpid()) + "-";
    // sizeof counts the terminating zero, so this is modulo 36: byte 37 gives index 1, 'b'.
    for (unsigned char byte : noise)
        name += alphabet[byte % (sizeof alphabet - 1)];
    return name + std::string(nameSuffix);
}

void removeLeftovers(int folder) {
    // The folder may be an O_PATH descriptor, which cannot be listed, so it is opened again
    // through ".".
    int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    // On success the stream owns the descriptor and closedir() closes it.
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(namePrefix) || !name.ends_with(nameSuffix))
            continue;
        std::string_view rest = name.substr(namePrefix.size());
        std::size_t dash = rest.find('-');
        // At most nine digits are accepted, so the number built below cannot overflow: 999999999
        // fits in 32 bits. "4211-..." has its dash at 4 and gives 4211.
        if (dash == 0 || dash == std::string_view::npos || dash > 9)
            continue;
        pid_t maker = 0;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9') {
                maker = -1;
                break;
            }
            maker = maker * 10 + (c - '0');
        }
        // Signal 0 sends nothing and only asks whether the process exists. EPERM means it does,
        // under another user, so only ESRCH counts as gone. Zero and negative numbers would
        // address process groups.
        if (maker <= 0 || maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        // A link, a folder or another user's file with a matching name is left alone.
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

std::string (*nameSource)() = randomName;

// Returns the slot for forget(), or -1 if the name is too long or all 32 slots are taken. Only the
// folder's number is kept, so the caller must hold it open until forget().
int remember(int folder, const std::string& name) {
    std::call_once(handlersInstalled, installHandlers);
    if (name.size() > longestName)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The exchange lets just one thread claim a free slot. The name is copied while the
        // handler still skips the slot, and storing the folder then makes both visible to it.
        int expected = -1;
        if (!slots[i].folder.compare_exchange_strong(expected, -2))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].folder.store(folder);
        return int(i);
    }
    return -1;
}

// Neither deletes the file nor closes the folder. A slot of -1 is accepted and ignored.
void forget(int slot) {
    if (slot >= 0 && std::size_t(slot) < slots.size())
        slots[std::size_t(slot)].folder.store(-1);
}

// Affects the calling thread only. A signal that arrives meanwhile stays pending and is delivered
// once the old mask is back, and nested guards work because each restores the mask it found.
EndingSignalsBlocked::EndingSignalsBlocked() {
    sigset_t blocked = endingSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
}

EndingSignalsBlocked::~EndingSignalsBlocked() {
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace support::temporary
