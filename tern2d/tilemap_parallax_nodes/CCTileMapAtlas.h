// A grid map laid out by a 24-bit TGA image: each pixel is one cell and its red value picks the tile drawn
// there from the tile image (0: empty). All tiles are quads of one atlas drawn in one call; the map image
// stays loaded so that cells can be read and changed at run time. Main thread only.
#pragma once

#include "base_nodes/CCAtlasNode.h"
#include "cocoa/CCGeometry.h"

namespace tern2d {

class CCDictionary;
struct sImageTGA;

class CCTileMapAtlas : public CCAtlasNode
{
public:
    CCTileMapAtlas();
    // Destroys the map image when still held and releases the position dictionary.
    virtual ~CCTileMapAtlas();

    // Autoreleased, or null when initialisation fails.
    static CCTileMapAtlas *create(const char *tileFile, const char *mapFile, int tileWidth, int tileHeight);
    // False (logged) when the map image cannot be read or is not 24 bits per pixel, or when the tile image
    // cannot be loaded or is narrower than one tile.
    bool initWithTileFile(const char *tileFile, const char *mapFile, int tileWidth, int tileHeight);

    // The cell at (x, y), x from the left and y from the bottom; black (logged) outside the map or after
    // releaseMap.
    ccColor3B tileAt(const CCPoint &position);
    // Changes a non-empty cell and its quad; an empty cell, a cell outside the map or a released map is left
    // alone. A red value of 0 draws tile 0 (the quad stays) and the cell can no longer be changed.
    void setTile(const ccColor3B &tile, const CCPoint &position);
    // Frees the map image and the position dictionary; drawing goes on, cells can no longer be read.
    void releaseMap();

    // Rewrites every quad from the map image, in column order (column 0 bottom up, then column 1, ...).
    virtual void updateAtlasValues() override;

    virtual sImageTGA *getTGAInfo() { return m_pTGAInfo; }
    // Takes the image over; a different one held before is destroyed.
    virtual void setTGAInfo(sImageTGA *info);

    int getItemsToRender() const { return m_nItemsToRender; }
    // The quad index of a non-empty cell, or -1.
    int atlasIndexAt(int x, int y);

protected:
    void loadTGAfile(const char *file);
    void calculateItemsToRender();
    void updateAtlasValueAt(const CCPoint &pos, const ccColor3B &value, unsigned int index);
    // Whether (x, y) is a cell of the loaded map; `operation` names the caller in the log.
    bool holdsCell(const CCPoint &position, const char *operation);

    sImageTGA *m_pTGAInfo;             // owned
    CCDictionary *m_pPosToAtlasIndex;  // retained; "x,y" -> CCInteger quad index
    int m_nItemsToRender;

private:
    CCTileMapAtlas(const CCTileMapAtlas &) = delete;
    CCTileMapAtlas &operator=(const CCTileMapAtlas &) = delete;
};

} // namespace tern2d
