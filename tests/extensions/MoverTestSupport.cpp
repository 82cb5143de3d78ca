/*
 * Turns what an armature's player reports into text lines and loads the mover export on top of the
 * base scene. A test creates an armature with mover(), attaches a log with listen(), and then
 * compares the logged lines or the bone dump with expected text. Hooks let a test act from inside
 * an event callback.
 */
#include "MoverTestSupport.h"

#include <algorithm>
#include <cstdio>

using namespace tern2d;
using namespace tern2d::extension;

namespace armaturetest {

void MovementLog::onMovement(CCArmature *armature, MovementEventType type, const char *movementID)
{
    // Indexed by the event type, so the strings must keep the order of the enum values.
    static const char *const kinds[] = {"start", "complete", "loop_complete"};
    lines.push_back(std::string(kinds[type]) + " " + movementID + " of " + armature->getName());
    // The line is logged before the hook runs, so events the hook sets off come after it in the
    // log.
    if (movementHook) {
        movementHook(armature, type, movementID);
    }
}

void MovementLog::onFrame(CCBone *bone, const char *event, int originFrame, int currentFrame)
{
    // Reads like "frame hit arm 5@6": event, bone, then origin frame and current frame.
    lines.push_back("frame " + std::string(event) + " " + bone->getName() + " " + std::to_string(originFrame) + "@" +
                    std::to_string(currentFrame));
    if (frameHook) {
        frameHook(bone, event);
    }
}

void MovementLog::listen(CCArmature *armature, bool frames)
{
    armature->getAnimation()->setMovementEventCallFunc(this, movementEvent_selector(MovementLog::onMovement));
    if (frames) {
        armature->getAnimation()->setFrameEventCallFunc(this, frameEvent_selector(MovementLog::onFrame));
    }
}

void MoverSceneTest::SetUp()
{
    ArmatureSceneTest::SetUp();
    moverPath = fixture("anim/mover.ExportJson");
    store()->addArmatureFileInfo(moverPath.c_str());
    CCMovementData *walk = store()->getAnimationData("mover")->getMovement("walk");
    // The assertion leaves only this SetUp; it stops the lines below from using a null movement.
    ASSERT_NE(walk, nullptr);
    // Edits the record held by the store, so it has to happen before a test plays the movement.
    walk->getMovementBoneData("rider")->getFrameData(0)->movementName = "wag";
}

CCArmature *MoverSceneTest::mover()
{
    return CCArmature::create("mover");
}

std::string MoverSceneTest::describeBones(CCArmature *armature)
{
    std::vector<std::string> rows;
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        CCBone *bone = static_cast<CCBone *>(element->getObject());
        const CCFrameData *d = bone->getTweenData();
        char row[256];
        std::snprintf(row, sizeof row, "  %s x=%.4f y=%.4f k=%.4f,%.4f c=%.4f,%.4f argb=%d,%d,%d,%d dI=%d z=%d\n",
                      bone->getName().c_str(), d->x, d->y, d->skewX, d->skewY, d->scaleX, d->scaleY, d->a, d->r,
                      d->g, d->b, bone->getDisplayManager()->getCurrentDisplayIndex(), bone->getZOrder());
        rows.push_back(row);
    }
    // Each row starts with the bone's name, so sorting makes the text independent of the
    // dictionary's order and two dumps can be compared directly.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const std::string &row : rows) {
        text += row;
    }
    return text;
}

} // namespace armaturetest
