#pragma once

// What the control widget tests share: an event log, sprites from pixels made in the test, scratch
// image files, and a director fixture with a running scene that touches through the dispatcher.
#include "support/HeadlessDirector.h"

#include "cocoa/CCObject.h"
#include "image/PngFile.h"
#include "sprite_nodes/CCSprite.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tern2d {
class CCScene;
class CCTouch;
} // namespace tern2d

namespace controltest {

using Rgba = std::array<uint8_t, 4>;

// Logs every event number a control sends.
class EventLog : public tern2d::CCObject
{
public:
    void onEvent(tern2d::CCObject *, unsigned int event) { events.push_back(event); }
    std::vector<unsigned int> events;
};

bool sameColor(const tern2d::ccColor3B &a, const tern2d::ccColor3B &b);

// A w x h sprite whose pixel (x, y) (top row first) comes from `paint`, over a texture made here.
tern2d::CCSprite *paintedSprite(unsigned int w, unsigned int h, const std::function<Rgba(unsigned, unsigned)> &paint);
// A w x h sprite of one colour.
tern2d::CCSprite *plainSprite(unsigned int w, unsigned int h, Rgba colour);

// A temporary directory, made at the first file written, that goes with the object together with
// every file written into it.
class ScratchDir
{
public:
    explicit ScratchDir(std::string prefix) : prefix_(std::move(prefix)) {}
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir();

    // Where the file `name` is (or would be) in the directory.
    std::string path(const std::string &name);
    // Writes `image` as the PNG `name`; its path.
    std::string writePng(const std::string &name, const host::RgbaImage &image);

private:
    std::string prefix_;
    std::string dir_;
    std::vector<std::string> written_;
};

// A running scene on the headless director, and fingers that touch through its dispatcher.
class ControlSceneTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends one phase of finger `id` at the GL point through the dispatcher.
    void touch(unsigned int phase, tern2d::CCPoint gl, int id = 0);
    // Frames of 1/60 s covering `seconds`.
    void frames(double seconds);

    tern2d::CCScene *scene = nullptr;
    std::map<int, tern2d::CCTouch *> fingers;
};

} // namespace controltest
