// 200 armatures of 20 bones over one sheet, each looping a movement, on the headless GL context, against
// the same 4,000 quads moved in C++ and drawn by one CCSpriteBatchNode in the same process. Each frame is
// timed whole on both sides: the armatures' update (movement players, tweens, bone transforms) and their
// draw submission (quads written into the atlases, atlas draws); the sprites' moves and the batch node's
// visit. glFinish runs after each side, untimed. The armatures are drawn alone (one atlas each, so one
// draw call each) or under one CCBatchNode (one shared atlas). Counters: "ratio" is armatures / sprites;
// update_us is the armatures' update share, draws the GL draw calls of one armature frame.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "Studio/Armature/CCArmature.h"
#include "Studio/Armature/display/CCBatchNode.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCImage.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kArmatures = 200;
constexpr int kBones = 20;
constexpr int kSheetSide = 64;
constexpr int kFrameSide = 16;
constexpr int kMovementFrames = 30;
constexpr float kDt = 1.0f / 60;

// One headless surface, director, sheet texture and stored armature for the whole run.
struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    CCTexture2D *sheet = nullptr;

    static Stage &get()
    {
        static Stage stage;
        return stage;
    }

private:
    Stage()
    {
        host::SurfaceConfig config;
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent()) {
            std::fprintf(stderr, "bench_armatures: no headless GL surface\n");
            std::exit(1);
        }
        ccGLInvalidateStateCache();
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(surface.get()));
        director->setProjection(kCCDirectorProjection2D);
        makeSheet();
        registerArmature();
    }

    // A 64 x 64 sheet of sixteen 16 x 16 frames "f0.png" .. "f15.png", each its own colour.
    void makeSheet()
    {
        std::vector<unsigned char> rgba(kSheetSide * kSheetSide * 4);
        for (int y = 0; y < kSheetSide; ++y) {
            for (int x = 0; x < kSheetSide; ++x) {
                const int frame = (y / kFrameSide) * 4 + x / kFrameSide;
                unsigned char *p = &rgba[(y * kSheetSide + x) * 4];
                p[0] = static_cast<unsigned char>(frame * 15);
                p[1] = static_cast<unsigned char>(255 - frame * 15);
                p[2] = static_cast<unsigned char>(x * 4);
                p[3] = 255;
            }
        }
        CCImage *image = new CCImage();
        image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), CCImage::kFmtRawData, kSheetSide,
                                 kSheetSide, 8);
        sheet = new CCTexture2D();
        sheet->initWithImage(image);
        image->release();
        for (int i = 0; i < 16; ++i) {
            const CCRect rect(static_cast<float>((i % 4) * kFrameSide), static_cast<float>((i / 4) * kFrameSide),
                              kFrameSide, kFrameSide);
            const std::string name = "f" + std::to_string(i) + ".png";
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(CCSpriteFrame::createWithTexture(sheet, rect),
                                                                        name.c_str());
        }
    }

    // "walker": a chain of 20 bones, each turning and stepping on its own phase over a looping movement.
    void registerArmature()
    {
        CCArmatureData *armature = new CCArmatureData();
        armature->init();
        armature->name = "walker";
        armature->dataVersion = 1.1f;
        CCMovementData *movement = new CCMovementData();
        movement->name = "loop";
        movement->duration = kMovementFrames;
        movement->loop = true;
        for (int b = 0; b < kBones; ++b) {
            CCBoneData *bone = new CCBoneData();
            bone->init();
            bone->name = "b" + std::to_string(b);
            bone->parentName = b == 0 ? "" : "b" + std::to_string(b - 1);
            bone->x = b == 0 ? 0 : 6;
            bone->zOrder = b;
            CCSpriteDisplayData *display = new CCSpriteDisplayData();
            display->displayName = "f" + std::to_string(b % 16) + ".png";
            bone->addDisplayData(display);
            display->release();
            armature->addBoneData(bone);
            bone->release();

            CCMovementBoneData *track = new CCMovementBoneData();
            track->init();
            track->name = bone->name;
            const int keys[] = {0, 10 + b % 5, kMovementFrames - 1};
            for (int k = 0; k < 3; ++k) {
                CCFrameData *frame = new CCFrameData();
                frame->frameIndex = keys[k];
                frame->skewX = k == 1 ? 0.2f + 0.01f * b : 0;
                frame->skewY = -frame->skewX;
                frame->y = k == 1 ? 3.0f : 0;
                frame->tweenEasing = k == 0 ? 2 : 0;
                track->addFrameData(frame);
                frame->release();
            }
            movement->addMovementBoneData(track);
            track->release();
        }
        CCAnimationData *animation = new CCAnimationData();
        animation->name = "walker";
        animation->addMovement(movement);
        movement->release();
        CCArmatureDataManager::sharedArmatureDataManager()->addArmatureData("walker", armature);
        CCArmatureDataManager::sharedArmatureDataManager()->addAnimationData("walker", animation);
        armature->release();
        animation->release();
    }
};

