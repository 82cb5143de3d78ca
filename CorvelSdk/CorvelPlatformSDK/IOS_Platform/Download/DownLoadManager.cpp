#include "Download/DownLoadManager.h"

#include "Download/Corvel_Thread.h"
#include "Download/DownLoadNode.h"
#include "Download/PatchInstaller.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/CVLog.h"
#include "common/utils/Path_Help.h"
#include "common/utils/Utf8.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/Platform_Manager.h"
#include "operation/StatisticsDelegate.h"

#include "dispatch/WorkerThread.h"
#include "ui/UrlOpener.h"

#include "text/JsonText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

const char *const DownLoadManager::kDownloadFolder = ".patch-archives";

namespace {

// How long the worker waits between looks at the current download.
constexpr std::chrono::milliseconds kWorkerPollInterval(5);

void event(const char *id)
{
    StatisticsDelegate::GetNowDelegate()->onEventActionID(id);
}

bool readBool(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    if (value.isBool())
        return value.asBool();
    return value.isNumeric() && value.asDouble() != 0;
}

std::string readString(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    return value.isString() ? value.asString() : std::string();
}

// The longest patch file name taken: far beyond any real one.
constexpr size_t kMaxArchiveNameLength = 128;

// Removes a downloaded archive: nothing reads it again once its unpack has been tried.
void removeArchive(const std::string &name)
{
    const std::string path = DownLoadManager::archivePath(name);
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        CVLog("warning: patch archive \"%s\" cannot be removed: %s", name.c_str(), std::strerror(errno));
}

HUpdateInfo readUpdateInfo(const Json::Value &object)
{
    return HUpdateInfo{readString(object, "updatePackageUrl"), readString(object, "updateFileName")};
}

// The manifest is a JSON text in the reply; an object in its place is taken as it is. A text that does
// not read (malformed, nested too deep, too long) is no manifest: the game starts without an update.
bool parseManifest(const Json::Value &reply, Json::Value &manifest, std::string &why)
{
    if (!reply.isObject() || !reply.isMember("gameVersionInfos"))
        return false;
    const Json::Value &member = reply["gameVersionInfos"];
    if (member.isObject()) {
        manifest = member;
        return true;
    }
    if (!member.isString()) {
        why = "not a text";
        return false;
    }
    host::JsonReading reading;
    reading.strict = false; // comments and trailing text, as the manifest has always been read
    if (!host::readJson(member.asString(), manifest, reading, &why))
        return false;
    if (!manifest.isObject()) {
        why = "not an object";
        return false;
    }
    return true;
}

// What the log says of the patches a refused one stops: `none` when it was the last, else `format` with
// their count.
std::string notApplied(const char *none, const char *format, size_t later)
{
    if (later == 0)
        return none;
    char text[128];
    std::snprintf(text, sizeof text, format, later);
    return text;
}

} // namespace

void DownLoadManager::FillUpdateInfo(const Json::Value &reply)
{
    m_appNeedUpdate = m_appUpdateRequired = m_resourceNeedUpdate = m_resourceUpdateRequired = false;
    m_appVerCode = 0;
    m_appVerDesc.clear();
    m_appVerName.clear();
    m_appUpdate.reset();
    m_patches.clear();
    m_tips.clear();

    Json::Value manifest;
    std::string why;
    if (!parseManifest(reply, manifest, why)) {
        if (reply.isObject() && reply.isMember("gameVersionInfos"))
            CVLog("the update manifest cannot be read (%s); no update", why.c_str());
        return;
    }
    m_appNeedUpdate = readBool(manifest, "appNeedUpdate");
    m_appUpdateRequired = readBool(manifest, "appUpdateRequired");
    m_resourceNeedUpdate = readBool(manifest, "resourceNeedUpdate");
    m_resourceUpdateRequired = readBool(manifest, "resourceUpdateRequired");
    if (manifest["appVerCode"].isInt())
        m_appVerCode = manifest["appVerCode"].asInt();
    m_appVerDesc = readString(manifest, "appVerDesc");
    m_appVerName = readString(manifest, "appVerName");
    if (m_appNeedUpdate && manifest["appUpdateConfig"].isObject())
        m_appUpdate = std::make_unique<HUpdateInfo>(readUpdateInfo(manifest["appUpdateConfig"]));
    const Json::Value &patches = manifest["resourceUpdateConfigs"];
    if (patches.isArray()) {
        for (const Json::Value &patch : patches) {
            if (patch.isObject())
                m_patches.push_back(readUpdateInfo(patch));
        }
    }
    size_t index = 0;
    if (const char *why = refusalOf(m_patches, index)) {
        // A patch of the manifest may need the one before it: all go, or none (DECISIONS D34).
        CVLog("the update manifest's patches are refused: patch %zu of %zu %s; nothing is downloaded", index + 1,
              m_patches.size(), why);
        m_patches.clear();
    }
    const Json::Value &tips = manifest["updateTips"];
    if (tips.isObject() && tips["contents"].isArray()) {
        for (const Json::Value &tip : tips["contents"]) {
            if (tip.isString())
                m_tips.push_back(tip.asString());
        }
    }
}

