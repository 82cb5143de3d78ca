/*
 * Builds GL programs on a headless surface, feeds them uniforms and draws with them, then checks
 * the GL state, the counted GL calls and the pixels read back. Programs come either from the
 * shared shader cache or from sources compiled inside a test. Uniform values pass through each
 * program's own cache, which drops repeats before they reach GL, so call counts show what was
 * really sent. The current GL program, the matrix stacks and the call counters are shared state,
 * so the fixture resets them before each test and purges the programs while their context still
 * exists.
 */
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kazmath/GL/matrix.h"
#include "platform/CCGLCalls.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"

using namespace tern2d;

namespace {

// Lets a unique_ptr give up its reference instead of deleting the object, as reference-counted
// objects require.
struct Releaser
{
    void operator()(CCObject *object) const { object->release(); }
};
using ProgramPtr = std::unique_ptr<CCGLProgram, Releaser>;

// A program linked from the sources with the engine's three attributes bound, or null.
ProgramPtr buildProgram(const char *vertexSource, const char *fragmentSource)
{
    // Holds the first reference from the start, so each early return below releases the program.
    ProgramPtr program(new CCGLProgram());
    if (!program->initWithVertexShaderByteArray(vertexSource, fragmentSource))
        return nullptr;
    // Attribute slots take effect only at the next link, so they have to be bound before it.
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    if (!program->link())
        return nullptr;
    // Needs a linked program, because uniform locations do not exist before that.
    program->updateUniforms();
    return program;
}

// Uses no varyings, so it can be paired with any complete vertex stage in these tests.
const char *const kWhiteFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// The position lies at byte 0, the colour at 8 and the texture coordinates at 12, which makes 20
// bytes without padding. All three attributes share that stride.
struct Vertex
{
    GLfloat x, y;
    GLubyte r, g, b, a;
    GLfloat u, v;
};

// Each test runs in its own context with cleared counters and identity matrices, so vertices are
// clip coordinates unless the test loads matrices of its own.
class ShaderTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // The cache remembers bindings of the previous context. Left alone, it could skip calls
        // that the new context still needs.
        ccGLInvalidateStateCache();
        gl::resetCallCounts();
        loadIdentities();
    }

    void TearDown() override
    {
        // The programs belong to this test's context, which dies with the surface.
        CCShaderCache::purgeSharedShaderCache();
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    static void loadIdentities()
    {
        // The matrix stacks outlive a test, so both are reset. The model-view stack is left
        // current, which is what a later kmGLTranslatef acts on.
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
    }

    // The cache owns the program. Callers do not release it, and the pointer ends with the next
    // purge.
    static CCGLProgram *builtin(const char *key) { return CCShaderCache::sharedShaderCache()->programForKey(key); }

    static std::vector<GLfloat> uniformValues(CCGLProgram *program, GLint location, size_t count)
    {
        // The filler makes a value that GL did not write stand out. The read goes to GL itself and
        // not to the program's cache, and the program need not be current.
        std::vector<GLfloat> values(count, -99.0f);
        glGetUniformfv(program->getProgram(), location, values.data());
        return values;
    }

    // Draws with the node-drawing sequence: program, built-in uniforms, blend off, attributes, draw.
    static void draw(CCGLProgram *program, GLenum mode, const std::vector<Vertex> &vertices, unsigned int flags)
    {
        // glUniform calls write to the current program, so this comes before the uniforms.
        program->use();
        program->setUniformsForBuiltins();
        // The source replaces what is there, so the pixels show the fragment output itself, alpha
        // included.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        ccGLEnableVertexAttribs(flags);
        const GLsizei stride = sizeof(Vertex);
        // The pointers refer to the vector's own memory, so it must be non-empty and stay alive
        // until the draw call has read it.
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
        // GL_TRUE maps bytes to the range 0 to 1, so 51 reaches the shader as 0.2.
        if (flags & kCCVertexAttribFlag_Color)
            glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &vertices[0].r);
        if (flags & kCCVertexAttribFlag_TexCoords)
            glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].u);
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
        // Completes the drawing before a test reads pixels.
        glFinish();
    }

    void clear(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The whole viewport as a strip, texture coordinates from (u0, v0) to (u1, v1).
    static std::vector<Vertex> viewportQuad(GLubyte r, GLubyte g, GLubyte b, GLubyte a, GLfloat u0, GLfloat v0,
                                            GLfloat u1, GLfloat v1)
    {
        // Strip order: bottom left, bottom right, top left, top right. With identity matrices
        // these corners cover the viewport exactly.
        return {{-1, -1, r, g, b, a, u0, v0},
                {1, -1, r, g, b, a, u1, v0},
                {-1, 1, r, g, b, a, u0, v1},
                {1, 1, r, g, b, a, u1, v1}};
    }

    using Pixel = std::array<uint8_t, 4>;
};

