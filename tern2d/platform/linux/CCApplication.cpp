/*
 * Ties the application object's lifetime to the frame driver and answers queries about language
 * and platform. run() calls the start-up code and then schedules frames on the main run loop or,
 * if start-up fails, removes the driver. A frame rate set during start-up is kept by the driver
 * and used once it starts.
 */
#include "platform/linux/CCApplication.h"

#include "device/Locale.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCDirectorCaller.h"

#include <string>

namespace tern2d {

CCApplication *CCApplication::sm_pSharedApplication = nullptr;

CCApplication::CCApplication()
    : m_dAnimationInterval(1.0 / 60)
{
    if (sm_pSharedApplication) {
        CCLog("CCApplication: a second application object replaces the first");
    }
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication()
{
    // Frames are the application's: none are driven once it is gone.
    CCDirectorCaller::destroy();
    // An older object destroyed after being replaced must not clear the pointer to its successor.
    if (sm_pSharedApplication == this) {
        sm_pSharedApplication = nullptr;
    }
}

CCApplication *CCApplication::sharedApplication()
{
    return sm_pSharedApplication;
}

int CCApplication::run()
{
    if (applicationDidFinishLaunching()) {
        CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    } else {
        // A failed start drives no frame, even where the start-up code already set a frame rate.
        CCDirectorCaller::destroy();
    }
    // Starting the driver only schedules it, so this returns without waiting for frames.
    return 0;
}

void CCApplication::setAnimationInterval(double interval)
{
    m_dAnimationInterval = interval;
    // Creates the driver if there is none, but does not start it. The driver counts whole
    // refreshes: 0.04 s at 60 Hz is 2.4, cut to 2.
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

ccLanguageType CCApplication::getCurrentLanguage()
{
    // Tested in this order; the first equal tag gives the code.
    static const struct
    {
        const char *tag;
        ccLanguageType language;
    } kLanguages[] = {
        {"zh", kLanguageChinese},   {"en", kLanguageEnglish},   {"fr", kLanguageFrench},
        {"it", kLanguageItalian},   {"de", kLanguageGerman},    {"es", kLanguageSpanish},
        {"nl", kLanguageDutch},     {"ru", kLanguageRussian},   {"ko", kLanguageKorean},
        {"ja", kLanguageJapanese},  {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese},
        {"ar", kLanguageArabic},
    };
    const std::string tag = host::languageCodeFromLocaleIdentifier(host::preferredLanguageIdentifier());
    for (const auto &entry : kLanguages) {
        // The whole string must match, so a tag with a region, such as "pt-BR", would fall through
        // to English.
        if (tag == entry.tag) {
            return entry.language;
        }
    }
    return kLanguageEnglish;
}

TargetPlatform CCApplication::getTargetPlatform()
{
    return kTargetIphone;
}

bool CCApplication::isMainLoopRunning() const
{
    return CCDirectorCaller::isDriving();
}

void CCApplication::doCaller()
{
    // Checked first because sharedDirectorCaller() would otherwise create a driver just to run
    // this frame.
    if (CCDirectorCaller::isDriving()) {
        CCDirectorCaller::sharedDirectorCaller()->doCaller();
    }
}

} // namespace tern2d
