// The app's life-cycle notifications, posted where the run starts and ends: on the platform's
// notification centre (the analytics observe it) and on the audio manager's own centre.
#pragma once

void postLifeCycleNotification(const char *name);
// Launch: did finish launching, then did become active.
void postLaunchNotifications();
// Quit from the foreground: will resign active, then will terminate.
void postQuitNotifications();
