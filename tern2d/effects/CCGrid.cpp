/*
 * Captures a node's drawing into a texture and draws that texture back over a mesh whose points
 * can be moved. initWithSize checks the cell counts, attaches the texture to a grabber and builds
 * the mesh. beforeDraw then redirects drawing into the texture, and afterDraw returns to the
 * previous framebuffer and projection and calls blit. CCGrid3D shares corners between neighbouring
 * cells, so the surface bends in one piece; CCTiledGrid3D gives each tile its own four corners, so
 * tiles can part. Both keep a copy of the original positions, which reuse replaces with the
 * current ones.
 */
#include "effects/CCGrid.h"

#include <cmath>
#include <cstring>
#include <new>

#include "CCCamera.h"
#include "base_nodes/CCNode.h"
#include "effects/CCGrabber.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/ccUtils.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

namespace {

// 16-bit indices address at most this many vertices.
const unsigned long kMaxIndexedVertices = 65536;

// True for whole numbers from 1 to 65536; 2.5 fails, and so does NaN, since its comparisons are
// false. The limit also keeps the later casts to unsigned int in range.
bool isWholeCount(float value)
{
    return value >= 1.0f && value <= 65536.0f && std::floor(value) == value;
}

// Both meshes draw from client memory with 16-bit indices through the position-and-texture program.
void drawMesh(CCGLProgram *program, bool enableFirst, const std::vector<GLfloat> &vertices,
              const std::vector<GLfloat> &texCoordinates, const std::vector<GLushort> &indices)
{
    if (!program || indices.empty()) {
        return;
    }
    if (enableFirst) {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    }
    program->use();
    program->setUniformsForBuiltins();
    if (!enableFirst) {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    }
    // Buffers left bound by other drawing would turn the pointers into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices.data());
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    ++g_uNumberOfDraws;
}

} // namespace

// --- CCGridBase ------------------------------------------------------------------------------------------

CCGridBase::CCGridBase()
    : m_bActive(false)
    , m_nReuseGrid(0)
    , m_sGridSize(CCSizeZero)
    , m_pTexture(nullptr)
    , m_obStep(CCPointZero)
    , m_pGrabber(nullptr)
    , m_bIsTextureFlipped(false)
    , m_pShaderProgram(nullptr)
    , m_directorProjection(kCCDirectorProjectionDefault)
{
}

CCGridBase::~CCGridBase()
{
    CC_SAFE_RELEASE(m_pTexture);
    CC_SAFE_RELEASE(m_pGrabber);
}

bool CCGridBase::initWithSize(const CCSize &gridSize)
{
    const CCSize size = CCDirector::sharedDirector()->getWinSizeInPixels();
    if (!(size.width >= 1.0f && size.height >= 1.0f)) {
        CCLog("CCGridBase::initWithSize: the window has no size to capture");
        return false;
    }
    // The texture sides are rounded up to powers of two while the window size is kept as the
    // content size: a 960 x 640 window gets a 1024 x 1024 texture.
    const unsigned int pw = ccNextPOT(static_cast<unsigned int>(size.width));
    const unsigned int ph = ccNextPOT(static_cast<unsigned int>(size.height));

    unsigned char *zeros = new (std::nothrow) unsigned char[static_cast<size_t>(pw) * ph * 4]();
    if (!zeros) {
        return false;
    }
    CCTexture2D *texture = new CCTexture2D();
    const bool made = texture->initWithData(zeros, kCCTexture2DPixelFormat_RGBA8888, pw, ph, size);
    delete[] zeros;
    const bool ok = made && initWithSize(gridSize, texture, false);
    // A grid that accepted the texture has retained it, so this drops only the creation reference;
    // after a failure it lets the texture go.
    texture->release();
    return ok;
}