void DownLoadManager::checkUpdate(Completion completion)
{
    if (!m_appNeedUpdate) {
        checkGameUpdate(completion);
        return;
    }
    m_completion = completion;
    if (m_appUpdateRequired) {
        Platform_Manager::sharePlatformManager()->alertAppUpdate(
            "发现新版本。本次更新为强制更新,建议您使用Wifi升级版本,否则软件将无法正常运行！",
            Platform_Manager::kAppForceUpdateTipViewTag);
    } else {
        Platform_Manager::sharePlatformManager()->alertAppUpdate("发现新版本，是否更新？",
                                                                 Platform_Manager::kAppNonForceUpdateTipViewTag);
    }
}

void DownLoadManager::checkGameUpdate(Completion completion)
{
    event("12");
    if (m_patches.empty()) {
        if (completion)
            completion();
        event("14");
        return;
    }
    event("14");
    if (m_running) {
        CVLog("warning: the resource update is already running");
        return;
    }
    m_downloadsDone = false;
    m_finished = false;
    m_currentPatch = 0;
    m_completion = completion;
    m_runPatches = m_patches;
    m_fetched.assign(m_runPatches.size(), Fetched::Failed);
    event("15");
    m_running = true;
    // Counted while it runs: an end of the process that finds it still downloading or unpacking cuts it off
    // (the patch installer's journal settles the rest at the next start).
    host::WorkerThread::start(
        [this] { Corvel::_thread_t<DownLoadManager, &DownLoadManager::StartDownLoad>::routine(this); });
    Platform_Manager::sharePlatformManager()->NetThreadStart();
}

void DownLoadManager::updateAPP()
{
    if (!m_appUpdate || m_appUpdate->updatePackageUrl.empty()) {
        CVLog("warning: the application update has no address");
        return;
    }
    host::ui::UrlOpener::openURL(m_appUpdate->updatePackageUrl);
}

