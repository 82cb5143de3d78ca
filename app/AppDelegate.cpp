#include "AppDelegate.h"

#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "GameManager.h"
#include "LuaVM.h"
#include "LuaProxy/tolua/luaopen_LuaProxy.h"
#include "SimpleAudioEngine.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CorvelPlatform.h"
#include "platform/linux/CCEGLView.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"

#include <string>
#include <vector>

using namespace tern2d;

AppDelegate::~AppDelegate()
{
    TernAudio::SimpleAudioEngine::end();
    extension::CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
    CorvelPlatform::Destroy();
}

bool AppDelegate::applicationDidFinishLaunching()
{
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!view) {
        // Without a surface there is nothing to draw into: the frame driver must not start.
        CCLog("AppDelegate: no GL surface to draw into");
        return false;
    }
    CorvelPlatform::Init();

    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0 / 30);
    // A director purged by an earlier run in this process starts stopped; a launch always draws.
    director->startAnimation();

    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, kResolutionKeepWidth);

    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::string resPath = CorvelPlatform::getResPath();
    CCLuaLogDebug(resPath.c_str());
    files->addSearchPath(resPath.c_str());

    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    engine->addSearchPath(resPath.c_str());
    lua_State* L = engine->getLuaStack()->getLuaState();
    luaopen_LuaProxy(L);
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);

    const std::string marker = files->fullPathForFilename(kDescrambleMarker);
    director->setNeedEncrypt(!marker.empty() && files->isFileExist(marker));

    GameManager& game = GameManager::GetSingleton();
    game.setLuaState(L);
    game.initlize();

    // Downloaded patches in the documents directory override the bundle.
    resPath = CorvelPlatform::getResPath();
    CCLuaLogDebug(resPath.c_str());
    if (!resPath.empty()) {
        std::vector<std::string> paths{resPath};
        const std::vector<std::string>& current = files->getSearchPaths();
        paths.insert(paths.end(), current.begin(), current.end());
        files->setSearchPaths(paths);
    }

    // Every binding is in place and no game script has run: what is global now is the runtime's, and a
    // server message may call none of it.
    Singleton<ScriptVM>::GetSingleton().snapshotRuntimeGlobals();
    // A failing entry script is logged by the engine; the game manager still runs every frame.
    engine->executeString(kEntryChunk);
    director->getScheduler()->scheduleSelector(schedule_selector(GameManager::update), &game, 0, false);

    CorvelPlatform::InstallCrashHandler();
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    CCDirector::sharedDirector()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    CCDirector::sharedDirector()->startAnimation();
}
