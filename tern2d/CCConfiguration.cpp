/*
 * Keeps one lazily made object that holds the GL limits and capabilities twice: as plain fields
 * for quick reads and as keyed values in a dictionary that also carries the engine's settings.
 * init() creates the dictionary with the version and build keys, and gatherGPUInfo() adds the
 * "gl." keys once a context is current. The typed getters read whatever is stored under a key and
 * fall back to the caller's default when it is missing or of a type they do not handle. The
 * extension list has to be copied before the capability checks, since they search that copy.
 */
#include "CCConfiguration.h"

#include <GLES2/gl2.h>

#include "cocoa/CCBool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "tern2d.h"

namespace tern2d {

namespace {

CCConfiguration *s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES_APPLE: the multisample limit of the framebuffer-multisample extension.
const GLenum kMaxSamplesApple = 0x8D57;

} // namespace

CCConfiguration *CCConfiguration::sharedConfiguration()
{
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new CCConfiguration();
        // The constructor leaves the dictionary null and the getters and setters use it unchecked,
        // so init() has to run before the object is handed out.
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void CCConfiguration::purgeConfiguration()
{
    // The shared pointer is cleared before the release, so a sharedConfiguration() call made while
    // the old object goes builds a new one. That new one starts with the init() keys alone.
    CCConfiguration *configuration = s_sharedConfiguration;
    s_sharedConfiguration = nullptr;
    CC_SAFE_RELEASE(configuration);
}

CCConfiguration::CCConfiguration()
    : m_nMaxTextureSize(0)
    , m_bSupportsPVRTC(false)
    , m_bSupportsNPOT(false)
    , m_bSupportsBGRA8888(false)
    , m_bSupportsDiscardFramebuffer(false)
    , m_bSupportsShareableVAO(false)
    , m_nMaxSamplesAllowed(0)
    , m_nMaxTextureUnits(0)
    , m_pValueDict(nullptr)
{
}

CCConfiguration::~CCConfiguration()
{
    CC_SAFE_RELEASE(m_pValueDict);
}

bool CCConfiguration::init()
{
    CC_SAFE_RELEASE(m_pValueDict);
    m_pValueDict = CCDictionary::create();
    // This is the reference that the destructor, or another init(), releases.
    m_pValueDict->retain();

    setText("tern2d.x.version", tern2dVersion());
    setBool("tern2d.x.compiled_with_profiler", false);
    setBool("tern2d.x.compiled_with_gl_state_cache", true);
    return true;
}

void CCConfiguration::gatherGPUInfo()
{
    setText("gl.vendor", reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
    setText("gl.renderer", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    setText("gl.version", reinterpret_cast<const char *>(glGetString(GL_VERSION)));

    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    // Building a std::string from a null pointer is undefined, so a null list becomes an empty
    // one, for which checkForGLExtension() answers false.
    m_sGlExtensions = extensions ? extensions : "";

    // A refused glGetIntegerv leaves its output untouched, so value is set to 0 before each query;
    // otherwise a failed one would repeat the preceding limit.
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_nMaxTextureSize = value;
    setInteger("gl.max_texture_size", m_nMaxTextureSize);

    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    m_nMaxTextureUnits = value;
    setInteger("gl.max_texture_units", m_nMaxTextureUnits);

    // A GL without the multisample extension refuses the query: the limit stays 0 and the error it
    // raised is taken back, so it is not blamed on the next caller.
    value = 0;
    glGetIntegerv(kMaxSamplesApple, &value);
    // Several error flags can be set at once and each glGetError call clears one, hence the loop.
    // Errors raised before this method are dropped too.
    while (glGetError() != GL_NO_ERROR) {
    }
    m_nMaxSamplesAllowed = value;
    setInteger("gl.max_samples_allowed", m_nMaxSamplesAllowed);

    m_bSupportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    setBool("gl.supports_PVRTC", m_bSupportsPVRTC);

    // No extension is looked up: OpenGL ES 2.0 itself accepts textures whose sides are not powers
    // of two, with limits on mipmaps and repeat wrapping.
    m_bSupportsNPOT = true;
    setBool("gl.supports_NPOT", m_bSupportsNPOT);

    m_bSupportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA888");
    setBool("gl.supports_BGRA8888", m_bSupportsBGRA8888);

    m_bSupportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    setBool("gl.supports_discard_framebuffer", m_bSupportsDiscardFramebuffer);

    // Without a vendor prefix the substring search finds GL_OES_vertex_array_object and the same
    // name under another prefix.
    m_bSupportsShareableVAO = checkForGLExtension("vertex_array_object");
    setBool("gl.supports_vertex_array_object", m_bSupportsShareableVAO);
}

std::string CCConfiguration::dumpInfo() const
{
    CCPrettyPrinter visitor(0);
    m_pValueDict->acceptVisitor(visitor);
    return visitor.getResult();
}

bool CCConfiguration::checkForGLExtension(const std::string &searchName) const
{
    return !m_sGlExtensions.empty() && m_sGlExtensions.find(searchName) != std::string::npos;
}

const char *CCConfiguration::getCString(const char *key, const char *defaultValue) const
{
    // dynamic_cast of a null pointer gives null, so a missing key and a value of another type both
    // end at the default.
    if (CCString *text = dynamic_cast<CCString *>(objectForKey(key))) {
        return text->getCString();
    }
    return defaultValue;
}

bool CCConfiguration::getBool(const char *key, bool defaultValue) const
{
    CCObject *object = objectForKey(key);
    if (CCBool *flag = dynamic_cast<CCBool *>(object)) {
        return flag->getValue();
    }
    if (CCString *text = dynamic_cast<CCString *>(object)) {
        return text->boolValue();
    }
    return defaultValue;
}

double CCConfiguration::getNumber(const char *key, double defaultValue) const
{
    CCObject *object = objectForKey(key);
    if (CCDouble *number = dynamic_cast<CCDouble *>(object)) {
        return number->getValue();
    }
    if (CCInteger *number = dynamic_cast<CCInteger *>(object)) {
        return number->getValue();
    }
    if (CCString *text = dynamic_cast<CCString *>(object)) {
        return text->doubleValue();
    }
    return defaultValue;
}

void CCConfiguration::setObject(const char *key, CCObject *value)
{
    if (!key || !value) {
        CCLog("CCConfiguration::setObject: a key and a value are needed");
        return;
    }
    m_pValueDict->setObject(value, key);
}

CCObject *CCConfiguration::objectForKey(const char *key) const
{
    // A null key gives a null object, so the typed getters answer it with their default.
    return key ? m_pValueDict->objectForKey(std::string(key)) : nullptr;
}

void CCConfiguration::setBool(const char *key, bool value)
{
    m_pValueDict->setObject(CCBool::create(value), key);
}

void CCConfiguration::setInteger(const char *key, int value)
{
    m_pValueDict->setObject(CCInteger::create(value), key);
}

void CCConfiguration::setText(const char *key, const char *text)
{
    // No current context gives null strings: the key keeps an empty text rather than a dangling one.
    m_pValueDict->setObject(CCString::create(text ? text : ""), key);
}

} // namespace tern2d
