/*
 * Turns a string into textured quads, one per byte, by computing each byte's cell in a grid image.
 * The create functions lead through the initWithString overloads: the description file yields an
 * image path and a cell size, the path yields a texture, and the texture overload sets up the
 * atlas node. Each path ends in setString, which makes room in the atlas, stores the text and has
 * updateAtlasValues write the quads. Cell sizes are kept in points and turned into pixels only for
 * texture coordinates.
 */
#include "label_nodes/CCLabelAtlas.h"

#include <algorithm>
#include <cstring>

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

float contentScaleFactor()
{
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// The string stored under `key`, or null when the key is absent or holds something else.
const CCString *stringForKey(CCDictionary *dict, const char *key)
{
    // The cast covers both cases, since dynamic_cast of a null pointer is null.
    return dynamic_cast<CCString *>(dict->objectForKey(key));
}

} // namespace

CCLabelAtlas::CCLabelAtlas()
    : m_uMapStartChar(0)
{
}

CCLabelAtlas::~CCLabelAtlas()
{
}

CCLabelAtlas *CCLabelAtlas::create(const char *string, const char *charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap)
{
    CCLabelAtlas *label = new CCLabelAtlas();
    if (label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCLabelAtlas *CCLabelAtlas::create(const char *string, const char *fntFile)
{
    // A label whose description or image is missing would show nothing while looking created: the
    // failure reaches the caller instead.
    CCLabelAtlas *label = new CCLabelAtlas();
    if (label->initWithString(string, fntFile)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool CCLabelAtlas::initWithString(const char *string, const char *charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    if (!charMapFile) {
        CCLog("CCLabelAtlas::initWithString: no character map given");
        return false;
    }
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
    if (!texture) {
        CCLog("CCLabelAtlas::initWithString: cannot load the character map \"%s\"", charMapFile);
        return false;
    }
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char *string, CCTexture2D *texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    // The byte count is the atlas's starting capacity, so the setString below normally has no need
    // to grow it.
    const unsigned int length = string ? static_cast<unsigned int>(std::strlen(string)) : 0;
    if (!CCAtlasNode::initWithTexture(texture, itemWidth, itemHeight, length))
        return false;
    // Must be set before setString, which computes every cell relative to this character.
    m_uMapStartChar = startCharMap;
    setString(string);
    return true;
}

bool CCLabelAtlas::initWithString(const char *string, const char *fntFile)
{
    if (!fntFile) {
        CCLog("CCLabelAtlas::initWithString: no description file given");
        return false;
    }
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    const std::string::size_type slash = fullPath.rfind('/');
    // Keeps the final slash so that the image name can be appended directly: "fonts/digits.plist"
    // gives "fonts/". A path without a slash gives an empty directory.
    const std::string directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    CCDictionary *dict = CCDictionary::createWithContentsOfFile(fullPath.c_str());
    if (!dict) {
        CCLog("CCLabelAtlas::initWithString: cannot read the description \"%s\"", fntFile);
        return false;
    }

    // Any version is accepted.
    const CCString *textureFilename = stringForKey(dict, "textureFilename");
    const CCString *itemWidthText = stringForKey(dict, "itemWidth");
    const CCString *itemHeightText = stringForKey(dict, "itemHeight");
    const CCString *firstCharText = stringForKey(dict, "firstChar");
    if (!textureFilename || !itemWidthText || !itemHeightText || !firstCharText) {
        CCLog("CCLabelAtlas::initWithString: \"%s\" lacks textureFilename, itemWidth, itemHeight or firstChar",
              fntFile);
        return false;
    }
    const int widthInPixels = itemWidthText->intValue();
    const int heightInPixels = itemHeightText->intValue();
    if (widthInPixels <= 0 || heightInPixels <= 0) {
        CCLog("CCLabelAtlas::initWithString: \"%s\" gives the cell size %d x %d", fntFile, widthInPixels,
              heightInPixels);
        return false;
    }

    // The file gives pixels; the label works in points.
    const float scale = contentScaleFactor();
    // Written as a negated comparison so that NaN is refused along with zero and negative factors,
    // before the divisions below.
    if (!(scale > 0.0f)) {
        CCLog("CCLabelAtlas::initWithString: content scale factor %g gives no cell size", scale);
        return false;
    }
    // The cast drops fractions: 32 pixels at scale 2 give 16 points, and 15 pixels give 7.
    const unsigned int width = static_cast<unsigned int>(widthInPixels / scale);
    const unsigned int height = static_cast<unsigned int>(heightInPixels / scale);
    const std::string imagePath = directory + textureFilename->getCString();
    return initWithString(string, imagePath.c_str(), width, height, firstCharText->uintValue());
}

void CCLabelAtlas::setString(const char *label)
{
    const char *text = label ? label : "";
    const unsigned int length = static_cast<unsigned int>(std::strlen(text));
    // Growth has to come before updateAtlasValues, which writes no further than the capacity. A
    // failed resize is logged and the text is still stored.
    if (m_pTextureAtlas && length > m_pTextureAtlas->getTotalQuads()) {
        if (!m_pTextureAtlas->resizeCapacity(length))
            CCLog("CCLabelAtlas::setString: no room for %u characters", length);
    }
    m_sString = text;
    updateAtlasValues();
    // The size follows the whole text: 5 bytes in cells of 16 x 20 points give 80 x 20.
    setContentSize(CCSize(static_cast<float>(length * m_uItemWidth), static_cast<float>(m_uItemHeight)));
    m_uQuadsToDraw = length;
}

void CCLabelAtlas::updateAtlasValues()
{
    CCTexture2D *texture = getTexture();
    if (!texture)
        return;
    // Within what the atlas holds, should growing it have failed.
    const unsigned int length =
        std::min(static_cast<unsigned int>(m_sString.size()), m_pTextureAtlas->getCapacity());
    if (length == 0)
        return;

    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Image sizes are in pixels while cells are in points, so the cell is scaled up unless the
    // node is told to ignore the factor.
    const float scale = m_bIgnoreContentScaleFactor ? 1.0f : contentScaleFactor();
    const float itemWidthInPixels = m_uItemWidth * scale;
    const float itemHeightInPixels = m_uItemHeight * scale;

    const ccColor4B color = {m_tDisplayedColor.r, m_tDisplayedColor.g, m_tDisplayedColor.b, m_cDisplayedOpacity};
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(m_sString.data());
    // Fetched anew on each call, because growing the atlas may move its quad buffer.
    ccV3F_C4B_T2F_Quad *quads = m_pTextureAtlas->getQuads();

    for (unsigned int i = 0; i < length; ++i) {
        ccV3F_C4B_T2F_Quad &quad = quads[i];
        // A texture narrower than one cell has no column for any character: such cells stay empty.
        if (m_uItemsPerRow == 0) {
            if (i == 0)
                CCLog("CCLabelAtlas::updateAtlasValues: the texture is narrower than one cell; nothing shows");
            quad = ccV3F_C4B_T2F_Quad();
            continue;
        }
        // With first character 32 and 16 cells per row, byte 65 gives 33, which is column 1, row
        // 2. Byte 10 gives -22, which becomes 234 in 8 bits: column 10, row 14.
        const unsigned int a = static_cast<unsigned char>(bytes[i] - m_uMapStartChar);
        const unsigned int column = a % m_uItemsPerRow;
        const unsigned int row = a / m_uItemsPerRow;

        // For column 1 with cells 32 pixels wide in a 512 pixel texture, left is 0.0625 and right
        // is 0.125.
        const float left = itemWidthInPixels * column / textureWide;
        const float top = itemHeightInPixels * row / textureHigh;
        const float right = left + itemWidthInPixels / textureWide;
        const float bottom = top + itemHeightInPixels / textureHigh;

        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};

        // Vertices are in points with y growing upwards, while the texture's v grows downwards, so
        // the top corners pair the full height with the smaller v.
        const unsigned int x0 = i * m_uItemWidth;
        const float x1 = static_cast<float>(x0 + m_uItemWidth);
        const float height = static_cast<float>(m_uItemHeight);
        quad.bl.vertices = {static_cast<float>(x0), 0.0f, 0.0f};
        quad.br.vertices = {x1, 0.0f, 0.0f};
        quad.tl.vertices = {static_cast<float>(x0), height, 0.0f};
        quad.tr.vertices = {x1, height, 0.0f};

        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    }

    // The quads were written straight into the buffer, so the atlas's own count has to be raised
    // by hand. It is never lowered here: a shorter text only reduces m_uQuadsToDraw.
    if (length > m_pTextureAtlas->getTotalQuads())
        m_pTextureAtlas->increaseTotalQuadsWith(length - m_pTextureAtlas->getTotalQuads());
}

} // namespace tern2d
