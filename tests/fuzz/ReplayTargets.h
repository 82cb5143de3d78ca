// The fuzz targets linked into the replay program, by name (the table is generated at configure time).
#pragma once
#include <cstddef>
#include <cstdint>

struct ReplayTarget {
    const char *name;
    int (*input)(const uint8_t *data, size_t size);
    // Null for a target that prepares nothing before its first input.
    int (*initialize)(int *argc, char ***argv);
};

extern const ReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;