bool CCGridBase::initWithSize(const CCSize &gridSize, CCTexture2D *texture, bool flipped)
{
    if (!texture) {
        CCLog("CCGridBase::initWithSize: no texture");
        return false;
    }
    // The step divides by both counts and the mesh is indexed with 16 bits.
    if (!isWholeCount(gridSize.width) || !isWholeCount(gridSize.height) ||
        !fitsIndices(static_cast<unsigned int>(gridSize.width), static_cast<unsigned int>(gridSize.height))) {
        CCLog("CCGridBase::initWithSize: a grid of %g x %g cells is refused", gridSize.width, gridSize.height);
        return false;
    }

    // The trial attachment comes before any member is changed, so a texture that cannot be drawn
    // into leaves the grid as it was.
    CCGrabber *grabber = new CCGrabber();
    if (!grabber->grab(texture)) {
        grabber->release();
        return false;
    }

    m_bActive = false;
    m_nReuseGrid = 0;
    m_sGridSize = gridSize;
    // Retained before the old one is released, in case both are the same texture.
    texture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    m_bIsTextureFlipped = flipped;
    const CCSize content = texture->getContentSize();
    // Size of one cell: content of 480 x 320 in a 15 x 10 grid gives 32 x 32.
    m_obStep = CCPoint(content.width / gridSize.width, content.height / gridSize.height);
    CC_SAFE_RELEASE(m_pGrabber);
    m_pGrabber = grabber;
    m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    calculateVertexPoints();
    return true;
}

void CCGridBase::setActive(bool active)
{
    m_bActive = active;
    if (!active) {
        CCDirector *director = CCDirector::sharedDirector();
        director->setProjection(director->getProjection());
    }
}

void CCGridBase::set2DProjection()
{
    // The projection maps one unit to one pixel, with the origin at the lower left. The model-view
    // matrix is reset too and left as the current mode, so the caller's matrix on top of that
    // stack is replaced.
    const CCSize size = CCDirector::sharedDirector()->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));

    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, size.width, 0, size.height, -1, 1);
    kmGLMultMatrix(&ortho);

    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    ccSetProjectionMatrixDirty();
}

// Needs a successful initWithSize, which creates the grabber, and must be followed by afterDraw,
// which puts the framebuffer and projection back.
void CCGridBase::beforeDraw()
{
    m_directorProjection = CCDirector::sharedDirector()->getProjection();
    set2DProjection();
    m_pGrabber->beforeRender(m_pTexture);
}

void CCGridBase::afterDraw(CCNode *target)
{
    // The framebuffer goes back first: the mesh must be drawn to the previous target, and GL does
    // not define sampling a texture while drawing into it.
    m_pGrabber->afterRender(m_pTexture);
    CCDirector::sharedDirector()->setProjection(m_directorProjection);

    if (target && target->getCamera()->isDirty()) {
        // The camera is applied about the anchor point: move there, apply the camera, move back. A
        // null target skips this step and the mesh is still drawn.
        const CCPoint offset = target->getAnchorPointInPoints();
        kmGLTranslatef(offset.x, offset.y, 0);
        target->getCamera()->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0);
    }

    ccGLBindTexture2D(m_pTexture->getName());
    blit();
}

// --- CCGrid3D --------------------------------------------------------------------------------------------

