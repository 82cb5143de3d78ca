#include "label_nodes/CCLabelBMFont.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <uthash.h>

#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

struct tCCFontDefHashElement
{
    unsigned int key; // the character id
    ccBMFontDef fontDef;
    UT_hash_handle hh;
};

struct tCCKerningHashElement
{
    unsigned int key; // first << 16 | second
    int amount;
    UT_hash_handle hh;
};

namespace {

CCDictionary *s_pConfigurations = nullptr;

bool startsWith(const std::string &line, const char *prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// The value of `key`: from its first occurrence in the line to the next space or the end of the line.
bool valueOf(const std::string &line, const char *key, std::string *value)
{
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
    long long value = std::strtoll(text, &stop, 10);
    if (stop == text)
        return false;
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    *out = value;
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
        configuration->release();
        return nullptr;
    }
    configuration->setCharacterSet(characterSet);
    configuration->autorelease();
    return configuration;
}

void CCBMFontConfiguration::setCharacterSet(std::set<unsigned int> *characterSet)
{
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
    return parseConfigText(std::string(contents->getCString(), contents->length()), fullPath.c_str());
}

std::set<unsigned int> *CCBMFontConfiguration::parseConfigText(const std::string &text, const char *fntFile)
{
    std::set<unsigned int> *characterSet = new std::set<unsigned int>();
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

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
    long long numbers[4] = {0, 0, 0, 0};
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
    ccBMFontDef definition;
    long long id = 0;
    if (!readInteger(line, "id=", 0, UINT_MAX, &id))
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
    return element ? &element->fontDef : nullptr;
}

int CCBMFontConfiguration::kerningAmountForPair(unsigned short first, unsigned short second) const
{
    if (!m_pKerningDictionary)
        return 0;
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
    if (CCObject *cached = s_pConfigurations->objectForKey(fntFile))
        return static_cast<CCBMFontConfiguration *>(cached);
    CCBMFontConfiguration *configuration = CCBMFontConfiguration::create(fntFile);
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
    s_pConfigurations = nullptr;
}

} // namespace tern2d
