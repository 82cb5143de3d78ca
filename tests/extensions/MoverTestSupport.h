#pragma once

// What the movement player tests share: the "mover" export loaded over the knight scene, an event log
// that records movement and key-frame events (with hooks a test can make act), and a text dump of every
// bone's animated state.
#include "ArmatureTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace armaturetest {

class MovementLog : public tern2d::CCObject
{
public:
    void onMovement(tern2d::extension::CCArmature *armature, tern2d::extension::MovementEventType type,
                    const char *movementID);
    void onFrame(tern2d::extension::CCBone *bone, const char *event, int originFrame, int currentFrame);
    // Handlers of `armature`'s player and of this log; `frames` false leaves key-frame events off.
    void listen(tern2d::extension::CCArmature *armature, bool frames = true);

    std::vector<std::string> lines;
    std::function<void(tern2d::extension::CCArmature *, tern2d::extension::MovementEventType, const std::string &)>
        movementHook;
    std::function<void(tern2d::extension::CCBone *, const std::string &)> frameHook;
};

// "mover" (hip, arm, tail, rider showing "pup") and "pup" from anim/mover.ExportJson. The rider's only
// key frame of "walk" names the pup's movement "wag" (the JSON export has no field for it).
class MoverSceneTest : public ArmatureSceneTest
{
protected:
    void SetUp() override;

    tern2d::extension::CCArmature *mover();
    // Each bone, by name: tween data, display index and z order.
    static std::string describeBones(tern2d::extension::CCArmature *armature);

    std::string moverPath;
};

} // namespace armaturetest
