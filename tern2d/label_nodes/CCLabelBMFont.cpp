/*
 * Parses text font descriptions into glyph and kerning tables, caches them by file name, and lays
 * text out as one sprite child per drawable UTF-16 unit. A sprite's tag is the index of its unit
 * in m_sString, which is how layout, wrapping and alignment find letters again. A new text goes
 * into m_sInitialString; updateLabel copies it to m_sString, has createFontChars place the
 * letters, reads their positions to choose line breaks, lays out the broken text again and last
 * shifts the lines. Sprites a shorter text does not need are hidden and reused later.
 */
#include "label_nodes/CCLabelBMFont.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <uthash.h>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "support/ccUTF8.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

// An intrusive uthash element: the table links elements through hh, so each must leave the table
// before it is deleted.
struct tCCFontDefHashElement
{
    unsigned int key; // the character id
    ccBMFontDef fontDef;
    UT_hash_handle hh;
};

struct tCCKerningHashElement
{
    // The pair 65, 86 gives 0x00410056, which is 4259926. Both halves have 16 bits, matching the
    // UTF-16 units of the text.
    unsigned int key; // first << 16 | second
    int amount;
    UT_hash_handle hh;
};

namespace {

// Maps file names to configurations for all labels. Created by the first load and dropped by
// FNTConfigRemoveCache; null in between.
CCDictionary *s_pConfigurations = nullptr;

bool startsWith(const std::string &line, const char *prefix)
{
    // A line shorter than the prefix compares unequal, so no length check is needed.
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The value of `key`: from its first occurrence in the line to the next space or the end of the line.
bool valueOf(const std::string &line, const char *key, std::string *value)
{
    // In "char id=65 x=10 y=20" the key "x=" gives "10". The key is matched as plain text, so its
    // "=" is what keeps "x=" from matching "xoffset=". Lines are split at line feeds only, so the
    // last value may end in a carriage return, at which the number readers stop.
    std::string::size_type at = line.find(key);
    if (at == std::string::npos)
        return false;
    at += std::strlen(key);
    const std::string::size_type end = line.find(' ', at);
    *value = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return true;
}

// A decimal integer at `text` (leading white space and a sign allowed), held to [low, high]. Values are
// clamped rather than wrapped so that an absurd number stays an absurd number of the same sign.
bool scanInteger(const char *text, long long low, long long high, long long *out, const char **end)
{
    errno = 0;
    char *stop = nullptr;
    // Digits beyond the range of long long make strtoll return its largest or smallest value,
    // which the clamping below then brings into [low, high].
    long long value = std::strtoll(text, &stop, 10);
    if (stop == text)
        return false;
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    *out = value;
    // Tells the caller where the number stopped, which lets parseInfoArguments step through a
    // comma-separated list.
    if (end)
        *end = stop;
    return true;
}

bool readInteger(const std::string &line, const char *key, long long low, long long high, long long *out)
{
    std::string value;
    return valueOf(line, key, &value) && scanInteger(value.c_str(), low, high, out, nullptr);
}

bool readShort(const std::string &line, const char *key, short *out)
{
    // The output is written only on success, so a caller's default survives a missing key. A value
    // of 99999 is read as 32767.
    long long value = 0;
    if (!readInteger(line, key, SHRT_MIN, SHRT_MAX, &value))
        return false;
    *out = static_cast<short>(value);
    return true;
}

bool readInt(const std::string &line, const char *key, int *out)
{
    long long value = 0;
    if (!readInteger(line, key, INT_MIN, INT_MAX, &value))
        return false;
    *out = static_cast<int>(value);
    return true;
}

// Non-finite numbers are refused: a glyph must have a real rectangle.
bool readFloat(const std::string &line, const char *key, float *out)
{
    std::string value;
    if (!valueOf(line, key, &value))
        return false;
    char *stop = nullptr;
    const float number = std::strtof(value.c_str(), &stop);
    if (stop == value.c_str() || !std::isfinite(number))
        return false;
    *out = number;
    return true;
}

} // namespace

// ---- Configuration ----------------------------------------------------------------------------------------

CCBMFontConfiguration::CCBMFontConfiguration()
    : m_pFontDefDictionary(nullptr)
    , m_nCommonHeight(0)
    , m_tPadding{0, 0, 0, 0}
    , m_pKerningDictionary(nullptr)
    , m_pCharacterSet(nullptr)
{
}

// Frees every element of both tables and the character set, all of which the configuration owns.
// Pointers from fontDefForCharacter end with it.
CCBMFontConfiguration::~CCBMFontConfiguration()
{
    purgeFontDefDictionary();
    purgeKerningDictionary();
    delete m_pCharacterSet;
}

CCBMFontConfiguration *CCBMFontConfiguration::create(const char *fntFile)
{
    CCBMFontConfiguration *configuration = new CCBMFontConfiguration();
    std::set<unsigned int> *characterSet = configuration->parseConfigFile(fntFile);
    if (!characterSet) {
        // Nothing else holds the new object yet, so this release destroys it.
        configuration->release();
        return nullptr;
    }
    // Ownership of the set passes to the configuration here; parseConfigFile only hands it out.
    configuration->setCharacterSet(characterSet);
    configuration->autorelease();
    return configuration;
}

void CCBMFontConfiguration::setCharacterSet(std::set<unsigned int> *characterSet)
{
    // Storing the set already held must do nothing, or it would be deleted and then kept as a
    // dangling pointer.
    if (characterSet == m_pCharacterSet)
        return;
    delete m_pCharacterSet;
    m_pCharacterSet = characterSet;
}

std::set<unsigned int> *CCBMFontConfiguration::parseConfigFile(const char *fntFile)
{
    if (!fntFile)
        return nullptr;
    // The page image is found beside the description wherever the search paths found it.
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    CCString *contents = CCString::createWithContentsOfFile(fullPath.c_str());
    if (!contents) {
        CCLog("CCBMFontConfiguration: cannot read \"%s\"", fntFile);
        return nullptr;
    }
    // The explicit length keeps the text whole even if it contains a zero byte. The full path goes
    // along so that the page image can be resolved relative to it.
    return parseConfigText(std::string(contents->getCString(), contents->length()), fullPath.c_str());
}

// Reads the description line by line and fills the tables; lines of other kinds are passed over.
// The returned set belongs to the caller and is never null: a text without any usable line gives
// an empty set, so a readable file always yields a configuration.
std::set<unsigned int> *CCBMFontConfiguration::parseConfigText(const std::string &text, const char *fntFile)
{
    std::set<unsigned int> *characterSet = new std::set<unsigned int>();
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Moved on before the line is parsed, so the continue for a malformed character line
        // cannot repeat that line.
        start = end + 1;

        // The order of the tests matters near the end: "chars count=" also starts with "char" and
        // would otherwise be tried as a glyph definition. Each prefix includes the first key of
        // its line, so the keys are expected in that order.
        if (startsWith(line, "info face")) {
            parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            parseImageFileName(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            // the character count is not needed
        } else if (startsWith(line, "char")) {
            ccBMFontDef definition;
            if (!parseCharacterDefinition(line, &definition))
                continue;
            // The id goes into both the table and the set. createFontChars requires a character to
            // be in both before it places a letter.
            tCCFontDefHashElement *element = new tCCFontDefHashElement();
            element->key = definition.charID;
            element->fontDef = definition;
            HASH_ADD_INT(m_pFontDefDictionary, key, element);
            characterSet->insert(definition.charID);
        } else if (startsWith(line, "kerning first")) {
            parseKerningEntry(line);
        }
    }
    return characterSet;
}

bool CCBMFontConfiguration::parseInfoArguments(const std::string &line)
{
    // padding=top,right,bottom,left
    std::string value;
    if (!valueOf(line, "padding=", &value))
        return false;
    // Collected in a local array first: if a number or comma is missing, the function returns
    // before touching m_tPadding, so no partial padding is stored.
    long long numbers[4] = {0, 0, 0, 0};
    // For "1,2,3,4" the first scan stops at the comma, the loop checks and skips it, and the next
    // scan starts at 2.
    const char *at = value.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*at != ',')
                return false;
            ++at;
        }
        if (!scanInteger(at, INT_MIN, INT_MAX, &numbers[i], &at))
            return false;
    }
    m_tPadding.top = static_cast<int>(numbers[0]);
    m_tPadding.right = static_cast<int>(numbers[1]);
    m_tPadding.bottom = static_cast<int>(numbers[2]);
    m_tPadding.left = static_cast<int>(numbers[3]);
    return true;
}

