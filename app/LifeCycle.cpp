/*
 * Posts go through one helper that hands the same name to the host's centre first and the audio
 * centre second, so launch and quit each make four posts in a fixed order.
 */
#include "LifeCycle.h"

#include "dispatch/NotificationCenter.h"
#include "openal/CDNotificationCenter.h"

void postLifeCycleNotification(const char *name)
{
    host::NotificationCenter::defaultCenter().postNotification(name);
    TernAudio::CDNotificationCenter::defaultCenter()->postNotification(name);
}

void postLaunchNotifications()
{
    postLifeCycleNotification(host::UIApplicationDidFinishLaunchingNotification);
    postLifeCycleNotification(host::UIApplicationDidBecomeActiveNotification);
}

void postQuitNotifications()
{
    postLifeCycleNotification(host::UIApplicationWillResignActiveNotification);
    postLifeCycleNotification(host::UIApplicationWillTerminateNotification);
}
