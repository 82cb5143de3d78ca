/*
 * Checks that the state cache passes a request on to GL only when it differs from what it has
 * recorded, and that its record stays true to the driver. Each test goes through the ccGL
 * functions, then compares two sources: the per-call counters of the gl layer, which show what was
 * issued, and direct GL queries, which show the resulting state. The record is shared by the whole
 * process, so the fixture clears it around every test. The cases cover programs, blending, texture
 * units, vertex arrays with attribute enables, and full invalidation.
 */
#include "shaders/ccGLStateCache.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <string>

#include "kazmath/GL/matrix.h"
#include "platform/CCGLCalls.h"
#include "support/HeadlessGL.h"

using namespace tern2d;

namespace {

// The helpers below call GL directly. Such calls do not show up in the gl counters, so a test can
// create textures or query state without disturbing the counts it checks.
class GLStateCacheTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fresh context: whatever an earlier test left recorded is not true here.
        ccGLInvalidateStateCache();
        // Comes last, so that nothing done by the base set-up or the invalidation is counted as
        // the test's own.
        gl::resetCallCounts();
    }

    void TearDown() override
    {
        // Done before the base class takes its part down, so no program or texture name of this
        // test stays recorded for whatever runs next.
        ccGLInvalidateStateCache();
        HeadlessGLTest::TearDown();
    }

    static unsigned int calls(gl::Call call) { return gl::callCount(call); }

    // Starts at -1 because a failed query leaves the variable untouched; a test expecting binding
    // 0 then fails rather than passing by accident.
    static GLint integer(GLenum name)
    {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }

    // Selects the unit behind the cache's back and leaves it active afterwards.
    static GLint boundTextureOnUnit(GLuint unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        return integer(GL_TEXTURE_BINDING_2D);
    }

    // Attribute enables belong to the vertex array bound at the time, so the answer is about that
    // one.
    static bool attribEnabled(GLuint index)
    {
        GLint enabled = 0;
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        return enabled != 0;
    }

    static GLuint newTexture()
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        return texture;
    }
};

TEST_F(GLStateCacheTest, RepeatedProgramUseIssuesOneCall)
{
    ccGLUseProgram(5);
    ccGLUseProgram(5);
    EXPECT_EQ(calls(gl::Call::UseProgram), 1u);
    ccGLUseProgram(6);
    // Only the latest program is remembered: 6 replaced 5, so going back to 5 is the third call.
    ccGLUseProgram(5);
    EXPECT_EQ(calls(gl::Call::UseProgram), 3u);
    glGetError(); // programs 5 and 6 do not exist; only the counts matter here
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramForgetsIt)
{
    const GLuint current = glCreateProgram();
    const GLuint other = glCreateProgram();
    ccGLUseProgram(current);

    ccGLDeleteProgram(other);
    ccGLUseProgram(current);
    EXPECT_EQ(calls(gl::Call::UseProgram), 1u) << "deleting another program keeps the record";

    // GL may hand out a deleted name again, so a record that kept it could make the cache skip a
    // needed use. The count goes from 1 to 2 here.
    ccGLDeleteProgram(current);
    ccGLUseProgram(current);
    EXPECT_EQ(calls(gl::Call::DeleteProgram), 2u);
    EXPECT_EQ(calls(gl::Call::UseProgram), 2u) << "a deleted current program must be used anew";
    glGetError();
}

TEST_F(GLStateCacheTest, BlendPairSwitchesBlendingAndSkipsRepeats)
{
    // One times the source plus zero times the destination is plain overwriting, so this pair
    // turns blending off and sets no factors. The disable is issued even in a fresh context,
    // because after invalidation nothing is assumed.
    ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls(gl::Call::Disable), 1u);
    EXPECT_EQ(calls(gl::Call::BlendFunc), 0u);
    EXPECT_EQ(calls(gl::Call::Enable), 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls(gl::Call::Enable), 1u);
    EXPECT_EQ(calls(gl::Call::BlendFunc), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    gl::resetCallCounts();
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl::totalCallCount(), 0u);

    // Only the pair counts: the same source with another destination is a change.
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(calls(gl::Call::BlendFunc), 1u);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE);
}

TEST_F(GLStateCacheTest, EachTextureUnitHasItsOwnRecord)
{
    const GLuint texture = newTexture();
    ccGLBindTexture2DN(1, texture);
    // The form without a unit binds on unit 0, as the query further down confirms.
    ccGLBindTexture2D(texture);
    EXPECT_EQ(calls(gl::Call::BindTexture), 2u);
    EXPECT_EQ(calls(gl::Call::ActiveTexture), 2u);

    ccGLBindTexture2DN(1, texture);
    ccGLBindTexture2DN(0, texture);
    // Units run from 0 to kCCMaxActiveTexture - 1, which is 15; units 1 and 0 already hold the
    // texture and add no bind.
    ccGLBindTexture2DN(kCCMaxActiveTexture - 1, texture);
    EXPECT_EQ(calls(gl::Call::BindTexture), 3u) << "only the last unit was new";

    EXPECT_EQ(boundTextureOnUnit(0), static_cast<GLint>(texture));
    EXPECT_EQ(boundTextureOnUnit(1), static_cast<GLint>(texture));
    EXPECT_EQ(boundTextureOnUnit(kCCMaxActiveTexture - 1), static_cast<GLint>(texture));
    glDeleteTextures(1, &texture);
}

