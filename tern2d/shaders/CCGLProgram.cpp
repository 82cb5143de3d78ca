/*
 * Builds a GL program from GLSL sources and feeds it uniform values, leaving out repeated ones.
 * The calls have a fixed order: initialisation compiles and attaches the shaders, attribute names
 * are bound, link() makes the executable, and updateUniforms() records where the built-in uniforms
 * ended up. When drawing, use() comes first because the glUniform calls act on the current
 * program. The setters all pass through updateUniformLocation(), whose byte cache decides whether
 * GL is called.
 */
#include "shaders/CCGLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CCDirector.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "shaders/ccGLStateCache.h"

namespace tern2d {

namespace {

// Goes in front of both shader kinds, so a source uses these names without declaring them.
// CC_Texture0 is not among them, and a source that samples it declares it itself.
const char *const kUniformHeader = "uniform mat4 CC_PMatrix;\n"
                                   "uniform mat4 CC_MVMatrix;\n"
                                   "uniform mat4 CC_MVPMatrix;\n"
                                   "uniform vec4 CC_Time;\n"
                                   "uniform vec4 CC_SinTime;\n"
                                   "uniform vec4 CC_CosTime;\n"
                                   "uniform vec4 CC_Random01;\n"
                                   "//CC INCLUDES END\n\n";

// Indexed by the kCCUniform slots: entry n gives the location kept in m_uUniforms[n], so a new
// slot needs its name at the same position.
const char *const kUniformNames[kCCUniform_MAX] = {
    kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
    kCCUniformSinTime_s, kCCUniformCosTime_s, kCCUniformRandom01_s, kCCUniformSampler_s,
};

// rand() x 2^-31 in [0, 1): values that a float would round up to 1 stay just below it.
float random01()
{
    const float value = static_cast<float>(std::rand() * (1.0 / 2147483648.0));
    // Where RAND_MAX is 2^31 - 1, the largest draw is about 0.9999999995; as a float it becomes
    // 1.0 and is brought down here to about 0.99999994.
    return std::min(value, std::nextafter(1.0f, 0.0f));
}

void printShaderLog(GLuint shader, GLenum type)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in the length, so 0 means there is no log; the single zero
    // byte then prints as an empty string.
    std::vector<char> log(length > 0 ? length : 1, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    CCLog("CCGLProgram: failed to compile the %s shader: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
          log.data());
}

void printProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(length > 0 ? length : 1, '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    CCLog("CCGLProgram: failed to link program %u: %s", program, log.data());
}

} // namespace

CCGLProgram::CCGLProgram()
    : m_uProgram(0)
    , m_uVertShader(0)
    , m_uFragShader(0)
    , m_uUniforms{}
    , m_bUsesTime(false)
{
}

CCGLProgram::~CCGLProgram()
{
    deleteShaders();
    if (m_uProgram)
        ccGLDeleteProgram(m_uProgram);
}

// Zeroing the names makes a repeated call harmless, since initialisation, link() and the
// destructor all come here. GL only marks a shader that is still attached and frees it once it is
// detached.
void CCGLProgram::deleteShaders()
{
    if (m_uVertShader)
        glDeleteShader(m_uVertShader);
    if (m_uFragShader)
        glDeleteShader(m_uFragShader);
    m_uVertShader = 0;
    m_uFragShader = 0;
}

bool CCGLProgram::initWithVertexShaderByteArray(const char *vertexSource, const char *fragmentSource)
{
    // A second initialisation starts over instead of leaking the first program.
    deleteShaders();
    if (m_uProgram)
        ccGLDeleteProgram(m_uProgram);
    // The cached values belong to the old program. A kept entry could equal a new value and keep
    // it from reaching the new program.
    m_uniformCache.clear();

    m_uProgram = glCreateProgram();
    bool compiled = true;
    if (vertexSource && !compileShader(&m_uVertShader, GL_VERTEX_SHADER, vertexSource))
        compiled = false;
    if (fragmentSource && !compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource))
        compiled = false;
    if (m_uVertShader)
        glAttachShader(m_uProgram, m_uVertShader);
    if (m_uFragShader)
        glAttachShader(m_uProgram, m_uFragShader);
    return compiled;
}