// ---- Building -----------------------------------------------------------------------------------------

TEST_F(ShaderTest, EveryBuiltinProgramLinksWithItsAttributeSlots)
{
    struct Row
    {
        const char *key;
        // A slot of -1 means that the linked program has no such active attribute.
        GLint position, color, texCoord;
        // Differs for one program, which spells the name with a small c. Asking for the usual
        // spelling there would yield -1.
        const char *texCoordName;
    };
    const Row rows[] = {
        {"ShaderPositionTextureColor", 0, 1, 2, "a_texCoord"},
        {"ShaderPositionTextureColorAlphaTest", 0, 1, 2, "a_texCoord"},
        {"ShaderPositionColor", 0, 1, -1, "a_texCoord"},
        {"ShaderPositionTexture", 0, -1, 2, "a_texCoord"},
        {"ShaderPositionTexture_uColor", 0, -1, 2, "a_texCoord"},
        {"ShaderPositionTextureA8Color", 0, 1, 2, "a_texCoord"},
        {"ShaderPosition_uColor", 0, -1, -1, "a_texCoord"},
        {"ShaderPositionLengthTextureColor", 0, 1, 2, "a_texcoord"},
        {"Shader_ControlSwitch", 0, 1, 2, "a_texCoord"},
    };
    testing::internal::CaptureStdout();
    // The cache builds its programs on this first access, since the fixture purged the previous
    // one. Any failure message therefore falls inside the capture.
    CCShaderCache *cache = CCShaderCache::sharedShaderCache();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no built-in program may fail";

    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        CCGLProgram *program = cache->programForKey(row.key);
        ASSERT_NE(program, nullptr);
        const GLuint name = program->getProgram();
        ASSERT_NE(name, 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_NE(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), -1);
        EXPECT_EQ(glGetAttribLocation(name, "a_position"), row.position);
        EXPECT_EQ(glGetAttribLocation(name, "a_color"), row.color);
        EXPECT_EQ(glGetAttribLocation(name, row.texCoordName), row.texCoord);
    }
    // Unknown and null keys both answer null and build nothing.
    EXPECT_EQ(cache->programForKey("ShaderNeverStored"), nullptr);
    EXPECT_EQ(cache->programForKey(nullptr), nullptr);
    EXPECT_EQ(CCShaderCache::sharedShaderCache(), cache);
}

TEST_F(ShaderTest, SamplerUniformsPointAtUnitZero)
{
    CCGLProgram *program = builtin(kCCShader_PositionTextureColor);
    const GLint sampler = program->getBuiltinUniformLocation(kCCUniformSampler);
    ASSERT_NE(sampler, -1);
    GLint unit = -1;
    // Asks GL for the stored value; -1 would remain if the query had failed.
    glGetUniformiv(program->getProgram(), sampler, &unit);
    EXPECT_EQ(unit, 0);
    // Already sent while preparing the program: setting it again reaches no GL.
    program->use();
    // Reset after use(), so only the setter that follows is counted.
    gl::resetCallCounts();
    program->setUniformLocationWith1i(sampler, 0);
    EXPECT_EQ(gl::callCount(gl::Call::Uniform1i), 0u);
    // A program that samples no texture has no sampler uniform, which shows as location -1.
    EXPECT_EQ(builtin(kCCShader_PositionColor)->getBuiltinUniformLocation(kCCUniformSampler), -1);
}

