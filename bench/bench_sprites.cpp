// N moving sprites drawn by one CCSpriteBatchNode on the headless GL context, against a minimal
// hand-written GLES 2.0 loop in the same process that fills the same N quads into a buffer and draws
// them in one call. Each frame first moves every sprite (in C++, untimed for both), then times the
// submission: the batch node's visit (its transform, the sprites' quads, the upload and the draw call)
// against the loop's quad fill, upload and draw call. glFinish runs after each frame, untimed, so
// rasterisation never queues up behind the timed part. Counters: "ratio" is batch / hand-written;
// batch_quads_us is the sprites' own share of the batch frame and batch_rest_us the remainder (mostly the
// upload and the draw call); hand_fill_us is the hand-written loop's quad fill, the rest of hand_us its GL
// calls. The first frame checks that both sides drew the same picture.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CCDirector.h"
#include "SpriteTexture.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "kazmath/GL/matrix.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;

namespace {

using Clock = std::chrono::steady_clock;

using bench::kSpriteSide;
const float kSurfaceWidth = 640, kSurfaceHeight = 960;

// One headless surface and director for the whole run.
struct Stage
{
    std::unique_ptr<host::GLSurface> surface;
    CCTexture2D *texture = nullptr;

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
            std::fprintf(stderr, "bench_sprites: no headless GL surface\n");
            std::exit(1);
        }
        ccGLInvalidateStateCache();
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(surface.get()));
        director->setProjection(kCCDirectorProjection2D);

        texture = bench::gradientTexture();
    }
};

// Where sprite i is in frame f: every sprite on its own small circle.
inline void positionAt(int i, unsigned long f, float &x, float &y)
{
    const float phase = 0.05f * static_cast<float>(f) + 0.37f * static_cast<float>(i);
    x = static_cast<float>((i * 37) % 600) + 20.0f + 10.0f * std::cos(phase);
    y = static_cast<float>((i * 53) % 920) + 20.0f + 10.0f * std::sin(phase);
}

// ---- The hand-written loop -----------------------------------------------------------------------------------

const char *kVertexShader = "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
                            "uniform mat4 u_mvp; varying vec2 v_texCoord; varying vec4 v_color;\n"
                            "void main() { gl_Position = u_mvp * a_position; v_texCoord = a_texCoord; "
                            "v_color = a_color; }\n";
const char *kFragmentShader = "precision mediump float; varying vec2 v_texCoord; varying vec4 v_color;\n"
                              "uniform sampler2D u_texture;\n"
                              "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

