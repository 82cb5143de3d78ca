// The game manager's platform operations: thin forwarders to the platform bridge, main thread only.
// Their outcomes come back as queued Lua calls or native events, never as results.
#include "GameManager.h"

#include "platform/CorvelPlatform.h"

void GameManager::selectArea(int areaId)
{
    CorvelPlatform::onAreaSelected(areaId);
}

void GameManager::checkRoleName(const char *name)
{
    CorvelPlatform::checkRoleName(name);
}

void GameManager::onPay(const char *productId)
{
    CorvelPlatform::onPay(productId);
}

void GameManager::onBuyToys(const char *text)
{
    CorvelPlatform::onBuyToys(text);
}

void GameManager::onPromoteCode(int code)
{
    CorvelPlatform::onPromoteCode(code);
}

void GameManager::onOpenMemberCenter()
{
    CorvelPlatform::onOpenMemberCenter();
}

void GameManager::showAnnounce(int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId,
                               int type)
{
    CorvelPlatform::showAnnounce(x, y, width, height, showVBar, showHBar, areaId, type);
}

void GameManager::closeWebView()
{
    CorvelPlatform::closeWebView();
}

void GameManager::onExit()
{
    CorvelPlatform::onExit();
}

std::string GameManager::getGameSource()
{
    return CorvelPlatform::getGameSource();
}

std::string GameManager::getResPath()
{
    return CorvelPlatform::getResPath();
}

std::string GameManager::getMacAddress()
{
    return CorvelPlatform::getMacAddress();
}