TEST_F(GLStateCacheTest, UnitOutOfRangeIsRefused)
{
    const GLuint texture = newTexture();
    // The refusal is reported on standard output, so it is captured to check the message along
    // with the absence of any GL call.
    testing::internal::CaptureStdout();
    ccGLBindTexture2DN(kCCMaxActiveTexture, texture);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(gl::totalCallCount(), 0u);
    EXPECT_NE(log.find("Tern2d: ccGLBindTexture2DN: texture unit 16 is out of range"), std::string::npos) << log;
    glDeleteTextures(1, &texture);
}

TEST_F(GLStateCacheTest, DeletedTextureIsForgottenOnEveryUnit)
{
    const GLuint texture = newTexture();
    ccGLBindTexture2DN(0, texture);
    ccGLBindTexture2DN(3, texture);
    ccGLDeleteTexture(texture);
    EXPECT_EQ(calls(gl::Call::DeleteTextures), 1u);
    // GL has unbound the deleted texture from both units.
    EXPECT_EQ(boundTextureOnUnit(0), 0);
    EXPECT_EQ(boundTextureOnUnit(3), 0);

    // A new texture under the same name must really be bound on both units again.
    gl::resetCallCounts();
    // OpenGL ES 2 creates a texture when an unused name is bound, so the old name serves without
    // being generated again. The query above left unit 3 active, so this bind must select unit 0
    // itself.
    ccGLBindTexture2DN(0, texture);
    ccGLBindTexture2DN(3, texture);
    EXPECT_EQ(calls(gl::Call::BindTexture), 2u);
    EXPECT_EQ(boundTextureOnUnit(0), static_cast<GLint>(texture));
    EXPECT_EQ(boundTextureOnUnit(3), static_cast<GLint>(texture));
    ccGLDeleteTexture(texture);
}

TEST_F(GLStateCacheTest, VertexArrayBindsOnceAndAttribEnablesUnbindIt)
{
    ASSERT_TRUE(gl::hasVertexArrays()) << "Mesa offers vertex array objects";
    GLuint vao = 0;
    gl::genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);
    gl::resetCallCounts();

    ccGLBindVAO(vao);
    ccGLBindVAO(vao);
    EXPECT_EQ(calls(gl::Call::BindVertexArray), 1u);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), static_cast<GLint>(vao));

    // Enabling attributes with vao still bound would change that object, so the cache first binds
    // 0, which is the second bind counted.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    EXPECT_EQ(calls(gl::Call::BindVertexArray), 2u);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0) << "the enables go to the default vertex state";
    EXPECT_EQ(calls(gl::Call::EnableVertexAttribArray), 3u);
    for (GLuint index = 0; index < 3; ++index)
        EXPECT_TRUE(attribEnabled(index)) << index;

    gl::resetCallCounts();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    EXPECT_EQ(gl::totalCallCount(), 0u) << "nothing bound, nothing changed";

    // Only the difference is issued: colour and texture coordinates are disabled, while position
    // stays on without a new enable.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    EXPECT_EQ(calls(gl::Call::DisableVertexAttribArray), 2u);
    EXPECT_EQ(calls(gl::Call::EnableVertexAttribArray), 0u);
    EXPECT_TRUE(attribEnabled(kCCVertexAttrib_Position));
    EXPECT_FALSE(attribEnabled(kCCVertexAttrib_Color));
    EXPECT_FALSE(attribEnabled(kCCVertexAttrib_TexCoords));

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
    EXPECT_FALSE(attribEnabled(kCCVertexAttrib_Position));
    gl::deleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheTest, InvalidationMakesEveryCallReachGLAgain)
{
    const GLuint texture = newTexture();
    // Touches each kind of cached state once; program 0 needs no program object.
    const auto setAll = [&] {
        ccGLUseProgram(0);
        ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ccGLBindTexture2DN(2, texture);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    };
    setAll();
    const unsigned int firstTime = gl::totalCallCount();
    gl::resetCallCounts();
    setAll();
    EXPECT_EQ(gl::totalCallCount(), 0u);

    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(5, 6, 7);
    ccGLInvalidateStateCache();
    EXPECT_EQ(gl::totalCallCount(), 0u) << "invalidation itself issues no GL call";
    kmMat4 modelView;
    // Element 12 is the x translation of a column-major matrix: 5 after the translate above, 0
    // once the stack is reset.
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    EXPECT_EQ(modelView.mat[12], 0.0f) << "the matrix stacks start afresh";

    setAll();
    // GL's own state has not changed since the first round, yet the total must match it, since an
    // empty record forces the same calls again.
    EXPECT_EQ(gl::totalCallCount(), firstTime);
    EXPECT_EQ(calls(gl::Call::UseProgram), 1u);

    // Server state is neither cached nor applied.
    gl::resetCallCounts();
    ccGLEnable(CC_GL_ALL);
    ccSetProjectionMatrixDirty();
    EXPECT_EQ(gl::totalCallCount(), 0u);
    ccGLDeleteTexture(texture);
}

} // namespace