bool CCBMFontConfiguration::parseCommonArguments(const std::string &line)
{
    // scaleW, scaleH and pages are not used: the page image's own size counts.
    return readInt(line, "lineHeight=", &m_nCommonHeight);
}

bool CCBMFontConfiguration::parseImageFileName(const std::string &line, const char *fntFile)
{
    // The page id is not used: with several pages the last page line wins.
    const std::string::size_type open = line.find('"');
    if (open == std::string::npos)
        return false;
    const std::string::size_type close = line.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    const std::string name = line.substr(open + 1, close - open - 1);
    m_sAtlasName = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name.c_str(), fntFile);
    return true;
}

bool CCBMFontConfiguration::parseCharacterDefinition(const std::string &line, ccBMFontDef *characterDefinition)
{
    // Filled locally and copied out at the end, so a line lacking any field leaves the caller's
    // definition unwritten and the glyph is skipped as a whole.
    ccBMFontDef definition;
    // A negative id names no character.
    long long id = 0;
    // The lower bound of -1 folds all negative ids into one value that the test then refuses. Ids
    // above 65535 are stored, but layout looks up 16-bit units and does not reach them.
    if (!readInteger(line, "id=", -1, UINT_MAX, &id) || id < 0)
        return false;
    definition.charID = static_cast<unsigned int>(id);
    if (!readFloat(line, "x=", &definition.rect.origin.x) || !readFloat(line, "y=", &definition.rect.origin.y) ||
        !readFloat(line, "width=", &definition.rect.size.width) ||
        !readFloat(line, "height=", &definition.rect.size.height))
        return false;
    if (!readShort(line, "xoffset=", &definition.xOffset) || !readShort(line, "yoffset=", &definition.yOffset) ||
        !readShort(line, "xadvance=", &definition.xAdvance))
        return false;
    *characterDefinition = definition;
    return true;
}

