// Bitmap fonts: the reader of .fnt descriptions with its process-wide cache, and the label that draws
// text from them as a batch of letter sprites. Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/CCProtocols.h"
#include "include/ccTextTypes.h"
#include "sprite_nodes/CCSpriteBatchNode.h"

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

// A width that turns wrapping off.
const float kCCLabelAutomaticWidth = -1.0f;

// Text drawn from a bitmap font: one letter sprite per UTF-16 code unit the font defines, tagged (and
// ordered) by the code unit's index, all drawn in the label's one batch. Line feeds and code units the
// font lacks have no letter. Letters are reused and hidden, never removed, when the text changes.
class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol
{
public:
    CCLabelBMFont();
    virtual ~CCLabelBMFont();

    // Autoreleased, or null when the font description or its page image cannot be loaded.
    static CCLabelBMFont *create();
    static CCLabelBMFont *create(const char *str, const char *fntFile, float width, CCTextAlignment alignment,
                                 CCPoint imageOffset);
    static CCLabelBMFont *create(const char *str, const char *fntFile, float width, CCTextAlignment alignment);
    // No wrapping, left aligned.
    static CCLabelBMFont *create(const char *str, const char *fntFile);

    // No font and no text.
    virtual bool init() override;
    // Without a font file the label has an empty texture and no font. False, with the label as it was,
    // when the font or its page image cannot be loaded.
    bool initWithString(const char *str, const char *fntFile, float width = kCCLabelAutomaticWidth,
                        CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPointZero);

    // Null counts as empty text; invalid UTF-8 shows nothing.
    virtual void setString(const char *newString) override;
    // With needUpdateLabel the text becomes the one the user set and is wrapped and aligned; without, it
    // only replaces the text the letters show.
    virtual void setString(const char *newString, bool needUpdateLabel);
    // The text as last set, in UTF-8.
    virtual const char *getString() override;
    virtual void setCString(const char *label);
    virtual void setString(unsigned short *newString, bool needUpdateLabel);

    // Lays out the text last set, wraps it to the width and aligns its lines.
    virtual void updateLabel();
    // Each setter re-lays out the text, even when the value is unchanged.
    virtual void setAlignment(CCTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    virtual void setScale(float scale) override;
    using CCNode::setScale;
    virtual void setScaleX(float scaleX) override;
    virtual void setScaleY(float scaleY) override;
    virtual void setAnchorPoint(const CCPoint &point) override;

    // Switches to another font (no wrapping or alignment pass); a font that cannot be loaded is ignored.
    void setFntFile(const char *fntFile);
    const char *getFntFile() { return m_sFntFile.c_str(); }
    CCBMFontConfiguration *getConfiguration() const { return m_pConfiguration; }

    // One letter per defined code unit of the current text, at its pen position.
    void createFontChars();
    int kerningAmountForFirst(unsigned short first, unsigned short second);

    // Forgets the cached font descriptions.
    static void purgeCachedData();

    // Colour and opacity cascade to the letters. Both cascade queries answer false whatever the flags, so
    // a node below the label that asks takes white and 255 from it.
    virtual bool isOpacityModifyRGB() override;
    virtual void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    virtual GLubyte getOpacity() override;
    virtual GLubyte getDisplayedOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void updateDisplayedOpacity(GLubyte parentOpacity) override;
    virtual bool isCascadeOpacityEnabled() override;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override;
    virtual const ccColor3B &getColor() override;
    virtual const ccColor3B &getDisplayedColor() override;
    virtual void setColor(const ccColor3B &color) override;
    virtual void updateDisplayedColor(const ccColor3B &parentColor) override;
    virtual bool isCascadeColorEnabled() override;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) override;

    // The text the letters show (after wrapping), 0-terminated; null before the first text.
    const unsigned short *getDisplayedText() const { return m_sString; }

protected:
    // Breaks the current text into lines no wider than the width; returns the wrapped text.
    std::vector<unsigned short> wrappedText();
    // Moves every line right for centre or right alignment.
    void alignLines();
    // The visible letter with that tag, or null.
    CCSprite *visibleLetter(int tag);

    unsigned short *m_sString;
    std::string m_sFntFile;
    unsigned short *m_sInitialString;
    std::string m_sInitialStringUTF8;
    CCTextAlignment m_pAlignment;
    float m_fWidth;
    CCBMFontConfiguration *m_pConfiguration; // retained
    bool m_bLineBreakWithoutSpaces;
    CCPoint m_tImageOffset;
    GLubyte m_cDisplayedOpacity;
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
    bool m_bIsOpacityModifyRGB;

private:
    CCLabelBMFont(const CCLabelBMFont &) = delete;
    CCLabelBMFont &operator=(const CCLabelBMFont &) = delete;
};

} // namespace tern2d