bool CCGLProgram::compileShader(GLuint *shader, GLenum type, const char *source)
{
    if (!source)
        return false;
    // The precision line must come first: GLSL ES gives fragment shaders no default float
    // precision, so the header's declarations would not compile without it. A source can still set
    // another default after the header, as the built-in lowp fragment shaders do.
    const char *sources[] = {
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kUniformHeader,
        source,
    };
    *shader = glCreateShader(type);
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        printShaderLog(*shader, type);
        glDeleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

void CCGLProgram::addAttribute(const char *attributeName, GLuint index)
{
    glBindAttribLocation(m_uProgram, index, attributeName);
}

bool CCGLProgram::link()
{
    glLinkProgram(m_uProgram);
    deleteShaders();

    GLint status = GL_FALSE;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        printProgramLog(m_uProgram);
        return false;
    }
    return true;
}

void CCGLProgram::updateUniforms()
{
    // A uniform that is not declared, or that the linker dropped as unused, gets -1, which the
    // setters ignore.
    for (int slot = 0; slot < kCCUniform_MAX; ++slot)
        m_uUniforms[slot] = glGetUniformLocation(m_uProgram, kUniformNames[slot]);
    m_bUsesTime = m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 ||
                  m_uUniforms[kCCUniformCosTime] != -1;

    // The sampler value goes to the current program, so this one has to be made current first.
    use();
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use()
{
    ccGLUseProgram(m_uProgram);
}

GLint CCGLProgram::getBuiltinUniformLocation(int slot) const
{
    return slot >= 0 && slot < kCCUniform_MAX ? m_uUniforms[slot] : -1;
}

bool CCGLProgram::updateUniformLocation(GLint location, const void *data, unsigned int bytes)
{
    if (location < 0)
        return false;
    const unsigned char *begin = static_cast<const unsigned char *>(data);
    auto found = m_uniformCache.find(location);
    if (found != m_uniformCache.end()) {
        std::vector<unsigned char> &stored = found->second;
        if (stored.size() == bytes && (bytes == 0 || std::memcmp(stored.data(), data, bytes) == 0))
            return false;
        stored.assign(begin, begin + bytes);
        return true;
    }
    m_uniformCache.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        gl::uniform1i(location, i1);
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        gl::uniform1f(location, f1);
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        gl::uniform4f(location, f1, f2, f3, f4);
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, GLfloat *floats, unsigned int numberOfArrays)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays))
        gl::uniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, GLfloat *matrixArray, unsigned int numberOfMatrices)
{
    if (updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices))
        gl::uniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), matrixArray);
}

void CCGLProgram::setUniformsForBuiltins()
{
    kmMat4 matrixP;
    kmMat4 matrixMV;
    kmMat4 matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);

    if (m_bUsesTime) {
        CCDirector *director = CCDirector::sharedDirector();
        // Time follows the frame count, not a clock: 120 frames at an interval of 1/60 give 2.0,
        // so CC_Time becomes (0.2, 2, 4, 8). The product is formed in double and narrowed once.
        const float time = static_cast<float>(static_cast<double>(director->getTotalFrames()) *
                                              director->getAnimationInterval());
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], time / 10.0f, time, time * 2, time * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f, std::sin(time));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f, std::cos(time));
    }

    // Programs without this uniform draw no numbers, so using them does not shift the rand()
    // sequence.
    if (m_uUniforms[kCCUniformRandom01] != -1) {
        // Drawn in order: argument evaluation order is unspecified, and seeded runs must repeat.
        const float x = random01();
        const float y = random01();
        const float z = random01();
        const float w = random01();
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], x, y, z, w);
    }
}

} // namespace tern2d