bool CCBMFontConfiguration::parseKerningEntry(const std::string &line)
{
    // All three values are required; without one of them no element is created and the pair keeps
    // an amount of 0.
    int first = 0, second = 0, amount = 0;
    if (!readInt(line, "first=", &first) || !readInt(line, "second=", &second) || !readInt(line, "amount=", &amount))
        return false;
    tCCKerningHashElement *element = new tCCKerningHashElement();
    // Unsigned: a first character of 0x8000 or more must not shift into the sign bit.
    element->key = (static_cast<unsigned int>(first) << 16) | (static_cast<unsigned int>(second) & 0xFFFFu);
    element->amount = amount;
    HASH_ADD_INT(m_pKerningDictionary, key, element);
    return true;
}

void CCBMFontConfiguration::purgeFontDefDictionary()
{
    tCCFontDefHashElement *element = nullptr, *next = nullptr;
    // HASH_ITER saves the next element before the body runs, so the current one can be removed and
    // deleted inside the loop.
    HASH_ITER(hh, m_pFontDefDictionary, element, next)
    {
        HASH_DEL(m_pFontDefDictionary, element);
        delete element;
    }
    m_pFontDefDictionary = nullptr;
}

void CCBMFontConfiguration::purgeKerningDictionary()
{
    tCCKerningHashElement *element = nullptr, *next = nullptr;
    HASH_ITER(hh, m_pKerningDictionary, element, next)
    {
        HASH_DEL(m_pKerningDictionary, element);
        delete element;
    }
    m_pKerningDictionary = nullptr;
}

const ccBMFontDef *CCBMFontConfiguration::fontDefForCharacter(unsigned int charID) const
{
    tCCFontDefHashElement *element = nullptr;
    HASH_FIND_INT(m_pFontDefDictionary, &charID, element);
    // Points into the table's own element, so it is valid only until the glyph table is purged.
    // Null means that the font has no such glyph.
    return element ? &element->fontDef : nullptr;
}

int CCBMFontConfiguration::kerningAmountForPair(unsigned short first, unsigned short second) const
{
    if (!m_pKerningDictionary)
        return 0;
    // Must build the key exactly as parseKerningEntry does. The promotion to unsigned keeps a
    // first unit of 0x8000 or more out of the sign bit.
    const unsigned int key = (static_cast<unsigned int>(first) << 16) | second;
    tCCKerningHashElement *element = nullptr;
    HASH_FIND_INT(m_pKerningDictionary, &key, element);
    return element ? element->amount : 0;
}

// ---- Cache ------------------------------------------------------------------------------------------------

CCBMFontConfiguration *FNTConfigLoadFile(const char *fntFile)
{
    if (!fntFile)
        return nullptr;
    if (!s_pConfigurations)
        s_pConfigurations = new CCDictionary();
    // The name is used as given, not as a full path. Only configurations are ever stored here, so
    // the static cast holds.
    if (CCObject *cached = s_pConfigurations->objectForKey(fntFile))
        return static_cast<CCBMFontConfiguration *>(cached);
    CCBMFontConfiguration *configuration = CCBMFontConfiguration::create(fntFile);
    // A failed load is not stored, so the next request for the same name tries the file again.
    if (configuration)
        s_pConfigurations->setObject(configuration, fntFile);
    return configuration;
}

void FNTConfigRemoveCache()
{
    if (!s_pConfigurations)
        return;
    s_pConfigurations->removeAllObjects();
    CC_SAFE_RELEASE(s_pConfigurations);
    // The next load tests this pointer to decide whether to create a dictionary, so it must not
    // keep the released address. Labels that retained a configuration go on using it.
    s_pConfigurations = nullptr;
}

// ---- Label ------------------------------------------------------------------------------------------------

namespace {

// A new 0-terminated copy (an empty one for null).
unsigned short *copyUTF16StringN(const unsigned short *str)
{
    // The caller owns the copy and frees it with delete[].
    const int length = str ? cc_wcslen(str) : 0;
    unsigned short *copy = new unsigned short[length + 1];
    for (int i = 0; i < length; ++i)
        copy[i] = str[i];
    copy[length] = 0;
    return copy;
}

// Left and right edges of a letter as wrapping measures them, with the label's X scale.
float letterLeft(CCSprite *letter, float scaleX)
{
    // At x 50 with width 20, anchor 0.5 and X scale 2, the left edge is 100 - 20 = 80 and the
    // right edge is 120. Both formulas rely on the letter being anchored at its centre.
    return letter->getPosition().x * scaleX -
           letter->getContentSize().width * scaleX * letter->getAnchorPoint().x;
}

float letterRight(CCSprite *letter, float scaleX)
{
    return letter->getPosition().x * scaleX +
           letter->getContentSize().width * scaleX * letter->getAnchorPoint().x;
}

// Blank: empty, or spaces only.
bool isBlank(const std::vector<unsigned short> &text)
{
    return text.empty() || cc_utf8_find_last_not_char(text, ' ') == -1;
}

// Removes trailing white space other than line feeds.
void trimSpacesBeforeLineFeed(std::vector<unsigned short> *text)
{
    while (!text->empty() && text->back() != '\n' && isspace_unicode(text->back()))
        text->pop_back();
}

} // namespace

