// A layer that draws a tiled background image into a viewport of its own size. The tiles are shared by
// every instance: the first layer that loads its image makes them, later layers of the same game reuse them
// whatever file they name. Main thread only.
#pragma once

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {
class CCSpriteBatchNode;
}

class BackgroudLayer : public tern2d::CCLayer
{
public:
    BackgroudLayer();

    // Autoreleased; width and height in pixels are the viewport size.
    static BackgroudLayer *create(const char *file, float width, float height);
    virtual bool init(const char *file, float width, float height);

    virtual void draw() override;
    virtual void visit() override;

    // The shared tile batch, null until an image loaded.
    static tern2d::CCSpriteBatchNode *sharedTiles();
    // Releases the shared tile batch; the game's end calls it while the GL context is still current. Its
    // buffers, texture and program are names in that context only: a later game in the same process would
    // draw them in its own context, where they name nothing or something else.
    static void purgeSharedTiles();

private:
    float m_width;
    float m_height;
};
