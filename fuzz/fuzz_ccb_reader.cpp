// The editor-document reader over hostile bytes: it must answer a tree or null, never crash, and a tree it
// answers must survive having its timelines stepped.
#include <cstdint>

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCBFileLoader.h"
#include "CCDirector.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// The loaders that need no GL context (sprites upload textures and shaders).
CCNodeLoaderLibrary *library()
{
    static CCNodeLoaderLibrary *lib = [] {
        CCNodeLoaderLibrary *made = new CCNodeLoaderLibrary();
        made->registerCCNodeLoader("CCNode", CCNodeLoader::loader());
        made->registerCCNodeLoader("CCLayer", CCLayerLoader::loader());
        made->registerCCNodeLoader("CCBFile", CCBFileLoader::loader());
        return made;
    }();
    return lib;
}

// A script-controlled document may list its own root as a document outlet: the manager then holds the
// root that holds the manager. The harness lets go of those lists so each input frees what it made.
void dropDocumentNodes(CCBReader *reader)
{
    CCArray *managers = reader->getAnimationManagersForNodes();
    for (unsigned int i = 0; managers && i < managers->count(); ++i) {
        CCBAnimationManager *manager = static_cast<CCBAnimationManager *>(managers->objectAtIndex(i));
        manager->getDocumentOutletNodes()->removeAllObjects();
        manager->getDocumentCallbackNodes()->removeAllObjects();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CCPoolManager::sharedPoolManager()->push();
    CCBReader *reader = new CCBReader(library());
    CCData *bytes = new CCData(data, size);
    CCNode *root = reader->readNodeGraphFromData(bytes, nullptr, CCSize(320, 480));
    bytes->release();
    if (root) {
        // Step whatever the auto-play timelines started.
        root->onEnter();
        CCActionManager *actions = CCDirector::sharedDirector()->getActionManager();
        for (int i = 0; i < 8; ++i)
            actions->update(0.25f);
        root->onExit();
        root->cleanup();
    }
    dropDocumentNodes(reader);
    reader->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