// The armature side: 200 walkers in a grid, each started at its own frame, under a plain node or a batch node.
struct ArmatureScene
{
    CCNode *root = nullptr;
    std::vector<CCArmature *> armatures;

    explicit ArmatureScene(bool batched)
    {
        root = batched ? static_cast<CCNode *>(CCBatchNode::create()) : CCNode::create();
        root->retain();
        for (int i = 0; i < kArmatures; ++i) {
            CCArmature *armature = CCArmature::create("walker");
            armature->setPosition(CCPoint(static_cast<float>(20 + (i % 10) * 60), static_cast<float>(40 + (i / 10) * 45)));
            root->addChild(armature);
            armature->getAnimation()->play("loop");
            armature->getAnimation()->gotoAndPlay(i % kMovementFrames);
            armatures.push_back(armature);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
    ~ArmatureScene() { root->release(); }

    void update()
    {
        for (CCArmature *armature : armatures) {
            armature->update(kDt);
        }
    }
    void draw()
    {
        kmGLPushMatrix();
        root->visit();
        kmGLPopMatrix();
    }
};

// The sprite side: the same number of quads, moved in C++ and drawn by one sprite batch node.
struct SpriteScene
{
    CCSpriteBatchNode *batch = nullptr;
    std::vector<CCSprite *> sprites;

    explicit SpriteScene(CCTexture2D *sheet)
    {
        const int n = kArmatures * kBones;
        batch = new CCSpriteBatchNode();
        batch->initWithTexture(sheet, static_cast<unsigned int>(n));
        for (int i = 0; i < n; ++i) {
            CCSprite *sprite = new CCSprite();
            sprite->initWithTexture(sheet, CCRect(static_cast<float>((i % 4) * kFrameSide), 0, kFrameSide, kFrameSide));
            batch->addChild(sprite);
            sprite->release();
            sprites.push_back(sprite);
        }
        batch->visit();
    }
    ~SpriteScene() { batch->release(); }

    void move(unsigned long f)
    {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const float phase = 0.05f * static_cast<float>(f) + 0.37f * static_cast<float>(i);
            sprites[i]->setPosition(CCPoint(static_cast<float>((i * 37) % 600) + 20 + 6 * std::cos(phase),
                                            static_cast<float>((i * 53) % 920) + 20 + 6 * std::sin(phase)));
            sprites[i]->setRotation(10 * std::sin(phase));
        }
    }
    void draw()
    {
        kmGLPushMatrix();
        batch->visit();
        kmGLPopMatrix();
    }
};

void runArmatures(benchmark::State &state, bool batched)
{
    Stage &stage = Stage::get();
    ArmatureScene armatures(batched);
    SpriteScene sprites(stage.sheet);
    glClear(GL_COLOR_BUFFER_BIT);

    double armatureNs = 0, updateNs = 0, spriteNs = 0;
    unsigned int draws = 0;
    unsigned long frame = 0;
    for (auto _ : state) {
        ++frame;
        const Clock::time_point a0 = Clock::now();
        armatures.update();
        const Clock::time_point a1 = Clock::now();
        const unsigned int before = g_uNumberOfDraws;
        armatures.draw();
        const Clock::time_point a2 = Clock::now();
        draws = g_uNumberOfDraws - before;
        glFinish();

        const Clock::time_point s0 = Clock::now();
        sprites.move(frame);
        sprites.draw();
        const Clock::time_point s1 = Clock::now();
        glFinish();
        // The armatures' players hand finished armatures to the pool; none finish here, but drain as a frame would.
        CCPoolManager::sharedPoolManager()->pop();

        const double a = std::chrono::duration<double, std::nano>(a2 - a0).count();
        armatureNs += a;
        updateNs += std::chrono::duration<double, std::nano>(a1 - a0).count();
        spriteNs += std::chrono::duration<double, std::nano>(s1 - s0).count();
        state.SetIterationTime(a * 1e-9);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["quads"] = kArmatures * kBones;
    state.counters["armatures_us"] = armatureNs / frames / 1000.0;
    state.counters["update_us"] = updateNs / frames / 1000.0;
    state.counters["sprites_us"] = spriteNs / frames / 1000.0;
    state.counters["draws"] = draws;
    state.counters["ratio"] = spriteNs > 0 ? armatureNs / spriteNs : 0.0;
}

void BM_ArmaturesAlone(benchmark::State &state)
{
    runArmatures(state, false);
}
void BM_ArmaturesBatched(benchmark::State &state)
{
    runArmatures(state, true);
}
BENCHMARK(BM_ArmaturesAlone)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArmaturesBatched)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
