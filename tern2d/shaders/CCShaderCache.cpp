/*
 * Builds the engine's fixed set of GL programs from a table and keeps them in a dictionary by key.
 * The first request for the shared cache runs init(), which loads each table row in turn: compile,
 * bind the attributes the row asks for, link, look up the uniforms, store. Later lookups only read
 * the dictionary, so the compiling cost is paid up front.
 */
#include "shaders/CCShaderCache.h"

#include "cocoa/CCDictionary.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccGLStateCache.h"
#include "shaders/ccShaders.h"

namespace tern2d {

namespace {

// One row of the table below. The source fields hold the addresses of the source pointers, which
// are read only when a program is loaded, so the table does not depend on the order in which files
// are initialised.
struct BuiltinProgram
{
    const char *key;
    const char *const *vertexSource;
    const char *const *fragmentSource;
    bool position;
    bool color;
    bool texCoord;
    // The texture-coordinate attribute's name in the source.
    const char *texCoordName;
};

// Indexed by type. The sources are referenced, not copied, since they live in another file.
const BuiltinProgram kBuiltins[CCShaderCache::kCCShaderType_MAX] = {
    {kCCShader_PositionTextureColor, &ccPositionTextureColor_vert, &ccPositionTextureColor_frag, true, true, true, kCCAttributeNameTexCoord},
    {kCCShader_PositionTextureColorAlphaTest, &ccPositionTextureColor_vert, &ccPositionTextureColorAlphaTest_frag, true, true, true, kCCAttributeNameTexCoord},
    {kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag, true, true, false, nullptr},
    {kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag, true, false, true, kCCAttributeNameTexCoord},
    {kCCShader_PositionTexture_uColor, &ccPositionTexture_uColor_vert, &ccPositionTexture_uColor_frag, true, false, true, kCCAttributeNameTexCoord},
    {kCCShader_PositionTextureA8Color, &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag, true, true, true, kCCAttributeNameTexCoord},
    {kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag, true, false, false, nullptr},
    {kCCShader_PositionLengthTextureColor, &ccPositionColorLengthTexture_vert, &ccPositionColorLengthTexture_frag, true, true, true, "a_texcoord"},
    {kCCShader_ControlSwitch, &ccPositionTextureColor_vert, &ccExSwitchMask_frag, true, true, true, kCCAttributeNameTexCoord},
};

CCShaderCache *s_sharedShaderCache = nullptr;

} // namespace

CCShaderCache *CCShaderCache::sharedShaderCache()
{
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new CCShaderCache();
        s_sharedShaderCache->init();
    }
    return s_sharedShaderCache;
}

void CCShaderCache::purgeSharedShaderCache()
{
    CCShaderCache *cache = s_sharedShaderCache;
    // Cleared before the release, so the static never points at a cache that is being destroyed.
    s_sharedShaderCache = nullptr;
    CC_SAFE_RELEASE(cache);
}

CCShaderCache::CCShaderCache()
    : m_pPrograms(nullptr)
{
}

CCShaderCache::~CCShaderCache()
{
    CC_SAFE_RELEASE(m_pPrograms);
}

bool CCShaderCache::init()
{
    CC_SAFE_RELEASE(m_pPrograms);
    m_pPrograms = new CCDictionary();
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders()
{
    for (int type = 0; type < kCCShaderType_MAX; ++type) {
        CCGLProgram *program = new CCGLProgram();
        loadDefaultShader(program, type);
        // The dictionary holds its own reference, so the one from new is given up on the next
        // line.
        m_pPrograms->setObject(program, kBuiltins[type].key);
        program->release();
    }
}

// Attribute names are bound between initialisation and link() because a binding takes effect only
// at the next link.
void CCShaderCache::loadDefaultShader(CCGLProgram *program, int type)
{
    if (!program || type < 0 || type >= kCCShaderType_MAX)
        return;
    const BuiltinProgram &row = kBuiltins[type];
    bool built = program->initWithVertexShaderByteArray(*row.vertexSource, *row.fragmentSource);
    if (row.position)
        program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    if (row.color)
        program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    // GLSL names are case-sensitive: the length-texture source spells it "a_texcoord", so its row
    // carries that name instead of "a_texCoord".
    if (row.texCoord)
        program->addAttribute(row.texCoordName, kCCVertexAttrib_TexCoords);
    // link() stands on the left so that it runs even after a failed compile; it also deletes the
    // shader objects.
    built = program->link() && built;
    program->updateUniforms();
    if (!built)
        CCLog("CCShaderCache: the built-in program \"%s\" could not be built; it draws nothing", row.key);
}

// The pointer is borrowed, not retained for the caller. A program that failed to build is stored
// too, so a non-null result does not prove that it linked.
CCGLProgram *CCShaderCache::programForKey(const char *key)
{
    if (!key || !m_pPrograms)
        return nullptr;
    return static_cast<CCGLProgram *>(m_pPrograms->objectForKey(key));
}

} // namespace tern2d
