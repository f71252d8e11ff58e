// The few system calls newlib needs on a machine with no operating system: output goes to the
// text console, the heap is the main RAM after the program, and there are no files to open.
#include <cerrno>
#include <cstddef>
#include <sys/stat.h>

#include "ds_services_state.h"

extern "C" {

extern char __heap_start[];
extern char __heap_end[];

// The start-up code calls the constructors through __libc_init_array, which also calls these.
void _init() {}
void _fini() {}

int _write(int file, const char* text, int length) {
    if (file != 1 && file != 2) {
        errno = EBADF;
        return -1;
    }
    ds::consoleWrite(text, std::size_t(length));
    return length;
}

void* _sbrk(std::ptrdiff_t increment) {
    static char* top = __heap_start;
    if (increment > __heap_end - top || increment < __heap_start - top) {
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    }
    char* previous = top;
    top += increment;
    return previous;
}

int _isatty(int file) {
    return file >= 0 && file <= 2;
}

int _fstat(int file, struct stat* status) {
    if (!_isatty(file)) {
        errno = EBADF;
        return -1;
    }
    status->st_mode = S_IFCHR;
    return 0;
}

int _close(int) {
    errno = EBADF;
    return -1;
}

int _lseek(int, int, int) {
    errno = ESPIPE;
    return -1;
}

int _read(int, char*, int) {
    return 0; // no keyboard: input is always at its end
}
}