GLuint compile(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

struct HandLoop
{
    int count;
    GLuint program = 0, buffers[2] = {0, 0};
    GLint mvpLocation = -1;
    GLenum indexType = GL_UNSIGNED_SHORT;
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    std::vector<float> xs, ys;
    double fillNs = 0; // the quad fill's share of submit

    explicit HandLoop(int n) : count(n), quads(n), xs(n), ys(n)
    {
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_color");
        glBindAttribLocation(program, 2, "a_texCoord");
        glLinkProgram(program);
        mvpLocation = glGetUniformLocation(program, "u_mvp");

        // Colours and texture coordinates are set once; only positions change per frame.
        for (ccV3F_C4B_T2F_Quad &q : quads) {
            std::memset(&q, 0, sizeof(q));
            const ccColor4B white = {255, 255, 255, 255};
            q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = white;
            q.tl.texCoords = {0, 0};
            q.bl.texCoords = {0, 1};
            q.tr.texCoords = {1, 0};
            q.br.texCoords = {1, 1};
        }

        // The atlas leaves its vertex array object bound: buffer bindings must not land in it.
        ccGLBindVAO(0);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        if (n > 16384) {
            indexType = GL_UNSIGNED_INT;
            std::vector<GLuint> indices(static_cast<size_t>(n) * 6);
            fillIndices(indices.data());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(GLuint), indices.data(), GL_STATIC_DRAW);
        } else {
            std::vector<GLushort> indices(static_cast<size_t>(n) * 6);
            fillIndices(indices.data());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(GLushort), indices.data(),
                         GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    ~HandLoop()
    {
        glDeleteBuffers(2, buffers);
        glDeleteProgram(program);
    }

    template <typename T>
    void fillIndices(T *indices)
    {
        for (int j = 0; j < count; ++j) {
            const T v = static_cast<T>(j * 4);
            T *six = indices + j * 6;
            six[0] = v;
            six[1] = v + 1;
            six[2] = v + 2;
            six[3] = v + 3;
            six[4] = v + 2;
            six[5] = v + 1;
        }
    }

    void move(unsigned long f)
    {
        for (int i = 0; i < count; ++i)
            positionAt(i, f, xs[i], ys[i]);
    }

    // The timed part: quads from the positions (centred, 16 x 16), upload, one draw call.
    void submit(GLuint textureName)
    {
        const Clock::time_point start = Clock::now();
        const float half = kSpriteSide / 2.0f;
        for (int i = 0; i < count; ++i) {
            ccV3F_C4B_T2F_Quad &q = quads[i];
            const float x1 = xs[i] - half, y1 = ys[i] - half, x2 = xs[i] + half, y2 = ys[i] + half;
            q.bl.vertices = {x1, y1, 0};
            q.br.vertices = {x2, y1, 0};
            q.tl.vertices = {x1, y2, 0};
            q.tr.vertices = {x2, y2, 0};
        }
        fillNs += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        // Binds that the engine caches go through its state cache, so that both sides see the GL state as
        // it is; the atlas's vertex array object must not take these attribute pointers.
        ccGLBindVAO(0);
        ccGLUseProgram(program);
        const float mvp[16] = {2 / kSurfaceWidth, 0, 0, 0, 0, 2 / kSurfaceHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp);
        ccGLBindTexture2D(textureName);
        ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * sizeof(ccV3F_C4B_T2F_Quad), quads.data(),
                     GL_DYNAMIC_DRAW);
        const GLsizei stride = sizeof(ccV3F_C4B_T2F);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void *>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glDrawElements(GL_TRIANGLES, count * 6, indexType, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
};

// ---- The batch node --------------------------------------------------------------------------------------------

struct BatchScene
{
    CCSpriteBatchNode *batch;
    std::vector<CCSprite *> sprites;

    BatchScene(int n, CCTexture2D *texture)
    {
        batch = new CCSpriteBatchNode();
        batch->initWithTexture(texture, static_cast<unsigned int>(n));
        for (int i = 0; i < n; ++i) {
            CCSprite *sprite = new CCSprite();
            sprite->initWithTexture(texture);
            batch->addChild(sprite);
            sprite->release();
            sprites.push_back(sprite);
        }
        // The first visit sorts once; later frames only move sprites.
        batch->visit();
    }

    ~BatchScene() { batch->release(); }

    void move(unsigned long f)
    {
        float x, y;
        for (size_t i = 0; i < sprites.size(); ++i) {
            positionAt(static_cast<int>(i), f, x, y);
            sprites[i]->setPosition(CCPoint(x, y));
        }
    }
};

void BM_MovingSprites(benchmark::State &state)
{
    Stage &stage = Stage::get();
    const int n = static_cast<int>(state.range(0));
    BatchScene scene(n, stage.texture);
    HandLoop hand(n);
    glClear(GL_COLOR_BUFFER_BIT);
    CCPoolManager::sharedPoolManager()->pop();

    double batchNs = 0, handNs = 0, quadsNs = 0;
    unsigned long frame = 0;
    for (auto _ : state) {
        ++frame;
        scene.move(frame);
        hand.move(frame);

        const Clock::time_point b0 = Clock::now();
        kmGLPushMatrix();
        scene.batch->visit();
        kmGLPopMatrix();
        const Clock::time_point b1 = Clock::now();
        glFinish();
        std::vector<uint8_t> batchPicture;
        if (frame == 1) {
            batchPicture = stage.surface->readPixels();
            glClear(GL_COLOR_BUFFER_BIT);
        }

        const Clock::time_point h0 = Clock::now();
        hand.submit(stage.texture->getName());
        const Clock::time_point h1 = Clock::now();
        glFinish();
        // Both sides must have drawn the same thing for the comparison to mean anything.
        if (frame == 1 && stage.surface->readPixels() != batchPicture) {
            state.SkipWithError("the batch node and the hand-written loop drew different pictures");
            break;
        }

        // Where the batch's time goes: the sprites' share alone (transforms and quad writes, the first
        // part of its draw), after moving them once more, without drawing.
        scene.move(frame + 1000000);
        const Clock::time_point q0 = Clock::now();
        for (CCSprite *sprite : scene.sprites)
            sprite->updateTransform();
        const Clock::time_point q1 = Clock::now();

        const double b = std::chrono::duration<double, std::nano>(b1 - b0).count();
        batchNs += b;
        handNs += std::chrono::duration<double, std::nano>(h1 - h0).count();
        quadsNs += std::chrono::duration<double, std::nano>(q1 - q0).count();
        state.SetIterationTime(b * 1e-9);
    }

    const double frames = static_cast<double>(state.iterations());
    state.counters["sprites"] = n;
    state.counters["batch_us"] = batchNs / frames / 1000.0;
    state.counters["hand_us"] = handNs / frames / 1000.0;
    state.counters["batch_quads_us"] = quadsNs / frames / 1000.0;
    // Sorting check, matrices, GL state, the atlas upload and the draw call.
    state.counters["batch_rest_us"] = (batchNs - quadsNs) / frames / 1000.0;
    state.counters["hand_fill_us"] = hand.fillNs / frames / 1000.0;
    state.counters["ratio"] = handNs > 0 ? batchNs / handNs : 0.0;
}
BENCHMARK(BM_MovingSprites)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
