// The mover export played frame by frame: a text dump of every bone's animated values, display index and
// z order with the event log, at 60 and at 30 updates a second, against reviewed goldens; and pictures of
// "walk", of a blend-in from "walk" to "jump" and of a colour tween. The dumps use four decimals, so float
// rounding of another compiler does not reach them; pictures allow 2 per channel as the other armature
// goldens do. VANTOR_UPDATE_GOLDENS=1 rewrites both kinds.
#include "MoverTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

class ArmatureMovementGoldenTest : public MoverSceneTest
{
protected:
    // Plays walk, then jump (blending in from walk), then pose, updating at `dt` and dumping every step.
    std::string playScript(float dt)
    {
        MovementLog *log = new MovementLog();
        CCArmature *armature = mover();
        log->listen(armature);
        CCArmature *pup = armature->getBone("rider")->getChildArmature();
        std::string text;
        size_t logged = 0;
        const auto dump = [&](const std::string &what) {
            text += what + "\n";
            for (; logged < log->lines.size(); ++logged) {
                text += "  event " + log->lines[logged] + "\n";
            }
            text += describeBones(armature);
            if (pup) {
                text += " pup\n" + describeBones(pup);
            }
        };
        const int perSecond = static_cast<int>(1 / dt + 0.5f);
        const auto run = [&](const char *movement, int frames) {
            armature->getAnimation()->play(movement);
            dump(std::string("play ") + movement);
            const int steps = frames * perSecond / 60;
            for (int i = 1; i <= steps; ++i) {
                armature->update(dt);
                dump(std::string(movement) + " step " + std::to_string(i));
            }
        };
        run("walk", 44);
        run("jump", 20);
        run("pose", 4);
        log->release();
        return text;
    }

    ::testing::AssertionResult matchesText(const std::string &actual, const std::string &golden)
    {
        const std::string path = testsupport::fixturePath(golden);
        if (testsupport::updatingGoldens()) {
            std::ofstream(path) << actual;
            return ::testing::AssertionSuccess();
        }
        std::ifstream in(path);
        std::stringstream expected;
        expected << in.rdbuf();
        if (expected.str() == actual) {
            return ::testing::AssertionSuccess();
        }
        const std::string out = testsupport::outputDir() + "/" + golden.substr(golden.rfind('/') + 1) + ".actual";
        std::ofstream(out) << actual;
        std::istringstream a(actual), e(expected.str());
        std::string lineA, lineE;
        int line = 1;
        while (std::getline(a, lineA) && std::getline(e, lineE) && lineA == lineE) {
            ++line;
        }
        return ::testing::AssertionFailure() << golden << " differs first at line " << line << ": \"" << lineA
                                             << "\" (golden \"" << lineE << "\"); the whole dump is in " << out;
    }
};

TEST_F(ArmatureMovementGoldenTest, FrameByFrameDumpsAt60And30UpdatesASecond)
{
    EXPECT_TRUE(matchesText(playScript(1.0f / 60), "armature/golden/mover_dump_60.txt"));
    EXPECT_TRUE(matchesText(playScript(1.0f / 30), "armature/golden/mover_dump_30.txt"));
}

TEST_F(ArmatureMovementGoldenTest, Pictures)
{
    constexpr int kTolerance = 2;
    CCArmature *armature = mover();
    armature->setPosition(CCPoint(60, 44));
    scene->addChild(armature);
    armature->unscheduleUpdate(); // the test steps it
    CCArmatureAnimation *player = armature->getAnimation();

    player->play("walk");
    EXPECT_TRUE(testsupport::matchesGolden(drawScene(), "armature/golden/mover_walk_00.png", kTolerance));
    for (int i = 0; i < 10; ++i) armature->update(1.0f / 60);
    EXPECT_TRUE(testsupport::matchesGolden(drawScene(), "armature/golden/mover_walk_10.png", kTolerance));
    for (int i = 0; i < 10; ++i) armature->update(1.0f / 60);
    EXPECT_TRUE(testsupport::matchesGolden(drawScene(), "armature/golden/mover_walk_20.png", kTolerance));

    // Halfway through jump's blend-in of 4 frames, from walk's frame 30 (the arm turned as at 10).
    for (int i = 0; i < 10; ++i) armature->update(1.0f / 60);
    player->play("jump");
    armature->update(1.0f / 60);
    armature->update(1.0f / 60);
    EXPECT_TRUE(testsupport::matchesGolden(drawScene(), "armature/golden/mover_walk_to_jump.png", kTolerance));

    // The arm fading toward (64, 128, 255) at alpha 128: nine frames into the body.
    for (int i = 0; i < 11; ++i) armature->update(1.0f / 60);
    EXPECT_TRUE(testsupport::matchesGolden(drawScene(), "armature/golden/mover_colour.png", kTolerance));
    EXPECT_LT(armature->getBone("arm")->getTweenData()->a, 255);
    EXPECT_GT(armature->getBone("arm")->getTweenData()->a, 128);
}

} // namespace
