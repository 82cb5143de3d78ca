// The resource update: the login reply's update manifest, the application update alert, the patch
// downloads on a worker thread into the patches' own folder, and their unpacking into the documents
// directory (each patch whole or not at all, PatchInstaller), where the engine's search paths find the
// files before the bundle's. Reached through Corvel_Singleton; main thread, except the worker's own
// operations.
#pragma once

#include <json/value.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct HUpdateInfo
{
    std::string updatePackageUrl;
    std::string updateFileName;
};

class DownLoadManager
{
public:
    // Run once when everything is done (the game start).
    using Completion = void (*)();

    // Takes the update manifest ("gameVersionInfos") of a login reply; one that is absent or cannot be
    // read counts as no manifest. Its patches are refused whole, so none is downloaded, when one of them
    // has a file name that is not a plain archive name or no usable address, or two share a file name.
    void FillUpdateInfo(const Json::Value &reply);
    // The application update alert, or the patch download.
    void checkUpdate(Completion completion);
    // The patch download, or the completion at once when there are no patches.
    void checkGameUpdate(Completion completion);
    // Opens the application update's address.
    void updateAPP();
    // Worker bodies: download every patch, then unpack; start the current patch's download (or mark the
    // downloads done); unpack the patches downloaded in this run and remove their archives. A patch that
    // is not applied stops the later ones; one whose swap could not be undone resets the documents'
    // resources to the bundle's first.
    void StartDownLoad();
    void UpdateOnePatch();
    void UnZipGamePath();
    // Unpacks on a worker of its own, waits for it, then runs the completion.
    void StartUnZip();
    // Whether everything is done; runs the completion once before answering true.
    bool UpdteFinish();
    // A random download tip, or the empty text.
    std::string Getromdomstr();
    // Whether every patch has been downloaded.
    bool downloadsDone() const { return m_downloadsDone.load(); }
    bool finished() const { return m_finished.load(); }
    // Whether an update worker is still running.
    bool isRunning() const { return m_running.load(); }

    bool appNeedUpdate() const { return m_appNeedUpdate; }
    bool appUpdateRequired() const { return m_appUpdateRequired; }
    const HUpdateInfo *appUpdate() const { return m_appUpdate.get(); }
    const std::vector<HUpdateInfo> &patches() const { return m_patches; }
    const std::vector<std::string> &tips() const { return m_tips; }

    // The overall download percentage with `current` of `count` patches done and the current one at
    // `percent`.
    static int overallPercent(int current, int count, int percent);
    // The folder of the documents directory that patch archives are downloaded into, theirs alone.
    static const char *const kDownloadFolder;
    // Whether a patch's file name is a plain archive name (DECISIONS D34): 1 to 128 letters, digits, '.',
    // '_' or '-', not beginning with '.', ending in ".zip". With no folder in it, it names a file of
    // kDownloadFolder and nothing else the client keeps; with no control character, a log line that
    // shows it stays one line.
    static bool isPlainArchiveName(const std::string &name);
    // Where a patch of that file name is downloaded.
    static std::string archivePath(const std::string &name);

    // Forgets the manifest and the run (a test's clean slate); nothing while a worker runs.
    void reset();

private:
    bool m_appNeedUpdate = false, m_appUpdateRequired = false, m_resourceNeedUpdate = false,
         m_resourceUpdateRequired = false;
    int m_appVerCode = 0;
    std::string m_appVerDesc, m_appVerName;
    std::unique_ptr<HUpdateInfo> m_appUpdate;
    std::vector<HUpdateInfo> m_patches;
    std::atomic<int> m_currentPatch{0};
    Completion m_completion = nullptr;
    std::atomic<bool> m_downloadsDone{false};
    std::atomic<bool> m_finished{false};
    std::vector<std::string> m_tips;

    // Why the manifest's patches are refused (a log line's end, without their bytes), or null.
    static const char *refusalOf(const std::vector<HUpdateInfo> &patches, size_t &index);

    // How one patch's download ended. One the game's end cut is no fault: its part waits for the next start.
    enum class Fetched : char
    {
        Whole,
        Failed,
        StoppedWithGame,
    };
    // What the worker works on: the patches when it started, and how each one's download ended. Only the
    // worker touches them while it runs.
    std::vector<HUpdateInfo> m_runPatches;
    std::vector<Fetched> m_fetched;
    std::atomic<bool> m_running{false};
};
