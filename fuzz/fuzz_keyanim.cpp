// The animation definition reader over hostile bytes: it never reads outside the buffer, keeps within the
// object-record limit, and what it accepts is self-consistent (frames match the frame numbers, snapshots
// ascend by object number, sections lie inside the timeline).
#include <cstdint>
#include <cstdlib>

#include "BufferReader.h"
#include "KeyAnimDefMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KeyAnim::BufferReader reader;
    reader.SetData(data, size);
    KeyAnim::KeyAnimMainDef def;
    if (!KeyAnim::ReadKeyAnimMainDef(reader, def))
        return 0;
    if (def.firstFrame != 0 || def.lastFrame != static_cast<int>(def.frames.size()) - 1)
        std::abort();
    size_t records = 0;
    for (const KeyAnim::KeyAnimFrame &frame : def.frames) {
        records += frame.objects.size();
        for (size_t i = 1; i < frame.objects.size(); ++i)
            if (frame.objects[i - 1].objectNumber >= frame.objects[i].objectNumber)
                std::abort();
    }
    if (records > KeyAnim::kMaxKeyAnimObjectRecords)
        std::abort();
    for (size_t i = 0; i < def.labels.size(); ++i) {
        const KeyAnim::KeyAnimLabel &label = def.labels[i];
        if (label.firstFrame < 0 || label.lastFrame > def.lastFrame || label.firstFrame > label.lastFrame)
            std::abort();
        if (i > 0 && def.labels[i - 1].lastFrame != label.firstFrame - 1)
            std::abort();
    }
    return 0;
}
