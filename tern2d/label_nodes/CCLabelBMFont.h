// Bitmap fonts: the reader of .fnt descriptions with its process-wide cache, and the label that draws
// text from them as a batch of letter sprites. Main thread only.
#pragma once

#include <set>
#include <string>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

// One glyph: where it sits in the page image and how it moves the pen (pixels).
typedef struct _BMFontDef
{
    unsigned int charID;
    CCRect rect; // y downwards from the image's top
    short xOffset;
    short yOffset;
    short xAdvance;
} ccBMFontDef;

typedef struct _BMFontPadding
{
    int left;
    int top;
    int right;
    int bottom;
} ccBMFontPadding;

struct tCCFontDefHashElement;
struct tCCKerningHashElement;

// The tables of one .fnt file: glyphs by character id, kerning by character pair, the line height and
// the full path of the page image.
class CCBMFontConfiguration : public CCObject
{
public:
    CCBMFontConfiguration();
    virtual ~CCBMFontConfiguration();

    // Autoreleased, or null when the file cannot be read.
    static CCBMFontConfiguration *create(const char *fntFile);

    // Reads the file and fills the tables; the character set it returns is the caller's, null when the
    // file cannot be read.
    std::set<unsigned int> *parseConfigFile(const char *fntFile);
    // The same over text already in memory; `fntFile` is the path the page image is relative to.
    std::set<unsigned int> *parseConfigText(const std::string &text, const char *fntFile);

    // One line each. A recognised line that lacks a value it is read for, or whose value does not scan,
    // changes nothing and reports false.
    bool parseInfoArguments(const std::string &line);
    bool parseCommonArguments(const std::string &line);
    bool parseImageFileName(const std::string &line, const char *fntFile);
    bool parseCharacterDefinition(const std::string &line, ccBMFontDef *characterDefinition);
    bool parseKerningEntry(const std::string &line);

    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    // The glyph of a character id, or null.
    const ccBMFontDef *fontDefForCharacter(unsigned int charID) const;
    // The kerning of the pair (key first << 16 | second), 0 when there is none.
    int kerningAmountForPair(unsigned short first, unsigned short second) const;

    // Every id a "char" line defined; null until parsed. Owned by the configuration.
    std::set<unsigned int> *getCharacterSet() const { return m_pCharacterSet; }
    void setCharacterSet(std::set<unsigned int> *characterSet);
    int getCommonHeight() const { return m_nCommonHeight; }
    const ccBMFontPadding &getPadding() const { return m_tPadding; }
    const char *getAtlasName() const { return m_sAtlasName.c_str(); }

private:
    CCBMFontConfiguration(const CCBMFontConfiguration &) = delete;
    CCBMFontConfiguration &operator=(const CCBMFontConfiguration &) = delete;

    tCCFontDefHashElement *m_pFontDefDictionary;
    int m_nCommonHeight;
    ccBMFontPadding m_tPadding;
    std::string m_sAtlasName;
    tCCKerningHashElement *m_pKerningDictionary;
    std::set<unsigned int> *m_pCharacterSet;
};

// The cached configuration of `fntFile` (keyed by the name as given), parsed on first use; null when the
// file cannot be read, and nothing is cached then. The caller gets no reference of its own.
CCBMFontConfiguration *FNTConfigLoadFile(const char *fntFile);
// Forgets every cached configuration; holders keep theirs.
void FNTConfigRemoveCache();

} // namespace tern2d
