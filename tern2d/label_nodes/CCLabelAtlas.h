// A single line of text drawn from a character-map image: equal cells, one per character code, in code
// order from a first character, one quad per byte of the text. Main thread only.
#pragma once

#include <string>

#include "base_nodes/CCAtlasNode.h"
#include "include/CCProtocols.h"

namespace tern2d {

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol
{
public:
    CCLabelAtlas();
    virtual ~CCLabelAtlas();

    // Autoreleased, or null when the character-map image cannot be loaded or the cell size is 0.
    static CCLabelAtlas *create(const char *string, const char *charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    // From a description file (a property list with "textureFilename", "itemWidth", "itemHeight" in
    // pixels and "firstChar"); null when the file, one of its keys or its image is missing.
    static CCLabelAtlas *create(const char *string, const char *fntFile);

    bool initWithString(const char *string, const char *charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);
    // Cells of `itemWidth` x `itemHeight` points; cell 0 shows the character `startCharMap`.
    bool initWithString(const char *string, CCTexture2D *texture, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    // The image is named relative to the description file's directory.
    bool initWithString(const char *string, const char *fntFile);

    // Grows the atlas when the text needs more quads, rewrites them, and sizes the node to
    // (bytes x item width, item height). Null counts as empty text.
    virtual void setString(const char *label) override;
    virtual const char *getString() override { return m_sString.c_str(); }

    // One quad per byte: a byte below the first character wraps round to the cells above 255 - that
    // difference, as the code is taken in 8 bits.
    virtual void updateAtlasValues() override;

    unsigned int getMapStartChar() const { return m_uMapStartChar; }

protected:
    std::string m_sString;
    unsigned int m_uMapStartChar;
};

} // namespace tern2d
