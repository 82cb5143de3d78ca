#include "Download/DownLoadManager.h"

#include "common/utils/CVLog.h"

namespace {

void notBuilt(const char *operation)
{
    CVLog("warning: DownLoadManager::%s (the resource update) is not built yet; nothing happens", operation);
}

} // namespace

void DownLoadManager::FillUpdateInfo(const Json::Value &)
{
    notBuilt("FillUpdateInfo");
}

void DownLoadManager::checkUpdate(Completion)
{
    notBuilt("checkUpdate");
}

void DownLoadManager::checkGameUpdate(Completion)
{
    notBuilt("checkGameUpdate");
}

void DownLoadManager::updateAPP()
{
    notBuilt("updateAPP");
}

void DownLoadManager::StartUnZip()
{
    notBuilt("StartUnZip");
}

bool DownLoadManager::UpdteFinish()
{
    notBuilt("UpdteFinish");
    return false;
}

std::string DownLoadManager::Getromdomstr()
{
    notBuilt("Getromdomstr");
    return std::string();
}

bool DownLoadManager::downloadsDone() const
{
    notBuilt("downloadsDone");
    return false;
}