bool DownLoadManager::isPlainArchiveName(const std::string &name)
{
    static const std::string suffix = ".zip";
    if (name.size() <= suffix.size() || name.size() > kMaxArchiveNameLength || name[0] == '.' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::string DownLoadManager::archivePath(const std::string &name)
{
    return Path_Help::GetDocPath(std::string(kDownloadFolder) + "/" + name);
}

const char *DownLoadManager::refusalOf(const std::vector<HUpdateInfo> &patches, size_t &index)
{
    // Every archive of a manifest is downloaded before any is unpacked, so two under one file name would
    // be one file, the first overwritten by the second: refused, whatever their addresses (one address
    // may well answer twice with two archives).
    std::set<std::string> names;
    for (index = 0; index < patches.size(); ++index) {
        const HUpdateInfo &patch = patches[index];
        if (!isPlainArchiveName(patch.updateFileName))
            return "has a file name that is not a plain archive name";
        if (patch.updatePackageUrl.empty() || CVHoldsControlCharacter(patch.updatePackageUrl))
            return "has no usable address";
        if (!names.insert(patch.updateFileName).second)
            return "has the file name of an earlier patch";
    }
    return nullptr;
}

int DownLoadManager::overallPercent(int current, int count, int percent)
{
    if (count <= 0)
        return 100;
    const float n = static_cast<float>(count);
    const int overall = static_cast<int>(100.0f / n * static_cast<float>(current) + static_cast<float>(percent) / n);
    return overall < 0 ? 0 : (overall > 100 ? 100 : overall);
}

void DownLoadManager::StartDownLoad()
{
    const int count = static_cast<int>(m_runPatches.size());
    if (count > 0) {
        Platform_Manager *manager = Platform_Manager::sharePlatformManager();
        UpdateOnePatch();
        int shown = -1;
        for (;;) {
            if (!DownLoadNode::getState()) {
                m_fetched[static_cast<size_t>(m_currentPatch.load())] =
                    DownLoadNode::lastSucceeded()       ? Fetched::Whole
                    : DownLoadNode::lastEndedByClose() ? Fetched::StoppedWithGame
                                                       : Fetched::Failed;
                ++m_currentPatch;
                UpdateOnePatch();
                if (m_downloadsDone)
                    break;
            }
            // Only a change goes to the screen: each showing waits for the main thread.
            const int percent = overallPercent(m_currentPatch, count, DownLoadNode::GetNowPercent());
            if (percent != shown) {
                manager->SetProgressNum(percent);
                shown = percent;
            }
            std::this_thread::sleep_for(kWorkerPollInterval);
        }
        manager->StartZipUpdate();
    }
    UnZipGamePath();
    m_running = false;
}

void DownLoadManager::UpdateOnePatch()
{
    const size_t index = static_cast<size_t>(m_currentPatch.load());
    if (index >= m_runPatches.size()) {
        m_downloadsDone = true;
        return;
    }
    const HUpdateInfo &patch = m_runPatches[index];
    // The manifest's names were checked when it was read: plain archive names, one each.
    const std::string folder = Path_Help::GetDocPath(kDownloadFolder);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        CVLog("Error: patch \"%s\" not downloaded: its folder cannot be made: %s", patch.updateFileName.c_str(),
              std::strerror(errno));
        DownLoadNode::markNotStarted();
        return;
    }
    DownLoadNode::Download(patch.updatePackageUrl, archivePath(patch.updateFileName));
}

void DownLoadManager::UnZipGamePath()
{
    Platform_Manager *manager = Platform_Manager::sharePlatformManager();
    const size_t count = m_runPatches.size();
    manager->setNowNum(0);
    manager->setZipNum(static_cast<int>(count));

    // An archive is read by this unpack only (a download that was cut resumes from its ".part", which
    // stays), so each one this run downloaded is removed once it was applied or refused, and the rest at
    // the end.
    auto discard = [this](size_t i) {
        if (m_fetched[i] == Fetched::Whole)
            removeArchive(m_runPatches[i].updateFileName);
    };

    // Each patch goes in whole or not at all, and the first one that does not stops the rest: a later
    // patch must not advance the version over content that is missing (DECISIONS D34).
    PatchInstaller installer(Path_Help::GetDocmentPath());
    for (size_t i = 0; i < count; ++i) {
        const std::string &name = m_runPatches[i].updateFileName;
        // Only what this run downloaded whole: a failed download leaves at its target either nothing or
        // a file from an earlier run.
        if (m_fetched[i] != Fetched::Whole) {
            const std::string rest =
                notApplied("it is not applied", "it and the %zu after it are not applied", count - i - 1);
            if (m_fetched[i] == Fetched::Failed)
                CVLog("patch \"%s\" was not downloaded; %s", name.c_str(), rest.c_str());
            else
                CVLogDebug("patch \"%s\" stopped with the game; %s", name.c_str(), rest.c_str());
            // The game's end may have cut a later one: no fault either; each part stays for the next start,
            // which resumes it.
            for (size_t later = i + 1; later < count; ++later) {
                if (m_fetched[later] == Fetched::StoppedWithGame)
                    CVLogDebug("patch \"%s\" stopped with the game", m_runPatches[later].updateFileName.c_str());
            }
            break;
        }
        // Only a change goes to the screen: each showing waits for the main thread, and an archive may
        // hold thousands of entries.
        int shown = -1;
        const PatchInstaller::Result result =
            installer.apply(archivePath(name), [manager, &shown](int percent) {
                if (percent != shown)
                    manager->UpdateZipNum(percent);
                shown = percent;
            });
        discard(i);
        if (result == PatchInstaller::Result::Mixed) {
            // The resources may be a mix: they become the bundle's, and the later patches, made for the
            // version before, are not applied.
            CVLog("patch \"%s\" was not applied and the resources could not be made whole again; they are reset "
                  "to the bundle's%s",
                  name.c_str(), notApplied("", ", and the %zu after it are not applied", count - i - 1).c_str());
            try {
                Corvel_Singleton<BusinessManager>::GetInstancePtr()->refreshDocRes();
            } catch (const std::exception &error) {
                // The journal stays, so the next start resets again before it reads the resources.
                CVCommonUtils::LogException(error);
            }
            break;
        }
        if (result != PatchInstaller::Result::Applied) {
            CVLog("patch \"%s\" was not applied%s", name.c_str(),
                  notApplied("", "; the %zu after it are not applied either", count - i - 1).c_str());
            break;
        }
        manager->setNowNum(manager->NowNum() + 1);
    }
    for (size_t i = 0; i < count; ++i)
        discard(i);
    // Empty, the patches' folder goes too; a part kept for resuming keeps it.
    rmdir(Path_Help::GetDocPath(kDownloadFolder).c_str());
    CVCommonUtils::readDocVersion();
    event("16");
    m_finished = true;
}

void DownLoadManager::StartUnZip()
{
    std::thread worker(&Corvel::_thread_t<DownLoadManager, &DownLoadManager::UnZipGamePath>::routine, this);
    worker.join();
    Completion completion = m_completion;
    m_completion = nullptr;
    if (completion)
        completion();
}

bool DownLoadManager::UpdteFinish()
{
    if (!m_finished)
        return false;
    Completion completion = m_completion;
    m_completion = nullptr;
    if (completion)
        completion();
    return true;
}

std::string DownLoadManager::Getromdomstr()
{
    if (m_tips.empty())
        return std::string();
    static std::mt19937 random{std::random_device{}()};
    return m_tips[static_cast<uint32_t>(random()) % m_tips.size()];
}

void DownLoadManager::reset()
{
    if (m_running)
        return;
    FillUpdateInfo(Json::Value());
    m_currentPatch = 0;
    m_completion = nullptr;
    m_downloadsDone = false;
    m_finished = false;
    m_runPatches.clear();
    m_fetched.clear();
}
