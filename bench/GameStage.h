// The game's side of a frame for the benches that time what the native view tree's overlay adds to it:
// 1,000 moving sprites drawn by one batch node on a headless surface of the screen's size (640 x 960), then
// the overlay composited as the swap does, then glFinish (all timed, so the overlay's GPU blend counts).
#pragma once

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CCDirector.h"
#include "SpriteTexture.h"
#include "cocoa/CCAutoreleasePool.h"
#include "device/DeviceProfile.h"
#include "gl/GLSurface.h"
#include "kazmath/GL/matrix.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "ui/Compositor.h"
#include "ui/Window.h"

namespace bench {

constexpr int kSprites = 1000;

struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    tern2d::CCTexture2D *texture = nullptr;
    tern2d::CCSpriteBatchNode *batch = nullptr;
    std::vector<tern2d::CCSprite *> sprites;

    static Stage &get()
    {
        static Stage stage;
        return stage;
    }

    void move(unsigned long f)
    {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const float phase = 0.05f * static_cast<float>(f) + 0.37f * static_cast<float>(i);
            sprites[i]->setPosition(
                tern2d::CCPoint(static_cast<float>((i * 37) % 600) + 20.0f + 10.0f * std::cos(phase),
                                static_cast<float>((i * 53) % 920) + 20.0f + 10.0f * std::sin(phase)));
        }
    }

    // One timed frame: the scene, the overlay, and the GPU finishing both.
    double frame(unsigned long f)
    {
        move(f);
        const auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        kmGLPushMatrix();
        batch->visit();
        kmGLPopMatrix();
        host::ui::Compositor::shared().compositeOver(*surface);
        glFinish();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }

private:
    Stage()
    {
        host::DeviceProfile::reset();
        host::SurfaceConfig config;
        surface = host::createSurface(config, /*headless=*/true);
        if (!surface || !surface->makeCurrent()) {
            std::fprintf(stderr, "bench: no headless GL surface\n");
            std::exit(1);
        }
        tern2d::ccGLInvalidateStateCache();
        tern2d::CCDirector *director = tern2d::CCDirector::sharedDirector();
        director->setOpenGLView(new tern2d::CCEGLView(surface.get()));
        director->setProjection(tern2d::kCCDirectorProjection2D);
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});

        texture = gradientTexture();

        batch = new tern2d::CCSpriteBatchNode();
        batch->initWithTexture(texture, kSprites);
        for (int i = 0; i < kSprites; ++i) {
            tern2d::CCSprite *sprite = new tern2d::CCSprite();
            sprite->initWithTexture(texture);
            batch->addChild(sprite);
            sprite->release();
            sprites.push_back(sprite);
        }
        batch->visit();
        tern2d::CCPoolManager::sharedPoolManager()->pop();
    }
};

} // namespace bench