// The negative width means no wrapping, since updateLabel wraps only for a width above 0. Both
// string pointers start null, which the layout code treats as empty text.
CCLabelBMFont::CCLabelBMFont()
    : m_sString(nullptr)
    , m_sInitialString(nullptr)
    , m_pAlignment(kCCTextAlignmentCenter)
    , m_fWidth(-1.0f)
    , m_pConfiguration(nullptr)
    , m_bLineBreakWithoutSpaces(false)
    , m_tImageOffset(CCPointZero)
    , m_cDisplayedOpacity(255)
    , m_cRealOpacity(255)
    , m_tDisplayedColor(ccWHITE)
    , m_tRealColor(ccWHITE)
    , m_bCascadeColorEnabled(true)
    , m_bCascadeOpacityEnabled(true)
    , m_bIsOpacityModifyRGB(false)
{
}

CCLabelBMFont::~CCLabelBMFont()
{
    CC_SAFE_DELETE_ARRAY(m_sString);
    CC_SAFE_DELETE_ARRAY(m_sInitialString);
    CC_SAFE_RELEASE(m_pConfiguration);
}

CCLabelBMFont *CCLabelBMFont::create()
{
    CCLabelBMFont *label = new CCLabelBMFont();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

CCLabelBMFont *CCLabelBMFont::create(const char *str, const char *fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset)
{
    CCLabelBMFont *label = new CCLabelBMFont();
    if (!label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

CCLabelBMFont *CCLabelBMFont::create(const char *str, const char *fntFile, float width, CCTextAlignment alignment)
{
    return create(str, fntFile, width, alignment, CCPointZero);
}

CCLabelBMFont *CCLabelBMFont::create(const char *str, const char *fntFile)
{
    return create(str, fntFile, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

bool CCLabelBMFont::init()
{
    // Without a font file the label gets an empty texture and no configuration. It shows nothing
    // until setFntFile supplies a font.
    return initWithString(nullptr, nullptr, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

bool CCLabelBMFont::initWithString(const char *str, const char *fntFile, float width, CCTextAlignment alignment,
                                   CCPoint imageOffset)
{
    CCTexture2D *texture = nullptr;
    if (fntFile) {
        CCBMFontConfiguration *configuration = FNTConfigLoadFile(fntFile);
        if (!configuration) {
            CCLog("CCLabelBMFont: cannot load the font \"%s\"", fntFile);
            return false;
        }
        // A label without its page image could only draw garbage: creation fails instead.
        texture = CCTextureCache::sharedTextureCache()->addImage(configuration->getAtlasName());
        if (!texture) {
            CCLog("CCLabelBMFont: cannot load the page image \"%s\" of \"%s\"", configuration->getAtlasName(),
                  fntFile);
            return false;
        }
        // Retained before the old one is released, so initialising again with the same font cannot
        // destroy the configuration in between.
        configuration->retain();
        CC_SAFE_RELEASE(m_pConfiguration);
        m_pConfiguration = configuration;
        m_sFntFile = fntFile;
    } else {
        // The batch node needs some texture, so a label without a font gets an empty one.
        texture = new CCTexture2D();
        texture->autorelease();
    }

    if (!str)
        str = "";
    // The byte count is enough room: a character of 1 to 3 UTF-8 bytes takes one UTF-16 unit and
    // one of 4 bytes takes two. This call also creates the texture atlas that is read below.
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(str))))
        return false;

    // Width, alignment and image offset must all be in place before setString at the end, because
    // that call already lays out, wraps and aligns the text.
    m_fWidth = width;
    m_pAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    m_bCascadeOpacityEnabled = true;
    m_bCascadeColorEnabled = true;
    m_obContentSize = CCSizeZero;
    m_bIsOpacityModifyRGB = m_pobTextureAtlas->getTexture()->hasPremultipliedAlpha();
    // Calls the base class directly, because the label's own setAnchorPoint would run updateLabel
    // before the image offset is set.
    CCSpriteBatchNode::setAnchorPoint(ccp(0.5f, 0.5f));
    m_tImageOffset = imageOffset;

    setString(str, true);
    return true;
}

// ---- Text ---------------------------------------------------------------------------------------------------

void CCLabelBMFont::setString(const char *newString)
{
    setString(newString, true);
}

void CCLabelBMFont::setCString(const char *label)
{
    setString(label, true);
}

// Takes UTF-8 and hands it on as UTF-16. With needUpdateLabel the text is a new source text;
// without it, only the displayed text changes and getString still returns the earlier source.
void CCLabelBMFont::setString(const char *newString, bool needUpdateLabel)
{
    if (!newString)
        newString = "";
    if (needUpdateLabel)
        m_sInitialStringUTF8 = newString;
    unsigned short *utf16 = cc_utf8_to_utf16(newString);
    static unsigned short empty[1] = {0};
    // A failed conversion counts as empty text. The static buffer is only read, because the
    // overload makes its own copy.
    setString(utf16 ? utf16 : empty, needUpdateLabel);
    delete[] utf16;
}

// Replaces either the source text or the displayed text and lays the letters out. The displayed
// text may contain line feeds put in by wrapping, so the two are kept apart.
void CCLabelBMFont::setString(unsigned short *newString, bool needUpdateLabel)
{
    unsigned short *&target = needUpdateLabel ? m_sInitialString : m_sString;
    // The copy is made before the old buffer is freed, so newString may point into that very
    // buffer.
    unsigned short *old = target;
    target = copyUTF16StringN(newString);
    delete[] old;

    // Every child is hidden first; createFontChars shows again those that the text uses. The rest
    // stay hidden and keep their tags for a later, longer text.
    if (m_pChildren) {
        for (CCObject *object : *m_pChildren)
            static_cast<CCNode *>(object)->setVisible(false);
    }
    // When a new source text is being set, m_sString still holds the previous text here. The new
    // one is laid out by updateLabel below.
    createFontChars();

    if (needUpdateLabel)
        updateLabel();
}

const char *CCLabelBMFont::getString()
{
    // Returns the text as it was set, without the line feeds that wrapping inserts.
    return m_sInitialStringUTF8.c_str();
}

int CCLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second)
{
    return m_pConfiguration ? m_pConfiguration->kerningAmountForPair(first, second) : 0;
}

// Places one sprite for each unit of m_sString that the font can draw, tagged with its index, and
// sets the content size. The pen works in pixels, as the description does, and results are divided
// by the content scale factor. Lines run from top to bottom and all start at x 0; alignment comes
// later.
void CCLabelBMFont::createFontChars()
{
    const int n = m_sString ? cc_wcslen(m_sString) : 0;
    // Without a font there is nothing to measure letters with: the label shows nothing.
    if (n == 0 || !m_pConfiguration) {
        setContentSize(CCSizeZero);
        return;
    }

    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    int lines = 1;
    // The last unit is left out, so a trailing line feed adds no height: "a\nb" counts 2 lines,
    // "a\n" counts 1.
    for (int i = 0; i + 1 < n; ++i) {
        if (m_sString[i] == '\n')
            ++lines;
    }

    // 64-bit pen: a description's absurd line height or advances must not overflow the arithmetic.
    const long long commonHeight = m_pConfiguration->getCommonHeight();
    const long long totalHeight = commonHeight * lines;
    long long nextFontPositionX = 0;
    // The pen starts at the bottom edge of the top line. With a line height of 32 and 2 lines the
    // total is 64, the first line starts at 32 and the second at 0.
    long long nextFontPositionY = totalHeight - commonHeight;
    long long longestLine = 0;
    // Stands for "no letter before", so the first letter normally finds no kerning pair and gets
    // 0.
    unsigned short prev = 0xFFFF;
    const ccBMFontDef *lastPlaced = nullptr;
    const std::set<unsigned int> *characterSet = m_pConfiguration->getCharacterSet();

    for (int i = 0; i < n; ++i) {
        const unsigned short c = m_sString[i];
        if (c == '\n') {
            nextFontPositionX = 0;
            nextFontPositionY -= commonHeight;
            continue;
        }
        // A unit the font lacks takes no space and leaves prev as it was, so its neighbours are
        // kerned as if adjacent. Its index gets no new letter, which leaves a gap in the tags.
        if (!characterSet || characterSet->find(c) == characterSet->end())
            continue;
        const ccBMFontDef *fontDef = m_pConfiguration->fontDefForCharacter(c);
        if (!fontDef)
            continue;

        const int kerning = kerningAmountForFirst(prev, c);
        // The rectangle is converted to points here, while fontDef keeps its pixel values for the
        // pen arithmetic below.
        CCRect rect(fontDef->rect.origin.x / scale, fontDef->rect.origin.y / scale, fontDef->rect.size.width / scale,
                    fontDef->rect.size.height / scale);
        rect.origin.x += m_tImageOffset.x;
        rect.origin.y += m_tImageOffset.y;

        CCSprite *fontChar = dynamic_cast<CCSprite *>(getChildByTag(i));
        if (!fontChar) {
            if (getChildByTag(i))
                continue; // not a letter: leave it alone
            fontChar = new CCSprite();
            fontChar->initWithTexture(m_pobTextureAtlas->getTexture(), rect);
            // The index serves as both z order and tag; the tag is what later layouts use to find
            // and reuse this letter.
            addChild(fontChar, i, i);
            fontChar->release();
            if (fontChar->getParent() != this)
                continue; // refused by the batch
            // Only a new letter needs the label's current colour state. Existing ones, hidden or
            // not, received it when the label's setters walked the children.
            fontChar->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            fontChar->updateDisplayedColor(m_tDisplayedColor);
            fontChar->updateDisplayedOpacity(m_cDisplayedOpacity);
        } else {
            fontChar->setVisible(true);
        }
        // Needed for reused letters too, since the same index may now hold a different character
        // or use a different font.
        fontChar->setTextureRect(rect, false, rect.size);

        // The position is that of the letter's centre. With the pen at 100, xoffset 2, width 20
        // and kerning -1 this gives 100 + 2 + 10 - 1 = 111 pixels.
        const float x = static_cast<float>(nextFontPositionX + fontDef->xOffset) + fontDef->rect.size.width * 0.5f +
                        static_cast<float>(kerning);
        // yOffset counts down from the top of the line while y grows upwards. For the bottom line
        // with line height 32, yoffset 4 and glyph height 20 this gives 28 - 10 = 18 pixels, or 9
        // points at scale 2.
        const float y = static_cast<float>(nextFontPositionY + (commonHeight - fontDef->yOffset)) -
                        rect.size.height * 0.5f * scale;
        fontChar->setPosition(ccp(x / scale, y / scale));

        nextFontPositionX += fontDef->xAdvance + kerning;
        prev = c;
        lastPlaced = fontDef;
        if (longestLine < nextFontPositionX)
            longestLine = nextFontPositionX;
    }

    float width = static_cast<float>(longestLine);
    // A glyph wider than its advance sticks out beyond the pen: with width 20 and advance 18 the
    // last placed letter adds 2 pixels.
    if (lastPlaced && lastPlaced->xAdvance < lastPlaced->rect.size.width)
        width += lastPlaced->rect.size.width - lastPlaced->xAdvance;
    setContentSize(CCSize(width / scale, static_cast<float>(totalHeight) / scale));
}

// ---- Wrapping and alignment ---------------------------------------------------------------------------------

// Letters left hidden by an earlier, longer text may sit at the tags of line feeds or of code units the
// font lacks: wrapping and alignment count them as absent, so that they do not shift letters and code
// units out of step.
CCSprite *CCLabelBMFont::visibleLetter(int tag)
{
    CCSprite *letter = dynamic_cast<CCSprite *>(getChildByTag(tag));
    return letter && letter->isVisible() ? letter : nullptr;
}

// Rebuilds the displayed text from the source text, so breaks from an earlier width or scale do
// not pile up. The order is fixed: wrapping reads the positions of the first layout, and alignment
// shifts letters that a fresh layout has put back at the left. Aligning twice without a layout in
// between would start from shifted positions.
void CCLabelBMFont::updateLabel()
{
    setString(m_sInitialString, false);
    if (m_fWidth > 0) {
        std::vector<unsigned short> result = wrappedText();
        // setString expects a 0-terminated string, which the vector is not until this is added.
        result.push_back(0);
        setString(result.data(), false);
    }
    if (m_pAlignment != kCCTextAlignmentLeft)
        alignLines();
}

// Returns the displayed text with line feeds added where a line would exceed m_fWidth, judged by
// the positions of the letters already laid out. Finished words collect in result and the current
// one in word, so a whole word can still move to the next line.
std::vector<unsigned short> CCLabelBMFont::wrappedText()
{
    std::vector<unsigned short> result;
    const std::vector<unsigned short> source = cc_utf16_vec_from_utf16_str(m_sString);
    const unsigned int n = static_cast<unsigned int>(source.size());
    if (!m_pChildren || n == 0)
        return result;

    // Letters carry the tags 0 .. n - 1 of their code units: the search for the next one stops there, so
    // children that other code added (other tags) cannot make it run on.
    long long highestTag = -1;
    for (CCObject *object : *m_pChildren)
        highestTag = std::max(highestTag, static_cast<long long>(static_cast<CCNode *>(object)->getTag()));
    highestTag = std::min(highestTag, static_cast<long long>(n) - 1);

    const float scaleX = getScaleX();
    std::vector<unsigned short> word;
    unsigned int i = 0;
    int skip = 0;
    bool wordStarted = false, lineStarted = false;
    float startOfWord = -1, startOfLine = -1;
    const unsigned int childCount = m_pChildren->count();

    bool done = false;
    // j counts the letters handled, skip the tags without a letter, and i is the position in
    // source. In "ab\ncd" the tags are 0, 1, 3, 4: the third letter is found at tag 3 with one tag
    // skipped, while i is still at the line feed.
    for (unsigned int j = 0; j < childCount && !done;) {
        CCSprite *letter = nullptr;
        int justSkipped = 0;
        for (;;) {
            const long long tag = static_cast<long long>(j) + skip + justSkipped;
            if (tag > highestTag)
                break;
            letter = visibleLetter(static_cast<int>(tag));
            if (letter)
                break;
            ++justSkipped;
        }
        if (!letter)
            break;
        skip += justSkipped;

        if (i >= n)
            break;
        unsigned short c = source[i];
        // Whether this letter is the first of its line: with breaking inside words it always fits there,
        // else a letter wider than the width would break before itself for ever.
        bool startsLine = !lineStarted;

        if (!wordStarted) {
            startOfWord = letterLeft(letter, scaleX);
            wordStarted = true;
        }
        if (!lineStarted) {
            startOfLine = startOfWord;
            lineStarted = true;
        }

        if (c == '\n') {
            cc_utf8_trim_ws(&word);
            result.insert(result.end(), word.begin(), word.end());
            // Spaces before the line feed were already flushed with their word: trim them from the result,
            // though not the line feeds of earlier (blank) lines.
            trimSpacesBeforeLineFeed(&result);
            result.push_back('\n');
            word.clear();
            wordStarted = lineStarted = false;
            startOfWord = startOfLine = -1;
            // Moves i past the line feed to the unit of the letter already found, which is then
            // handled as the first of its line.
            i += justSkipped;
            if (i >= n)
                break;
            c = source[i];
            startsLine = true;
        }

        // A space ends the word, which goes to result together with the space. A space is not
        // tested for overflow, so it cannot cause a break itself.
        if (isspace_unicode(c)) {
            word.push_back(c);
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = false;
            startOfWord = -1;
            ++i;
            ++j;
            continue;
        }

        // Measured from the start of the line in the laid-out text, which has no added breaks yet,
        // so later words keep their larger x and startOfLine is what moves.
        const bool overflows = letterRight(letter, scaleX) - startOfLine > m_fWidth;
        // The break goes before the current word. If "ab cd" is too wide at d, result "ab "
        // becomes "ab" plus a line feed and word is "cd", giving "ab\ncd". A word with nothing but
        // blanks before it gets no break and stays whole even when too wide.
        if (overflows && !m_bLineBreakWithoutSpaces) {
            word.push_back(c);
            if (isBlank(result)) {
                result.clear();
            } else {
                cc_utf8_trim_ws(&result);
                if (!result.empty())
                    result.push_back('\n');
            }
            // The word stays open, so the next letter sets startOfLine from startOfWord, the left
            // edge of the word just moved down.
            lineStarted = false;
            startOfLine = -1;
            ++i;
            ++j;
            continue;
        }
        // Breaks inside a word: if three letters of "abcdef" fit, d overflows, "abc" and a line
        // feed are written, and d is tried again. Neither i nor j moves, and startsLine then lets
        // d through.
        if (overflows && !startsLine) {
            cc_utf8_trim_ws(&word);
            word.push_back('\n');
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = lineStarted = false;
            startOfWord = startOfLine = -1;
            if (i >= n)
                done = true;
            continue; // the same letter again, now at the start of a new line
        }

        word.push_back(c);
        ++i;
        ++j;
    }
    // The last word has no space or line feed after it to flush it, so it is added here.
    result.insert(result.end(), word.begin(), word.end());
    return result;
}

// Shifts each line of the displayed text sideways within the content width. It expects letters
// fresh from createFontChars, starting at the left.
void CCLabelBMFont::alignLines()
{
    const int n = m_sString ? cc_wcslen(m_sString) : 0;
    const float contentWidth = getContentSize().width;
    int i = 0;
    int lineNumber = 0;
    std::vector<unsigned short> line;

    // Runs one step past the end with c as 0, so the last line is closed like those that end in a
    // line feed.
    for (int p = 0; p <= n; ++p) {
        const unsigned short c = p < n ? m_sString[p] : 0;
        if (c != '\n' && c != 0) {
            line.push_back(c);
            continue;
        }
        if (line.empty()) {
            ++lineNumber;
            continue;
        }
        // i counts the letters of earlier lines and lineNumber the line feeds passed, and their
        // sum gives the tag. In "ab\ncd" the second line has i 2 and lineNumber 1, so its last
        // letter is 2 + 2 - 1 + 1 = 4.
        const int index = i + static_cast<int>(line.size()) - 1 + lineNumber;
        CCSprite *lastLetter = visibleLetter(index);
        if (!lastLetter)
            continue; // the next line is measured together with this one

        // The letter's position is its centre, so half its width is added to reach the right edge
        // of the line.
        const float lineWidth = lastLetter->getPosition().x + lastLetter->getContentSize().width / 2.0f;
        float shift = 0;
        // For a line of 60 in a content width of 100, centring shifts by 20 and right alignment by
        // 40.
        if (m_pAlignment == kCCTextAlignmentCenter)
            shift = contentWidth / 2.0f - lineWidth / 2.0f;
        else if (m_pAlignment == kCCTextAlignmentRight)
            shift = contentWidth - lineWidth;
        if (shift != 0) {
            for (size_t m = 0; m < line.size(); ++m) {
                if (CCSprite *letter = visibleLetter(i + static_cast<int>(m) + lineNumber))
                    letter->setPosition(ccpAdd(letter->getPosition(), ccp(shift, 0)));
            }
        }
        i += static_cast<int>(line.size());
        ++lineNumber;
        line.clear();
    }
}

// ---- Settings -----------------------------------------------------------------------------------------------

void CCLabelBMFont::setAlignment(CCTextAlignment alignment)
{
    m_pAlignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width)
{
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

void CCLabelBMFont::setScale(float scale)
{
    // Wrapping multiplies letter positions by the X scale before comparing them with m_fWidth, so
    // a larger scale can move the line breaks.
    CCSpriteBatchNode::setScale(scale);
    updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX)
{
    CCSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY)
{
    CCSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CCPoint &point)
{
    if (point.equals(m_obAnchorPoint))
        return;
    CCSpriteBatchNode::setAnchorPoint(point);
    updateLabel();
}

void CCLabelBMFont::setFntFile(const char *fntFile)
{
    // Null and the font already in use are ignored, which spares a new layout.
    if (!fntFile || m_sFntFile == fntFile)
        return;
    CCBMFontConfiguration *configuration = FNTConfigLoadFile(fntFile);
    CCTexture2D *texture =
        configuration ? CCTextureCache::sharedTextureCache()->addImage(configuration->getAtlasName()) : nullptr;
    // The label keeps the font it has rather than lose every glyph.
    if (!texture) {
        CCLog("CCLabelBMFont::setFntFile: cannot load the font \"%s\"", fntFile);
        return;
    }
    m_sFntFile = fntFile;
    // Nothing is changed until both configuration and image are loaded. The new configuration is
    // retained before the old one is released, in case two names lead to the same object.
    configuration->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = configuration;
    // The batch must have the new page image before createFontChars, which gives new letters that
    // texture and sets every rectangle for it.
    setTexture(texture);
    createFontChars();
}

void CCLabelBMFont::purgeCachedData()
{
    // Empties the cache shared by all labels. Each label keeps its own reference, so existing ones
    // still work, and the next load of a name parses its file again.
    FNTConfigRemoveCache();
}

// ---- Colour and opacity -------------------------------------------------------------------------------------

bool CCLabelBMFont::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

void CCLabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    m_bIsOpacityModifyRGB = isOpacityModifyRGB;
    if (!m_pChildren)
        return;
    // The setting is kept for letters created later and passed to existing children, including
    // hidden ones that may be shown again.
    for (CCObject *object : *m_pChildren) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(object))
            child->setOpacityModifyRGB(isOpacityModifyRGB);
    }
}

GLubyte CCLabelBMFont::getOpacity()
{
    return m_cRealOpacity;
}

GLubyte CCLabelBMFont::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

void CCLabelBMFont::setOpacity(GLubyte opacity)
{
    // With cascading off this is the whole effect: the label's values change, but the letters are
    // not told.
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (!m_bCascadeOpacityEnabled)
        return;
    GLubyte parentOpacity = 255;
    CCRGBAProtocol *parent = dynamic_cast<CCRGBAProtocol *>(m_pParent);
    // A parent counts only if it says that it cascades; otherwise 255 leaves the label's own
    // opacity unscaled.
    if (parent && parent->isCascadeOpacityEnabled())
        parentOpacity = parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void CCLabelBMFont::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // Computed from the real opacity, not the displayed one, so repeated calls do not darken the
    // label step by step. An opacity of 128 under a parent at 128 gives 64.25, stored as 64.
    m_cDisplayedOpacity = static_cast<GLubyte>(m_cRealOpacity * parentOpacity / 255.0);
    if (!m_pChildren)
        return;
    for (CCObject *object : *m_pChildren) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(object))
            child->updateDisplayedOpacity(m_cDisplayedOpacity);
    }
}

