// The game formats a glyph with sprintf each time it draws an object, which on the DS takes
// the time of a C library call; charged here (--wrap, set by host_model), then formatted.
#include <cstdarg>
#include <cstdio>

#include "ds_access.h"

extern "C" int __wrap_sprintf(char* out, const char* format, ...) {
    host::spend(host::Cost::sprintfCall, 1);
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsprintf(out, format, arguments);
    va_end(arguments);
    return length;
}
