// Engine log output.
#pragma once

namespace tern2d {

// printf-style; writes "Tern2d: ", the message (at most 16383 characters kept) and a new line to
// standard output, flushed. Any thread may call it; lines from two threads may interleave.
void CCLog(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace tern2d
