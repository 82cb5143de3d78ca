// The built-in shader programs, built once per GL context and handed out by key. GL thread only.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;
class CCGLProgram;

// Keys of the built-in programs, in load order (types 0 to 8).
constexpr const char *kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
constexpr const char *kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
constexpr const char *kCCShader_PositionColor = "ShaderPositionColor";
constexpr const char *kCCShader_PositionTexture = "ShaderPositionTexture";
constexpr const char *kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
constexpr const char *kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
constexpr const char *kCCShader_Position_uColor = "ShaderPosition_uColor";
constexpr const char *kCCShader_PositionLengthTextureColor = "ShaderPositionLengthTextureColor";
constexpr const char *kCCShader_ControlSwitch = "Shader_ControlSwitch";

class CCShaderCache : public CCObject
{
public:
    enum
    {
        kCCShaderType_PositionTextureColor,
        kCCShaderType_PositionTextureColorAlphaTest,
        kCCShaderType_PositionColor,
        kCCShaderType_PositionTexture,
        kCCShaderType_PositionTexture_uColor,
        kCCShaderType_PositionTextureA8Color,
        kCCShaderType_Position_uColor,
        kCCShaderType_PositionLengthTextureColor,
        kCCShaderType_ControlSwitch,
        kCCShaderType_MAX,
    };

    CCShaderCache();
    virtual ~CCShaderCache();

    // Created on the first call, which builds every built-in program: needs a current GL context.
    static CCShaderCache *sharedShaderCache();
    // Releases the shared cache (deleting its programs); the next sharedShaderCache() builds them anew.
    static void purgeSharedShaderCache();

    bool init();
    void loadDefaultShaders();
    // Initialises, binds the attributes of, links and prepares `program` as built-in `type`; a type
    // outside 0 to kCCShaderType_MAX - 1 does nothing.
    void loadDefaultShader(CCGLProgram *program, int type);

    // The program stored under the key, or null.
    CCGLProgram *programForKey(const char *key);

private:
    CCDictionary *m_pPrograms;
};

} // namespace tern2d
