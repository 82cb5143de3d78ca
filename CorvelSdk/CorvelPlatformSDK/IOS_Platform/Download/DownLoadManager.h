// The resource update: the login reply's update manifest, the application update alert, the patch
// download and unpacking. This is the seam the start-up and the business manager call; the update
// itself is still to come, so every operation logs a warning naming itself and does nothing (answers
// false). Reached through Corvel_Singleton.
#pragma once

#include <json/value.h>

#include <string>

class DownLoadManager
{
public:
    // Run once when everything is done (the game start).
    using Completion = void (*)();

    // Takes the update manifest of a login reply.
    void FillUpdateInfo(const Json::Value &reply);
    // The application update alert, or the patch download.
    void checkUpdate(Completion completion);
    // The patch download, or the completion at once when there are no patches.
    void checkGameUpdate(Completion completion);
    // Opens the application update's address.
    void updateAPP();
    // Unpacks on a worker of its own, then runs the completion.
    void StartUnZip();
    // Whether everything is done; runs the completion once before answering true.
    bool UpdteFinish();
    // A random download tip, or the empty text.
    std::string Getromdomstr();
    // Whether every patch has been downloaded.
    bool downloadsDone() const;
};
