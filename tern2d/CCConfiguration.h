// What the GL implementation supports, and the engine's named settings.
#pragma once

#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;

// Main thread only. Until gatherGPUInfo() ran every capability reads 0 or false and the "gl." keys are
// absent.
class CCConfiguration : public CCObject
{
public:
    // Made on first use.
    static CCConfiguration *sharedConfiguration();
    static void purgeConfiguration();

    virtual ~CCConfiguration();

    // Stores "tern2d.x.version", "tern2d.x.compiled_with_profiler" and
    // "tern2d.x.compiled_with_gl_state_cache".
    bool init();

    // Reads the GL strings, limits and extensions into the fields and the "gl." keys; needs a current
    // GL context. Running it again overwrites every "gl." key.
    void gatherGPUInfo();
    // The settings rendered as indented text; the caller decides whether to show it.
    std::string dumpInfo() const;

    // A plain substring search in the extension list.
    bool checkForGLExtension(const std::string &searchName) const;

    int getMaxTextureSize() const { return m_nMaxTextureSize; }
    int getMaxTextureUnits() const { return m_nMaxTextureUnits; }
    int getMaxSamplesAllowed() const { return m_nMaxSamplesAllowed; }
    bool supportsNPOT() const { return m_bSupportsNPOT; }
    bool supportsPVRTC() const { return m_bSupportsPVRTC; }
    bool supportsBGRA8888() const { return m_bSupportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return m_bSupportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return m_bSupportsShareableVAO; }

    // The text of a CCString value, else `defaultValue`.
    const char *getCString(const char *key, const char *defaultValue = nullptr) const;
    // A CCBool's value or a CCString's boolValue(), else `defaultValue`.
    bool getBool(const char *key, bool defaultValue = false) const;
    // A CCDouble, a CCInteger or a CCString's doubleValue(), else `defaultValue` (also for CCFloat and
    // CCBool values).
    double getNumber(const char *key, double defaultValue = 0.0) const;
    // Stores a setting (retained); null values are refused.
    void setObject(const char *key, CCObject *value);

private:
    CCConfiguration();

    CCObject *objectForKey(const char *key) const;
    void setBool(const char *key, bool value);
    void setInteger(const char *key, int value);
    void setText(const char *key, const char *text);

    int m_nMaxTextureSize;
    bool m_bSupportsPVRTC;
    bool m_bSupportsNPOT;
    bool m_bSupportsBGRA8888;
    bool m_bSupportsDiscardFramebuffer;
    bool m_bSupportsShareableVAO;
    int m_nMaxSamplesAllowed;
    int m_nMaxTextureUnits;
    // A copy of GL_EXTENSIONS: the driver's own string dies with its context.
    std::string m_sGlExtensions;
    CCDictionary *m_pValueDict; // retained
};

} // namespace tern2d
