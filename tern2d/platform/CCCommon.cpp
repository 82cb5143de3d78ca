#include "platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>

namespace tern2d {

static const int kMaxLogLength = 16 * 1024;

void CCLog(const char *format, ...)
{
    char buffer[kMaxLogLength + 1] = {0};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kMaxLogLength, format, args);
    va_end(args);
    // One write per line keeps concurrent lines from splitting mid-message on most systems.
    fprintf(stdout, "Tern2d: %s\n", buffer);
    fflush(stdout);
}

} // namespace tern2d