TEST_F(ShaderTest, FailedLinkIsRefusedAndLogged)
{
    struct Case
    {
        const char *what;
        const char *vertex;
        const char *fragment;
    };
    const Case cases[] = {
        {"vertex stage without main", "attribute vec4 a_position;\nvec4 f() { return a_position; }\n", kWhiteFragment},
        {"varying the vertex stage lacks", "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
         "varying lowp vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n"},
        {"no shaders", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramPtr program(new CCGLProgram());
        // The sources are fine one by one, and missing ones are accepted too, so each failure
        // below belongs to link().
        EXPECT_TRUE(program->initWithVertexShaderByteArray(c.vertex, c.fragment)) << "each source compiles";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(program->link());
        const std::string log = testing::internal::GetCapturedStdout();
        // rfind with start 0 can match only at the beginning, so this checks that the log opens
        // with the message.
        EXPECT_EQ(log.rfind("Tern2d: CCGLProgram: failed to link program", 0), 0u) << log;
    }
}

TEST_F(ShaderTest, FailedCompileAnswersFalseAndLogsTheStage)
{
    ProgramPtr program(new CCGLProgram());
    // Capturing starts before the compile here, because the message is expected from the init call
    // and not from link().
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program->initWithVertexShaderByteArray("void main() { gl_Position = vec4(1.0); }\n",
                                                        "void main() { gl_FragColor = undeclared; }\n"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: CCGLProgram: failed to compile the fragment shader"), std::string::npos) << log;
    // Only the failing stage may be named, so the word must not occur anywhere in the output.
    EXPECT_EQ(log.find("vertex"), std::string::npos) << "the vertex stage compiled";
}

TEST_F(ShaderTest, PurgeDeletesProgramsAndTheNextCacheBuildsThemAgain)
{
    CCGLProgram *before = builtin(kCCShader_PositionColor);
    const GLuint oldName = before->getProgram();
    // Makes the program current, which is the case where GL puts off the actual deletion.
    before->use();
    CCShaderCache::purgeSharedShaderCache();
    // GL keeps a deleted program alive while it is current, flagged for deletion.
    GLint deleted = GL_FALSE;
    glGetProgramiv(oldName, GL_DELETE_STATUS, &deleted);
    EXPECT_EQ(deleted, GL_TRUE);
    gl::resetCallCounts();
    // If the state cache still took this name for the current program, it would skip the call and
    // the count would be 0.
    ccGLUseProgram(oldName);
    EXPECT_EQ(gl::callCount(gl::Call::UseProgram), 1u) << "the deleted current program was forgotten";
    // Nothing uses the program after this, so GL carries out the pending deletion and the name
    // stops being a program.
    ccGLUseProgram(0);
    EXPECT_FALSE(glIsProgram(oldName));

    CCGLProgram *after = builtin(kCCShader_PositionColor);
    ASSERT_NE(after, nullptr);
    GLint linked = GL_FALSE;
    glGetProgramiv(after->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Two more keys show that the new cache holds a set of programs and not just the one asked for
    // first.
    for (const char *key : {kCCShader_PositionTextureColor, kCCShader_ControlSwitch})
        EXPECT_NE(builtin(key), nullptr) << key;
}

// ---- Uniform cache -----------------------------------------------------------------------------------

TEST_F(ShaderTest, RepeatedUniformValueIssuesNoCall)
{
    CCGLProgram *first = builtin(kCCShader_Position_uColor);
    CCGLProgram *second = builtin(kCCShader_PositionTexture_uColor);
    const GLint firstColor = glGetUniformLocation(first->getProgram(), "u_color");
    const GLint secondColor = glGetUniformLocation(second->getProgram(), "u_color");
    ASSERT_NE(firstColor, -1);
    ASSERT_NE(secondColor, -1);
    // Leaves out the calls that building the cache has made.
    gl::resetCallCounts();

    first->use();
    first->setUniformLocationWith4f(firstColor, 0.25f, 0.5f, 0.75f, 1.0f);
    // The same four floats again: the program's cache drops them and the count stays at 1.
    first->setUniformLocationWith4f(firstColor, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(gl::callCount(gl::Call::Uniform4f), 1u);

    second->use();
    second->setUniformLocationWith4f(secondColor, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(gl::callCount(gl::Call::Uniform4f), 2u) << "each program keeps its own values";

    first->use();
    // Only alpha differs, and one changed component is enough to send the whole vector.
    first->setUniformLocationWith4f(firstColor, 0.25f, 0.5f, 0.75f, 0.5f);
    EXPECT_EQ(gl::callCount(gl::Call::Uniform4f), 3u);
    EXPECT_EQ(uniformValues(first, firstColor, 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 0.5f}));
    // The second program keeps alpha 1 while the first went to 0.5, so neither write reached the
    // other program.
    EXPECT_EQ(uniformValues(second, secondColor, 4), (std::vector<GLfloat>{0.25f, 0.5f, 0.75f, 1.0f}));

    // A uniform the program lacks sends nothing.
    gl::resetCallCounts();
    // Location -1 is what a lookup of a missing uniform returns, so callers may pass it on
    // unchecked.
    first->setUniformLocationWith1i(-1, 5);
    first->setUniformLocationWith1f(-1, 5.0f);
    EXPECT_EQ(gl::totalCallCount(), 0u);
}

TEST_F(ShaderTest, UniformCacheComparesWholeValues)
{
    // Neither compiled nor linked: updateUniformLocation only compares and stores bytes, and its
    // answer says whether a call to GL would be needed.
    ProgramPtr program(new CCGLProgram());
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float changedTail[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    struct Step
    {
        const float *data;
        // 16 bytes are four floats and 32 are eight.
        unsigned int bytes;
        bool sent;
    };
    // Each step is compared with the one before it. The sixth has the same first four floats as
    // the fifth, yet counts as new because the stored length was 32 and is now 16.
    const Step steps[] = {
        {values, 16, true},       // first value for the location
        {values, 16, false},      // same bytes
        {values, 32, true},       // longer value with the same head
        {values, 32, false},
        {changedTail, 32, true},  // only the last byte differs
        {changedTail, 16, true},  // shorter value
        {changedTail, 16, false},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
        EXPECT_EQ(program->updateUniformLocation(7, steps[i].data, steps[i].bytes), steps[i].sent) << "step " << i;
    // Location 7 has held these same 16 leading bytes, but nothing is known for 8 yet.
    EXPECT_TRUE(program->updateUniformLocation(8, values, 16)) << "locations are independent";
    EXPECT_FALSE(program->updateUniformLocation(-1, values, 16));
}

TEST_F(ShaderTest, BuiltinMatricesAreSentOnlyWhenTheyChange)
{
    // All three matrices appear in the expression, so the linker cannot drop one of them. Their
    // names are not declared here: the program adds the built-in uniforms to each source.
    ProgramPtr program = buildProgram(
        "attribute vec4 a_position;\n"
        "void main() { gl_Position = (CC_PMatrix * CC_MVMatrix * a_position + CC_MVPMatrix * a_position) * 0.5; }\n",
        kWhiteFragment);
    ASSERT_NE(program, nullptr);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 64, 0, 64, -1, 1);
    kmGLLoadMatrix(&ortho);
    // The translation further down must go to the model-view stack and leave the projection
    // unchanged.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    gl::resetCallCounts();

    program->use();
    program->setUniformsForBuiltins();
    EXPECT_EQ(gl::callCount(gl::Call::UniformMatrix4fv), 3u);
    program->setUniformsForBuiltins();
    EXPECT_EQ(gl::callCount(gl::Call::UniformMatrix4fv), 3u) << "unchanged matrices are not sent";

    kmGLTranslatef(3, 4, 0);
    program->setUniformsForBuiltins();
    // 3 from the first round plus 2. The projection did not change, but the product did because
    // one of its factors moved.
    EXPECT_EQ(gl::callCount(gl::Call::UniformMatrix4fv), 5u) << "model-view and product only";

    kmMat4 p;
    kmMat4 mv;
    kmMat4 mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &p);
    kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
    // The order matters. With the projection first, the origin lands at x = 3/32 - 1 = -0.90625;
    // the other way round it would be 3 - 1 = 2.
    kmMat4Multiply(&mvp, &p, &mv);
    const std::vector<GLfloat> sent = uniformValues(program.get(), program->getBuiltinUniformLocation(kCCUniformMVPMatrix), 16);
    EXPECT_EQ(sent, std::vector<GLfloat>(mvp.mat, mvp.mat + 16)) << "projection x model-view";
    EXPECT_EQ(gl::callCount(gl::Call::Uniform4f), 0u) << "no time or random uniforms in this program";
}

TEST_F(ShaderTest, TimeAndRandomUniformsOnlyWhereDeclared)
{
    // Adds the given expression to the position, so exactly that one built-in uniform is in use
    // besides whatever the vertex stage needs.
    const auto usingUniform = [](const char *uniform) {
        const std::string vertex = std::string("attribute vec4 a_position;\nvoid main() { gl_Position = a_position + ") +
                                   uniform + "; }\n";
        return buildProgram(vertex.c_str(), kWhiteFragment);
    };
    ProgramPtr sinOnly = usingUniform("CC_SinTime");
    ProgramPtr cosOnly = usingUniform("CC_CosTime");
    ProgramPtr random = usingUniform("CC_Random01");
    ProgramPtr plain = usingUniform("vec4(0.0)");
    // All four are checked before any is dereferenced.
    ASSERT_TRUE(sinOnly && cosOnly && random && plain);
    EXPECT_TRUE(sinOnly->usesTime());
    EXPECT_FALSE(random->usesTime());
    EXPECT_FALSE(plain->usesTime());

    struct Case
    {
        CCGLProgram *program;
        unsigned int vectorsSent;
    };
    for (const Case &c : {Case{sinOnly.get(), 1}, Case{cosOnly.get(), 1}, Case{random.get(), 1}, Case{plain.get(), 0}}) {
        // Counts each program by itself: one vector for the single time or random uniform it uses,
        // and none for the plain one.
        gl::resetCallCounts();
        c.program->use();
        c.program->setUniformsForBuiltins();
        EXPECT_EQ(gl::callCount(gl::Call::Uniform4f), c.vectorsSent);
    }

    // (t/8, t/4, t/2, sin t) and (t/8, t/4, t/2, cos t), whatever t the director's clock gives.
    const std::vector<GLfloat> s = uniformValues(sinOnly.get(), sinOnly->getBuiltinUniformLocation(kCCUniformSinTime), 4);
    EXPECT_FLOAT_EQ(s[1], s[0] * 2);
    EXPECT_FLOAT_EQ(s[2], s[1] * 2);
    // The third component is t/2, so doubling it gives t back. For t = 2 the vector would be
    // (0.25, 0.5, 1, sin 2).
    EXPECT_NEAR(s[3], std::sin(s[2] * 2), 1e-6);
    const std::vector<GLfloat> c = uniformValues(cosOnly.get(), cosOnly->getBuiltinUniformLocation(kCCUniformCosTime), 4);
    EXPECT_NEAR(c[3], std::cos(c[2] * 2), 1e-6);

    // The same seed is set again before the uniforms are sent, so the program has to draw the same
    // four numbers, in component order and with no other rand() call in between.
    std::srand(7);
    std::vector<GLfloat> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<GLfloat>(std::rand() / 2147483648.0));
    std::srand(7);
    // The loop above has already made this program draw random numbers, so it must run again after
    // the seed is set for the values to be predictable.
    random->use();
    random->setUniformsForBuiltins();
    const std::vector<GLfloat> r = uniformValues(random.get(), random->getBuiltinUniformLocation(kCCUniformRandom01), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r[i], expected[i]);
        EXPECT_GE(r[i], 0.0f);
        EXPECT_LT(r[i], 1.0f);
    }
}

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(ShaderTest, PositionColorTriangleShowsItsColour)
{
    clear(0, 0, 0, 0);
    const std::vector<Vertex> triangle = {
        {-1, -1, 51, 102, 204, 255, 0, 0},
        {1, -1, 51, 102, 204, 255, 0, 0},
        {0, 1, 51, 102, 204, 255, 0, 0},
    };
    draw(builtin(kCCShader_PositionColor), GL_TRIANGLES, triangle, kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // Row 48 from the top lies in the lower part of the surface, where the triangle is wide. The
    // bytes come back unchanged because blending replaces.
    EXPECT_EQ(pixelAt(32, 48), (Pixel{51, 102, 204, 255}));
    // The top left corner lies beside the apex, so the clear colour is still there.
    EXPECT_EQ(pixelAt(1, 1), (Pixel{0, 0, 0, 0})) << "outside the triangle";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderTest, UniformColourFollowsProjectionTimesModelView)
{
    // Points map to pixels, and the model-view moves the triangle by (16, 16).
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 64, 0, 64, -1, 1);
    // Replaces the identity projection, so coordinates from 0 to 64 span the surface.
    kmGLLoadMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(16, 16, 0);

    CCGLProgram *program = builtin(kCCShader_Position_uColor);
    program->use();
    // Set before draw(), which uses the same program and does not touch u_color.
    program->setUniformLocationWith4f(glGetUniformLocation(program->getProgram(), "u_color"), 1.0f, 0.0f, 1.0f, 1.0f);
    clear(0, 0, 0, 1);
    // Moved by (16, 16), the corners are (16, 16), (48, 16) and (16, 48), and the slanted side is
    // the line x + y = 64. The vertex colours are zero and not enabled, so they have no effect.
    const std::vector<Vertex> triangle = {{0, 0, 0, 0, 0, 0, 0, 0}, {32, 0, 0, 0, 0, 0, 0, 0}, {0, 32, 0, 0, 0, 0, 0, 0}};
    draw(program, GL_TRIANGLES, triangle, kCCVertexAttribFlag_Position);

    // pixelAt counts rows from the top: GL row y is pixelAt row 63 - y.
    EXPECT_EQ(pixelAt(20, 63 - 20), (Pixel{255, 0, 255, 255}));
    EXPECT_EQ(pixelAt(10, 63 - 10), (Pixel{0, 0, 0, 255})) << "left of and below the moved triangle";
    // 44 + 44 = 88 is more than 64, although the point still lies within the triangle's bounding
    // square.
    EXPECT_EQ(pixelAt(44, 63 - 44), (Pixel{0, 0, 0, 255})) << "beyond its hypotenuse";
}

TEST_F(ShaderTest, LengthProgramFillsOnlyTheUnitCircleWithPremultipliedColour)
{
    clear(0, 0, 0, 0);
    // Texture coordinates run from -1 to 1, so their length is the distance from the centre and
    // reaches 1 at the middle of each edge.
    const auto quad = viewportQuad(255, 255, 0, 51, -1, -1, 1, 1);
    draw(builtin(kCCShader_PositionLengthTextureColor), GL_TRIANGLE_STRIP, quad, kCCVertexAttribFlag_PosColorTex);
    const Pixel centre = pixelAt(32, 32);
    // Alpha 51 is 0.2, and 255 * 0.2 = 51 for red and green, so these channels equal alpha. One
    // step of rounding is allowed.
    for (int channel : {0, 1, 3})
        EXPECT_NEAR(centre[channel], 51, 1) << "channel " << channel;
    EXPECT_EQ(centre[2], 0);
    // The pixel's coordinates are about -0.95 and 0.95, which gives a length of about 1.35 and
    // lies outside the circle.
    EXPECT_EQ(pixelAt(1, 1), (Pixel{0, 0, 0, 0})) << "corner outside the circle";
    EXPECT_EQ(pixelAt(62, 62), (Pixel{0, 0, 0, 0}));
}

TEST_F(ShaderTest, AlphaTestDiscardsTexelsAtOrBelowTheThreshold)
{
    // Left texel transparent, right texel opaque green.
    const GLubyte texels[] = {0, 0, 0, 0, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ccGLBindTexture2D(texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps alpha at exactly 0 or 1, with no ramp across the threshold. The
    // default minifying filter would also need mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    CCGLProgram *program = builtin(kCCShader_PositionTextureColorAlphaTest);
    program->use();
    // Alpha 0 falls below 0.5 and alpha 1 above it. draw() does not set this uniform, so the value
    // sent here is the one in force.
    program->setUniformLocationWith1f(glGetUniformLocation(program->getProgram(), kCCUniformAlphaTestValue), 0.5f);
    clear(0, 0, 1, 1);
    // The two texels are stretched over the width, so x below 32 samples the left one and the rest
    // the right one.
    draw(program, GL_TRIANGLE_STRIP, viewportQuad(255, 255, 255, 255, 0, 0, 1, 1), kCCVertexAttribFlag_PosColorTex);

    // Blue shows that the fragment was dropped. Drawing the transparent texel would have replaced
    // it with zeros, as blending is off.
    EXPECT_EQ(pixelAt(10, 32), (Pixel{0, 0, 255, 255})) << "discarded: the clear colour stays";
    EXPECT_EQ(pixelAt(50, 32), (Pixel{0, 255, 0, 255}));
    ccGLDeleteTexture(texture);
}

} // namespace
