/*
 * Makes sprites from computed pixels, keeps scratch files that go with their owner, and drives a
 * running scene with synthetic touches and fixed-step frames. SetUp has to run before a touch or
 * frame is sent, since it puts the scene on the director. A finger's CCTouch stays in a map from
 * its first phase until TearDown, so the phases of one touch share one object.
 */
#include "ControlTestSupport.h"

#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace tern2d;

namespace controltest {

bool sameColor(const ccColor3B &a, const ccColor3B &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

CCSprite *paintedSprite(unsigned int w, unsigned int h, const std::function<Rgba(unsigned, unsigned)> &paint)
{
    std::vector<uint8_t> pixels;
    for (unsigned int y = 0; y < h; ++y) {
        for (unsigned int x = 0; x < w; ++x) {
            const Rgba p = paint(x, y);
            pixels.insert(pixels.end(), p.begin(), p.end());
        }
    }
    CCTexture2D *texture = new CCTexture2D();
    EXPECT_TRUE(texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, w, h, CCSize(w, h)));
    CCSprite *result = CCSprite::createWithTexture(texture);
    // Gives back the reference from new, which leaves the texture to the sprite.
    texture->release();
    return result;
}

CCSprite *plainSprite(unsigned int w, unsigned int h, Rgba colour)
{
    return paintedSprite(w, h, [colour](unsigned, unsigned) { return colour; });
}

ScratchDir::~ScratchDir()
{
    // rmdir removes only an empty directory, so the files go first.
    for (const std::string &file : written_) {
        std::remove(file.c_str());
    }
    if (!dir_.empty()) {
        rmdir(dir_.c_str());
    }
}

std::string ScratchDir::path(const std::string &name)
{
    if (dir_.empty()) {
        std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
        // mkdtemp replaces the X characters in place, hence the writable string. On failure dir_
        // stays empty, so the next call tries again.
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no temporary directory for " << prefix_;
            return name;
        }
        dir_ = pattern;
    }
    return dir_ + "/" + name;
}

std::string ScratchDir::writePng(const std::string &name, const host::RgbaImage &image)
{
    const std::string file = path(name);
    EXPECT_TRUE(host::writePng(file, image)) << file;
    written_.push_back(file);
    return file;
}

void ControlSceneTest::SetUp()
{
    HeadlessDirectorTest::SetUp();
    scene = CCScene::create();
    runScene(scene);
}

void ControlSceneTest::TearDown()
{
    for (auto &finger : fingers) {
        finger.second->release();
    }
    fingers.clear();
    HeadlessDirectorTest::TearDown();
}

void ControlSceneTest::touch(unsigned int phase, CCPoint gl, int id)
{
    // The reference points into the map: a new id yields a null entry, and the assignment below
    // stores the new finger there.
    CCTouch *&finger = fingers[id];
    if (!finger) {
        finger = new CCTouch();
    }
    // Touch info counts y down from the top: in a window 320 high, GL y 100 becomes 220.
    finger->setTouchInfo(id, gl.x, director->getWinSize().height - gl.y);
    CCSet *set = new CCSet();
    set->addObject(finger);
    director->getTouchDispatcher()->touches(set, nullptr, phase);
    set->release();
}

void ControlSceneTest::frames(double seconds)
{
    // A part of a frame counts as a whole one: 0.04 s runs three frames (t = 0, 0.0167, 0.0333),
    // and zero seconds run none.
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        frame();
    }
}

} // namespace controltest