CCGrid3D *CCGrid3D::create(const CCSize &gridSize)
{
    CCGrid3D *grid = new CCGrid3D();
    if (grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

bool CCGrid3D::fitsIndices(unsigned int columns, unsigned int rows) const
{
    // A mesh of W x H cells has (W + 1) x (H + 1) points: 255 x 255 cells need exactly 65536 and
    // fit, 256 x 255 need 65792 and do not.
    return (static_cast<unsigned long>(columns) + 1) * (static_cast<unsigned long>(rows) + 1) <= kMaxIndexedVertices;
}

void CCGrid3D::calculateVertexPoints()
{
    if (!m_pTexture) {
        return;
    }
    const unsigned int W = columns(), H = rows();
    const float pw = static_cast<float>(m_pTexture->getPixelsWide());
    const float ph = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const size_t points = static_cast<size_t>(W + 1) * (H + 1);

    m_vertices.assign(points * 3, 0.0f);
    m_texCoordinates.assign(points * 2, 0.0f);
    m_indices.assign(static_cast<size_t>(W) * H * 6, 0);

    for (unsigned int x = 0; x < W; ++x) {
        for (unsigned int y = 0; y < H; ++y) {
            const float x1 = x * m_obStep.x, x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y, y2 = y1 + m_obStep.y;
            // Points are numbered column by column, H + 1 to a column. In a 2 x 3 grid the cell x
            // = 1, y = 2 has a = 6, b = 10, c = 11 and d = 7. Its triangles 6, 10, 7 and 10, 11, 7
            // share the diagonal from b to d.
            const GLushort a = static_cast<GLushort>(x * (H + 1) + y);
            const GLushort b = static_cast<GLushort>((x + 1) * (H + 1) + y);
            const GLushort c = static_cast<GLushort>((x + 1) * (H + 1) + y + 1);
            const GLushort d = static_cast<GLushort>(x * (H + 1) + y + 1);

            const GLushort cell[6] = {a, b, d, b, c, d};
            std::memcpy(&m_indices[(static_cast<size_t>(y) * W + x) * 6], cell, sizeof cell);

            const GLushort corners[4] = {a, b, c, d};
            const ccVertex3F positions[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int i = 0; i < 4; ++i) {
                GLfloat *v = &m_vertices[corners[i] * 3];
                v[0] = positions[i].x;
                v[1] = positions[i].y;
                v[2] = positions[i].z;
                GLfloat *t = &m_texCoordinates[corners[i] * 2];
                // Divided by the full texture size, not the content size: x = 960 in a texture
                // 1024 wide gives 0.9375, which leaves out the unused margin.
                t[0] = positions[i].x / pw;
                t[1] = (m_bIsTextureFlipped ? imageH - positions[i].y : positions[i].y) / ph;
            }
        }
    }
    // setVertex changes m_vertices alone, so effects can keep computing from the undistorted
    // positions.
    m_originalVertices = m_vertices;
}

// Index of a point's first float in the vertex arrays, or -1 when outside. Coordinates may equal
// the cell counts, as there is one more point than cells each way; fractions are cut off. With 3
// rows, (1, 2) gives (1 x 4 + 2) x 3 = 18.
long CCGrid3D::pointOffset(const CCPoint &position, const char *caller) const
{
    // Compared as floats first: a huge or negative position must not wrap around into the grid.
    if (!(position.x >= 0 && position.y >= 0 && position.x < columns() + 1.0f && position.y < rows() + 1.0f)) {
        CCLog("CCGrid3D::%s: (%g, %g) is outside the %u x %u grid", caller, position.x, position.y, columns(), rows());
        return -1;
    }
    const long x = static_cast<long>(position.x), y = static_cast<long>(position.y);
    return (x * (static_cast<long>(rows()) + 1) + y) * 3;
}

ccVertex3F CCGrid3D::vertex(const CCPoint &position)
{
    const long i = pointOffset(position, "vertex");
    // A refused position reads as (0, 0, 0), which a caller cannot tell from a real point at the
    // origin.
    return i < 0 ? vertex3(0, 0, 0) : vertex3(m_vertices[i], m_vertices[i + 1], m_vertices[i + 2]);
}

ccVertex3F CCGrid3D::originalVertex(const CCPoint &position)
{
    const long i = pointOffset(position, "originalVertex");
    return i < 0 ? vertex3(0, 0, 0)
                 : vertex3(m_originalVertices[i], m_originalVertices[i + 1], m_originalVertices[i + 2]);
}

void CCGrid3D::setVertex(const CCPoint &position, const ccVertex3F &vertex)
{
    const long i = pointOffset(position, "setVertex");
    if (i >= 0) {
        m_vertices[i] = vertex.x;
        m_vertices[i + 1] = vertex.y;
        m_vertices[i + 2] = vertex.z;
    }
}

void CCGrid3D::blit()
{
    drawMesh(m_pShaderProgram, true, m_vertices, m_texCoordinates, m_indices);
}

void CCGrid3D::reuse()
{
    // Each pending reuse makes the current shape the original one once, so later changes build on
    // it; at zero the originals stay.
    if (m_nReuseGrid > 0) {
        m_originalVertices = m_vertices;
        --m_nReuseGrid;
    }
}

// --- CCTiledGrid3D ---------------------------------------------------------------------------------------

CCTiledGrid3D *CCTiledGrid3D::create(const CCSize &gridSize)
{
    CCTiledGrid3D *grid = new CCTiledGrid3D();
    if (grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

bool CCTiledGrid3D::fitsIndices(unsigned int columns, unsigned int rows) const
{
    // Four vertices a tile: 128 x 128 tiles need exactly 65536 and fit, 129 x 128 do not.
    return static_cast<unsigned long>(columns) * rows * 4 <= kMaxIndexedVertices;
}

void CCTiledGrid3D::calculateVertexPoints()
{
    if (!m_pTexture) {
        return;
    }
    const unsigned int W = columns(), H = rows();
    const float pw = static_cast<float>(m_pTexture->getPixelsWide());
    const float ph = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const size_t tiles = static_cast<size_t>(W) * H;

    m_vertices.assign(tiles * 12, 0.0f);
    m_texCoordinates.assign(tiles * 8, 0.0f);
    m_indices.assign(tiles * 6, 0);

    // n counts tiles column by column, the order tileOffset relies on, with 12 position floats and
    // 8 texture floats for each.
    size_t n = 0;
    for (unsigned int x = 0; x < W; ++x) {
        for (unsigned int y = 0; y < H; ++y, ++n) {
            const float x1 = x * m_obStep.x, x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y, y2 = y1 + m_obStep.y;
            // Lower left, lower right, upper left, upper right. tile and setTile copy a ccQuad3 to
            // and from these 12 floats, so its members must keep the same order.
            const GLfloat corners[12] = {x1, y1, 0, x2, y1, 0, x1, y2, 0, x2, y2, 0};
            std::memcpy(&m_vertices[n * 12], corners, sizeof corners);

            const float ty1 = m_bIsTextureFlipped ? imageH - y1 : y1;
            const float ty2 = m_bIsTextureFlipped ? imageH - y2 : y2;
            const GLfloat coords[8] = {x1 / pw, ty1 / ph, x2 / pw, ty1 / ph, x1 / pw, ty2 / ph, x2 / pw, ty2 / ph};
            std::memcpy(&m_texCoordinates[n * 8], coords, sizeof coords);
        }
    }
    for (size_t i = 0; i < tiles; ++i) {
        const GLushort base = static_cast<GLushort>(i * 4);
        // Tile 2 starts at vertex 8 and gives the triangles 8, 9, 10 and 9, 10, 11, which share
        // the diagonal from 9 to 10.
        const GLushort tile[6] = {base, static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 1), static_cast<GLushort>(base + 2),
                                  static_cast<GLushort>(base + 3)};
        std::memcpy(&m_indices[i * 6], tile, sizeof tile);
    }
    m_originalVertices = m_vertices;
}

// Unlike points, tiles end at the last cell, so x equal to the column count is refused. With 10
// rows, tile (2, 3) starts at (2 x 10 + 3) x 12 = 276.
long CCTiledGrid3D::tileOffset(const CCPoint &position, const char *caller) const
{
    if (!(position.x >= 0 && position.y >= 0 && position.x < static_cast<float>(columns()) &&
          position.y < static_cast<float>(rows()))) {
        CCLog("CCTiledGrid3D::%s: (%g, %g) is outside the %u x %u grid", caller, position.x, position.y, columns(),
              rows());
        return -1;
    }
    const long x = static_cast<long>(position.x), y = static_cast<long>(position.y);
    return (x * static_cast<long>(rows()) + y) * 12;
}

ccQuad3 CCTiledGrid3D::tile(const CCPoint &position)
{
    ccQuad3 quad = {};
    const long i = tileOffset(position, "tile");
    if (i >= 0) {
        std::memcpy(&quad, &m_vertices[i], sizeof quad);
    }
    return quad;
}

ccQuad3 CCTiledGrid3D::originalTile(const CCPoint &position)
{
    ccQuad3 quad = {};
    const long i = tileOffset(position, "originalTile");
    if (i >= 0) {
        std::memcpy(&quad, &m_originalVertices[i], sizeof quad);
    }
    return quad;
}

void CCTiledGrid3D::setTile(const CCPoint &position, const ccQuad3 &coords)
{
    // No corner is shared, so moving one tile leaves its neighbours in place; a refused position
    // changes nothing.
    const long i = tileOffset(position, "setTile");
    if (i >= 0) {
        std::memcpy(&m_vertices[i], &coords, sizeof coords);
    }
}

void CCTiledGrid3D::blit()
{
    drawMesh(m_pShaderProgram, false, m_vertices, m_texCoordinates, m_indices);
}

void CCTiledGrid3D::reuse()
{
    if (m_nReuseGrid > 0) {
        m_originalVertices = m_vertices;
        --m_nReuseGrid;
    }
}

} // namespace tern2d