bool CCLabelBMFont::isCascadeOpacityEnabled()
{
    // Does not report the flag set by setCascadeOpacityEnabled, which setOpacity reads directly. A
    // letter asking its parent therefore gets false.
    return false;
}

void CCLabelBMFont::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    m_bCascadeOpacityEnabled = cascadeOpacityEnabled;
}

const ccColor3B &CCLabelBMFont::getColor()
{
    return m_tRealColor;
}

const ccColor3B &CCLabelBMFont::getDisplayedColor()
{
    return m_tDisplayedColor;
}

void CCLabelBMFont::setColor(const ccColor3B &color)
{
    // Works as setOpacity does: the displayed colour is set first and then recomputed with the
    // parent's colour if cascading is on.
    m_tDisplayedColor = m_tRealColor = color;
    if (!m_bCascadeColorEnabled)
        return;
    ccColor3B parentColor = ccWHITE;
    CCRGBAProtocol *parent = dynamic_cast<CCRGBAProtocol *>(m_pParent);
    if (parent && parent->isCascadeColorEnabled())
        parentColor = parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void CCLabelBMFont::updateDisplayedColor(const ccColor3B &parentColor)
{
    // Each channel is scaled on its own and rounded down: 200 under a parent channel of 100 gives
    // 78. A white parent leaves the colour unchanged.
    m_tDisplayedColor.r = static_cast<GLubyte>(m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = static_cast<GLubyte>(m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = static_cast<GLubyte>(m_tRealColor.b * parentColor.b / 255.0);
    if (!m_pChildren)
        return;
    for (CCObject *object : *m_pChildren) {
        if (CCRGBAProtocol *child = dynamic_cast<CCRGBAProtocol *>(object))
            child->updateDisplayedColor(m_tDisplayedColor);
    }
}

bool CCLabelBMFont::isCascadeColorEnabled()
{
    // Constant like isCascadeOpacityEnabled; the stored flag only decides whether setColor passes
    // the colour on to the letters.
    return false;
}

void CCLabelBMFont::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    m_bCascadeColorEnabled = cascadeColorEnabled;
}

} // namespace tern2d
