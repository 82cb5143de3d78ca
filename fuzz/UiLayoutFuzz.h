// The body shared by the UI layout fuzz targets: hostile bytes loaded through the layout entry as a game
// screen is must give a widget tree or null, never crash, and a tree must survive entering, one visit and
// being let go. The including target defines kFuzzName before including this header.
#pragma once

#include <cstdint>
#include <string>

#include "HeadlessFuzz.h"

#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCAutoreleasePool.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Writes the input to the scratch file and loads it with the given entry of the layout reader.
inline int loadLayout(const uint8_t *data, size_t size,
                      ui::Widget *(GUIReader::*entry)(const char *))
{
    fuzzsupport::makeContext(kFuzzName);
    const std::string path = fuzzsupport::writeScratch(kFuzzName, "layout", data, size);

    CCPoolManager::sharedPoolManager()->push();
    ui::Widget *root = (GUIReader::shareReader()->*entry)(path.c_str());
    if (root) {
        root->onEnter();
        root->visit();
        root->onExit();
        root->cleanup();
    }
    CCPoolManager::sharedPoolManager()->pop();
    ActionManager::shareManager()->releaseActions();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    return 0;
}

} // namespace
