/*
 * Fills the shared armature data manager from JSON or from short bone descriptions, and prints its
 * contents as text that tests can compare. readJson and registerArmature put data in;
 * describeStore walks armatures, animations and textures back out through small formatting
 * helpers. The manager is one shared object, so both fixtures purge it before and after a test.
 * The scene fixture also loads a sample armature on top of a control scene and offers a picture of
 * the scene or a count of a node's draw calls.
 */
#include <gtest/gtest.h>

#include "ArmatureTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CCDirector.h"
#include "kazmath/GL/matrix.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace armaturetest {

namespace {

// Six significant digits hide float rounding and trailing zeros: 0.1f prints as "0.1" and 1.0f as
// "1". A difference beyond the sixth digit does not show in the text.
std::string num(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Formats the part that bones, sprite skins and frames have in common. Texts compared against it
// depend on this exact layout.
std::string base(const CCBaseData &d)
{
    return "x=" + num(d.x) + " y=" + num(d.y) + " z=" + std::to_string(d.zOrder) + " k=" + num(d.skewX) + "," +
           num(d.skewY) + " c=" + num(d.scaleX) + "," + num(d.scaleY) + " tr=" + num(d.tweenRotation) +
           " color=" + (d.useColor ? "on" : "off") + ":" + std::to_string(d.a) + "," + std::to_string(d.r) + "," +
           std::to_string(d.g) + "," + std::to_string(d.b);
}

// Orders the entries by key, so the printed text does not depend on the dictionary's own iteration
// order. The cast is unchecked, so T must be the type really stored, and the pointers are
// borrowed: they hold only while the dictionary keeps its objects.
template <class T> std::vector<std::pair<std::string, T *>> sorted(CCDictionary &dictionary)
{
    std::vector<std::pair<std::string, T *>> entries;
    CCDICT_FOREACH((&dictionary), element)
    {
        entries.emplace_back(element->getStrKey(), static_cast<T *>(element->getObject()));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    return entries;
}

std::string frame(CCFrameData *f)
{
    std::string text = "   frame " + base(*f) + " fi=" + std::to_string(f->frameIndex) +
                       " dr=" + std::to_string(f->duration) + " twE=" + std::to_string(f->tweenEasing) +
                       " dI=" + std::to_string(f->displayIndex) + " bd=" + std::to_string(f->blendFunc.src) + "," +
                       std::to_string(f->blendFunc.dst) + " tf=" + (f->tweenFrame ? "1" : "0") + " evt=" +
                       f->eventName + " twEP=";
    // Only the counted parameters are read; with a count of 0 the line simply ends in "twEP=".
    for (int i = 0; i < f->easingParamCount; ++i)
        text += num(f->easingParams[i]) + ";";
    return text + "\n";
}

} // namespace

void readJson(const std::string &json, const std::string &fileName)
{
    _DataInfo info;
    info.fileName = fileName;
    const size_t slash = fileName.rfind('/');
    // The directory keeps its slash: "anim/knight.ExportJson" gives "anim/", and a name without a
    // slash gives an empty base path.
    info.baseFilePath = slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
    CCDataReaderHelper::addDataFromJsonCache(json, &info);
}

// Dictionaries are printed in key order, while displays, frames and contour points keep their list
// order, so a change in that order changes the text.
std::string describeStore()
{
    CCArmatureDataManager *manager = CCArmatureDataManager::sharedArmatureDataManager();
    std::string text;
    for (auto &[name, armature] : sorted<CCArmatureData>(*manager->getArmatureDatas())) {
        text += "armature " + name + " name=" + armature->name + " version=" + num(armature->dataVersion) + "\n";
        for (auto &[boneName, bone] : sorted<CCBoneData>(armature->boneDataDictionary)) {
            text += " bone " + boneName + " parent=" + bone->parentName + " " + base(*bone) + "\n";
            for (CCObject *object : bone->displayDataList) {
                CCDisplayData *display = static_cast<CCDisplayData *>(object);
                text += "  display " + std::to_string(display->displayType) + " " + display->displayName;
                // Only sprite displays have skin data; for other kinds the cast gives null and the
                // line ends after the name.
                if (CCSpriteDisplayData *sprite = dynamic_cast<CCSpriteDisplayData *>(display))
                    text += " skin " + base(sprite->skinData);
                text += "\n";
            }
        }
    }
    for (auto &[name, animation] : sorted<CCAnimationData>(*manager->getAnimationDatas())) {
        text += "animation " + name + " name=" + animation->name + " order=";
        // The movements below are sorted by name, so the stored order of the names is printed here
        // or it would be lost.
        for (const std::string &movement : animation->movementNames)
            text += movement + ";";
        text += "\n";
        for (auto &[movementName, movement] : sorted<CCMovementData>(animation->movementDictionary)) {
            text += " movement " + movementName + " dr=" + std::to_string(movement->duration) + " sc=" +
                    num(movement->scale) + " to=" + std::to_string(movement->durationTo) + " drTW=" +
                    std::to_string(movement->durationTween) + " lp=" + (movement->loop ? "1" : "0") +
                    " twE=" + std::to_string(movement->tweenEasing) + "\n";
            for (auto &[boneName, track] : sorted<CCMovementBoneData>(movement->movementBoneDictionary)) {
                text += "  track " + boneName + " dl=" + num(track->delay) + " sc=" + num(track->scale) +
                        " dr=" + num(track->duration) + "\n";
                for (CCObject *object : track->frameList)
                    text += frame(static_cast<CCFrameData *>(object));
            }
        }
    }
    for (auto &[name, texture] : sorted<CCTextureData>(*manager->getTextureDatas())) {
        text += "texture " + name + " w=" + num(texture->width) + " h=" + num(texture->height) + " p=" +
                num(texture->pivotX) + "," + num(texture->pivotY) + "\n";
        for (CCObject *object : texture->contourDataList) {
            text += " contour";
            for (CCObject *vertex : static_cast<CCContourData *>(object)->vertexList)
                text += " (" + num(static_cast<CCContourVertex2 *>(vertex)->x) + "," +
                        num(static_cast<CCContourVertex2 *>(vertex)->y) + ")";
            text += "\n";
        }
    }
    return text;
}

std::string fixture(const std::string &relative)
{
    return testsupport::fixturePath("armature/" + relative);
}

void ArmatureStoreTest::SetUp()
{
    CCArmatureDataManager::purge();
}

void ArmatureStoreTest::TearDown()
{
    CCArmatureDataManager::purge();
}

CCArmatureDataManager *ArmatureStoreTest::store()
{
    return CCArmatureDataManager::sharedArmatureDataManager();
}

// Builds one armature and an animation of the same name with a single movement, "pose". Every
// object made here is released once its container has taken it, which leaves the store as the
// owner after the function returns.
void registerArmature(const std::string &name, const std::vector<BoneSetup> &bones)
{
    CCArmatureData *armature = new CCArmatureData();
    armature->init();
    armature->name = name;
    armature->dataVersion = 1.1f;
    CCMovementData *movement = new CCMovementData();
    movement->name = "pose";
    for (const BoneSetup &setup : bones) {
        CCBoneData *bone = new CCBoneData();
        bone->init();
        bone->name = setup.name;
        bone->parentName = setup.parent;
        bone->zOrder = setup.z;
        bone->x = setup.x;
        bone->y = setup.y;
        for (const std::string &display : setup.displays) {
            CCDisplayData *data = nullptr;
            // The prefix is nine characters long, so "armature:knight" becomes an armature display
            // named "knight"; any other text names a sprite display.
            if (display.rfind("armature:", 0) == 0) {
                data = new CCArmatureDisplayData();
                data->displayName = display.substr(9);
            } else {
                data = new CCSpriteDisplayData();
                data->displayName = display;
            }
            bone->addDisplayData(data);
            data->release();
        }
        armature->addBoneData(bone);
        bone->release();
        // A bone marked kNoTrack gets no track in the movement. Any other value becomes the
        // display index of the one frame on its track.
        if (setup.firstFrame != kNoTrack) {
            CCMovementBoneData *track = new CCMovementBoneData();
            track->init();
            track->name = setup.name;
            CCFrameData *frame = new CCFrameData();
            frame->displayIndex = setup.firstFrame;
            track->addFrameData(frame);
            frame->release();
            movement->addMovementBoneData(track);
            track->release();
        }
    }
    CCAnimationData *animation = new CCAnimationData();
    animation->name = name;
    animation->addMovement(movement);
    movement->release();

    CCArmatureDataManager *store = CCArmatureDataManager::sharedArmatureDataManager();
    // Both are added under the same name before their references here are given up.
    store->addArmatureData(name.c_str(), armature);
    store->addAnimationData(name.c_str(), animation);
    armature->release();
    animation->release();
}

void ArmatureSceneTest::SetUp()
{
    // The base scene is set up first, then the manager is emptied, and only then is the sample
    // file loaded; a purge after loading would throw that data away again.
    controltest::ControlSceneTest::SetUp();
    CCArmatureDataManager::purge();
    knightPath = fixture("anim/knight.ExportJson");
    store()->addArmatureFileInfo(knightPath.c_str());
}

void ArmatureSceneTest::TearDown()
{
    CCArmatureDataManager::purge();
    controltest::ControlSceneTest::TearDown();
}

CCArmatureDataManager *ArmatureSceneTest::store()
{
    return CCArmatureDataManager::sharedArmatureDataManager();
}

host::RgbaImage ArmatureSceneTest::drawScene()
{
    // This is the fixture's own frame step, not the formatting helper of the same name above,
    // which member lookup hides. It has to run before the capture so that the picture shows the
    // current scene.
    frame();
    return capture();
}

// Draws one node on its own, outside the normal frame, and returns how far the global draw counter
// moved. The difference is used because the counter may already hold draws from earlier work.
unsigned int ArmatureSceneTest::drawsOf(CCNode *node)
{
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned int before = g_uNumberOfDraws;
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // The push and pop keep the node's transforms from leaking into the modelview matrix used by
    // later drawing.
    kmGLPushMatrix();
    node->visit();
    kmGLPopMatrix();
    return g_uNumberOfDraws - before;
}

} // namespace armaturetest
