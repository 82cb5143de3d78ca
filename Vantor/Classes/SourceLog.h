// The game-server code's log line: "<source path>(<line>): <message>" through CCLog, so a report
// from the field points at the statement that wrote it. The link's own comings and goings are
// diagnostics: SOURCE_LOG_DEBUG writes them at the debug level only.
#pragma once

#include "platform/CCCommon.h"

// The source path relative to the repository: the build maps the repository's root away from __FILE__;
// a path given relative to the build directory (as a compiler cache may pass it) loses its leading
// "./" and "../" here.
inline const char *SourcePathInRepository(const char *file)
{
    while (file[0] == '.' && (file[1] == '/' || (file[1] == '.' && file[2] == '/')))
        file += file[1] == '/' ? 2 : 3;
    return file;
}

inline void SourceLogLine(const char *file, int line, const char *text)
{
    tern2d::CCLog("%s(%d): %s", SourcePathInRepository(file), line, text);
}

inline void SourceLogLineDebug(const char *file, int line, const char *text)
{
    tern2d::CCLogDebug("%s(%d): %s", SourcePathInRepository(file), line, text);
}

#define SOURCE_LOG(text) SourceLogLine(__FILE__, __LINE__, text)
#define SOURCE_LOG_DEBUG(text) SourceLogLineDebug(__FILE__, __LINE__, text)
