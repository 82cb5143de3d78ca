// The game-server code's log line: "<source path>(<line>): <message>" through CCLog, so a report
// from the field points at the statement that wrote it.
#pragma once

#include "platform/CCCommon.h"

inline void SourceLogLine(const char *file, int line, const char *text)
{
    tern2d::CCLog("%s(%d): %s", file, line, text);
}

#define SOURCE_LOG(text) SourceLogLine(__FILE__, __LINE__, text)
