// One GL program: compiles a vertex and a fragment source behind the engine's uniform header, binds the
// engine's attribute names, links, finds the built-in uniforms, and sends uniform values through a
// per-program cache that skips values this program has already sent. GL thread only.
#pragma once

#include <GLES2/gl2.h>

#include <unordered_map>
#include <vector>

#include "cocoa/CCObject.h"

namespace tern2d {

// Built-in uniform slots, in the order of their locations inside a program.
enum
{
    kCCUniformPMatrix,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};

constexpr const char *kCCUniformPMatrix_s = "CC_PMatrix";
constexpr const char *kCCUniformMVMatrix_s = "CC_MVMatrix";
constexpr const char *kCCUniformMVPMatrix_s = "CC_MVPMatrix";
constexpr const char *kCCUniformTime_s = "CC_Time";
constexpr const char *kCCUniformSinTime_s = "CC_SinTime";
constexpr const char *kCCUniformCosTime_s = "CC_CosTime";
constexpr const char *kCCUniformRandom01_s = "CC_Random01";
constexpr const char *kCCUniformSampler_s = "CC_Texture0";
// Set by the nodes that draw with the alpha-test program.
constexpr const char *kCCUniformAlphaTestValue = "CC_alpha_value";

// Bound to kCCVertexAttrib_Position, _Color and _TexCoords (ccGLStateCache.h).
constexpr const char *kCCAttributeNamePosition = "a_position";
constexpr const char *kCCAttributeNameColor = "a_color";
constexpr const char *kCCAttributeNameTexCoord = "a_texCoord";

class CCGLProgram : public CCObject
{
public:
    CCGLProgram();
    // Deletes the GL program through the state cache, so a current program is forgotten there.
    virtual ~CCGLProgram();

    // Creates the program, compiles each source that is not null and attaches the shaders that compiled.
    // False when a given source fails to compile; the compiler's log is printed.
    bool initWithVertexShaderByteArray(const char *vertexSource, const char *fragmentSource);
    // Binds an attribute name to an index; only effective before link().
    void addAttribute(const char *attributeName, GLuint index);
    // Links and deletes the shader objects. False when the link fails; the linker's log is printed and
    // the program must not be used.
    bool link();
    // Looks up the built-in uniforms, makes the program current and points "CC_Texture0" at unit 0.
    void updateUniforms();
    void use();

    // Each sends its value only when it differs from the last value this program sent to the location;
    // a location of -1 (a uniform the program lacks) sends nothing.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, GLfloat *floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, GLfloat *matrixArray, unsigned int numberOfMatrices);

    // True when `bytes` bytes at `data` differ from what was last stored for the location (or nothing
    // was), storing them; false for a negative location or an unchanged value.
    bool updateUniformLocation(GLint location, const void *data, unsigned int bytes);

    // Sends the projection, model-view and their product from the matrix stacks, the time uniforms the
    // program uses, and fresh random numbers when it has "CC_Random01". Call after use().
    void setUniformsForBuiltins();

    GLuint getProgram() const { return m_uProgram; }
    GLint getBuiltinUniformLocation(int slot) const;
    bool usesTime() const { return m_bUsesTime; }

private:
    bool compileShader(GLuint *shader, GLenum type, const char *source);
    void deleteShaders();

    GLuint m_uProgram;
    GLuint m_uVertShader;
    GLuint m_uFragShader;
    GLint m_uUniforms[kCCUniform_MAX];
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
    bool m_bUsesTime;
};

} // namespace tern2d
