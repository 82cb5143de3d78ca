// Engine log output and the modal message box.
#pragma once

namespace tern2d {

// Languages that CCApplication::getCurrentLanguage answers.
enum ccLanguageType
{
    kLanguageEnglish = 0,
    kLanguageChinese,
    kLanguageFrench,
    kLanguageItalian,
    kLanguageGerman,
    kLanguageSpanish,
    kLanguageDutch,
    kLanguageRussian,
    kLanguageKorean,
    kLanguageJapanese,
    kLanguageHungarian,
    kLanguagePortuguese,
    kLanguageArabic,
};

// The longest message CCLog keeps, in bytes; longer ones are cut.
const int kMaxLogLength = 16 * 1024 - 1;

// printf-style; writes "Tern2d: ", the message (at most kMaxLogLength characters kept) and a new line to
// standard output, flushed. Any thread may call it; lines from two threads may interleave. A null format
// prints nothing.
void CCLog(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// CCLog at the debug level (host/log/LogLevel.h): the engine's and the game's diagnostic lines, and lines
// that name a player. Nothing at the normal level.
void CCLogDebug(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes the text and a new line to standard output, without a prefix or a length limit (the script
// API's print). A null text prints nothing.
void CCLuaLog(const char *text);
// CCLuaLog at the debug level.
void CCLuaLogDebug(const char *text);

// Presents an alert on the native window with the title and the message (no title or no message when
// the pointer is null) and one cancel button "OK"; returns at once, the alert stays until it is tapped.
// Called off the main thread, the alert is shown from the main queue at the run loop's next pass.
void CCMessageBox(const char *message, const char *title);

} // namespace tern2d
