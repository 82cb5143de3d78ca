/*
 * Moves a fractional frame position through a section and turns the frame under it into draw
 * records. GetKeyAnimHandler makes the record, PlayBySection sets its section and bounds, and
 * IncAnimFrameNum advances it using the record alone. To draw, BeginIterateAnimObjDrawInfo is
 * called first, then IterateAnimObjDrawInfo until it returns false; these two share one cursor,
 * whichever record is passed.
 */
#include "KeyAnimHandler.h"

#include <cmath>

#include "KeyAnimDefMgr.h"

namespace KeyAnim {

namespace {

struct IterationCursor
{
    bool active = false;
    size_t index = 0;
};

IterationCursor g_cursor;

KeyAnimMainDef *definitionOf(const KeyAnimHandler &handler)
{
    return KeyAnimDefMgr::GetInstance()->Load_GetKeyAnimMainDef(handler.path);
}

int frameOn(float position)
{
    return static_cast<int>(std::trunc(position));
}

} // namespace

KeyAnimHandler GetKeyAnimHandler(const std::string &path)
{
    KeyAnimHandler handler;
    const KeyAnimMainDef *def = KeyAnimDefMgr::GetInstance()->Load_GetKeyAnimMainDef(path);
    if (!def)
        return handler;
    handler.path = path;
    handler.frameRate = static_cast<float>(def->frameRate);
    handler.width = static_cast<float>(def->width);
    handler.height = static_cast<float>(def->height);
    handler.curFrame = static_cast<float>(def->firstFrame);
    // Valid already, but the section bounds are still 0 and 0, so PlayBySection has to set them
    // before the record can advance past frame 0.
    handler.valid = true;
    return handler;
}

void IncAnimFrameNum(KeyAnimHandler &handler, float dt, bool &hitEnd)
{
    if (!handler.valid)
        return;
    const float previous = handler.curFrame;
    handler.curFrame = previous + dt * handler.frameRate;
    // Played backwards (a negative speed) the position stops at the section's first frame, so it never
    // names a frame the section (or the file) does not have.
    const float first = static_cast<float>(handler.sectionFirstFrame);
    // The second test limits this to backward movement; a position that moves forward is not
    // pulled to the section's start.
    if (handler.curFrame < first && handler.curFrame < previous)
        handler.curFrame = first;
    if (frameOn(previous) == frameOn(handler.curFrame))
        return;
    hitEnd = false;
    // In a section from 10 to 19 at 24 frames a second, 18.5 plus 0.1 seconds gives 20.9, which is
    // set back to 19 with hitEnd true.
    if (frameOn(handler.curFrame) >= handler.sectionLastFrame) {
        handler.curFrame = static_cast<float>(handler.sectionLastFrame);
        hitEnd = true;
    }
}

bool HasSection(const KeyAnimHandler &handler, const std::string &label)
{
    const KeyAnimMainDef *def = definitionOf(handler);
    if (!def)
        return false;
    for (const KeyAnimLabel &l : def->labels) {
        if (l.name == label)
            return true;
    }
    return false;
}

bool PlayBySection(KeyAnimHandler &handler, const std::string &label)
{
    if (const KeyAnimMainDef *def = definitionOf(handler)) {
        for (const KeyAnimLabel &l : def->labels) {
            if (l.name != label)
                continue;
            handler.curFrame = static_cast<float>(l.firstFrame);
            handler.curSection = label;
            handler.sectionFirstFrame = l.firstFrame;
            handler.sectionLastFrame = l.lastFrame;
            handler.valid = true;
            return true;
        }
    }
    // Only the flag is cleared: the earlier section, its bounds and the position stay in the
    // record.
    handler.valid = false;
    return false;
}

void BeginIterateAnimObjDrawInfo()
{
    // Also restarts cleanly after a caller left an earlier iteration before its end.
    g_cursor.active = true;
    g_cursor.index = 0;
}

bool IterateAnimObjDrawInfo(const KeyAnimHandler &handler, KeyAnimObjDrawInfo &info)
{
    if (!g_cursor.active || !handler.valid)
        return false;
    const KeyAnimMainDef *def = definitionOf(handler);
    const int f = frameOn(handler.curFrame);
    const KeyAnimFrame *frame = def ? def->GetFrame(f) : nullptr;
    if (!frame || g_cursor.index >= frame->objects.size()) {
        g_cursor.active = false;
        return false;
    }
    const KeyAnimObject &object = frame->objects[g_cursor.index];
    info.spriteId = def->GetImageSprite(object.imageNumber);

    info.transform = object.transform;
    info.color = object.color;
    if (f != def->lastFrame) {
        if (const KeyAnimFrame *next = def->GetFrame(f + 1)) {
            for (const KeyAnimObject &candidate : next->objects) {
                // Both numbers must agree, so an object number reused for another image does not
                // slide towards it. Without a match the object keeps its own placement for the
                // whole frame.
                if (candidate.objectNumber != object.objectNumber || candidate.imageNumber != object.imageNumber)
                    continue;
                // At position 12.25 t is 0.25, so an x of 100 moving to 108 is drawn at 102.
                const float t = handler.curFrame - static_cast<float>(f);
                info.transform = object.transform.InterpolateTo(candidate.transform, t);
                info.color = object.color.InterpolateTo(candidate.color, t);
                break;
            }
        }
    }

    // An image number past the image table (a faulty file) has no sprite, so drawing stops there; the
    // placement then stays the object's own.
    if (const KeyAnimImage *image = def->GetImage(object.imageNumber)) {
        // The rightmost factor acts first: the half size, then the image's transform, then the
        // object's. A 64 x 32 image is shifted by (32, 16), which puts the centre of a quad built
        // around the origin where the image's middle belongs.
        info.transform = info.transform.TransformSrc(image->transform);
        KeyAnimMatrix3 halfSize;
        halfSize.m02 = static_cast<float>(image->width) * 0.5f;
        halfSize.m12 = static_cast<float>(image->height) * 0.5f;
        info.transform.matrix = info.transform.matrix * halfSize;
    }
    ++g_cursor.index;
    return true;
}

} // namespace KeyAnim
