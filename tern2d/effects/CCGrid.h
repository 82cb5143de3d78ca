// Grids: a node's subtree captured into a window-sized texture and drawn back through a mesh whose
// vertices the grid effects move. CCGrid3D is one continuous mesh, CCTiledGrid3D a mesh of loose tiles.
// Main (GL) thread only, with the GL context current.
#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "CCDirector.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCGLProgram;
class CCGrabber;
class CCNode;
class CCTexture2D;

// The four corners of a tile: bottom-left, bottom-right, top-left, top-right.
typedef struct _ccQuad3
{
    ccVertex3F bl;
    ccVertex3F br;
    ccVertex3F tl;
    ccVertex3F tr;
} ccQuad3;

class CCGridBase : public CCObject
{
public:
    CCGridBase();
    // Releases the texture and the grabber.
    virtual ~CCGridBase();

    // Captures into a new zero-filled RGBA8888 texture, power-of-two in both sizes, whose content is the
    // director's window in pixels. False when the window has no size or the texture cannot be made.
    bool initWithSize(const CCSize &gridSize);
    // Columns and rows must be whole numbers of at least 1, and the mesh must fit 16-bit indices;
    // anything else, or a texture that cannot be drawn into, fails (logged). Starts inactive.
    bool initWithSize(const CCSize &gridSize, CCTexture2D *texture, bool flipped);

    // Draws the mesh with the grid texture bound.
    virtual void blit() {}
    // Takes the current vertices as the new originals while the reuse count is above 0, counting down.
    virtual void reuse() {}
    // Builds the mesh afresh from the grid size, the step and the texture.
    virtual void calculateVertexPoints() {}

    bool isActive() const { return m_bActive; }
    // Turning a grid off puts the director's projection (and viewport) back at once.
    void setActive(bool active);
    int getReuseGrid() const { return m_nReuseGrid; }
    void setReuseGrid(int reuseGrid) { m_nReuseGrid = reuseGrid; }
    const CCSize &getGridSize() const { return m_sGridSize; }
    // The size of one cell in points.
    const CCPoint &getStep() const { return m_obStep; }
    void setStep(const CCPoint &step) { m_obStep = step; }
    bool isTextureFlipped() const { return m_bIsTextureFlipped; }
    CCTexture2D *getTexture() const { return m_pTexture; }

    // Viewport and orthographic projection of the window in pixels, identity model-view.
    void set2DProjection();
    // Starts capturing the node's drawing into the texture.
    void beforeDraw();
    // Ends capturing, puts the director's projection back and draws the mesh.
    void afterDraw(CCNode *target);

protected:
    // Whether a mesh of this grid size fits the class's 16-bit indices.
    virtual bool fitsIndices(unsigned int, unsigned int) const { return true; }
    unsigned int columns() const { return static_cast<unsigned int>(m_sGridSize.width); }
    unsigned int rows() const { return static_cast<unsigned int>(m_sGridSize.height); }

    bool m_bActive;
    int m_nReuseGrid;
    CCSize m_sGridSize;
    CCTexture2D *m_pTexture; // retained
    CCPoint m_obStep;
    CCGrabber *m_pGrabber; // owned
    bool m_bIsTextureFlipped;
    CCGLProgram *m_pShaderProgram; // the shader cache's, not retained
    ccDirectorProjection m_directorProjection;

private:
    CCGridBase(const CCGridBase &) = delete;
    CCGridBase &operator=(const CCGridBase &) = delete;
};

// One mesh of (columns + 1) x (rows + 1) points; the point at (x, y) is number x * (rows + 1) + y.
class CCGrid3D : public CCGridBase
{
public:
    // An autoreleased grid over the window, or null.
    static CCGrid3D *create(const CCSize &gridSize);

    // The point at (x, y), with 0 <= x <= columns and 0 <= y <= rows; a position outside is refused
    // (logged): the getters then give (0, 0, 0) and the setter changes nothing.
    ccVertex3F vertex(const CCPoint &position);
    ccVertex3F originalVertex(const CCPoint &position);
    void setVertex(const CCPoint &position, const ccVertex3F &vertex);

    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

protected:
    virtual bool fitsIndices(unsigned int columns, unsigned int rows) const;
    // The float offset of a point, or -1 outside the grid.
    long pointOffset(const CCPoint &position, const char *caller) const;

    std::vector<GLfloat> m_texCoordinates; // 2 a point
    std::vector<GLfloat> m_vertices;       // 3 a point
    std::vector<GLfloat> m_originalVertices;
    std::vector<GLushort> m_indices; // 6 a cell
};

// Loose tiles of four corners each; the tile at (x, y) is number x * rows + y.
class CCTiledGrid3D : public CCGridBase
{
public:
    static CCTiledGrid3D *create(const CCSize &gridSize);

    // The tile at (x, y), with 0 <= x < columns and 0 <= y < rows; a position outside is refused
    // (logged): the getters then give an all-zero quad and the setter changes nothing.
    ccQuad3 tile(const CCPoint &position);
    ccQuad3 originalTile(const CCPoint &position);
    void setTile(const CCPoint &position, const ccQuad3 &coords);

    virtual void blit();
    virtual void reuse();
    virtual void calculateVertexPoints();

protected:
    virtual bool fitsIndices(unsigned int columns, unsigned int rows) const;
    long tileOffset(const CCPoint &position, const char *caller) const;

    std::vector<GLfloat> m_texCoordinates; // 8 a tile
    std::vector<GLfloat> m_vertices;       // 12 a tile
    std::vector<GLfloat> m_originalVertices;
    std::vector<GLushort> m_indices; // 6 a tile
};

} // namespace tern2d
