// The publisher SDK's adapter classes under their Info.plist names ("NorvaneManager" for
// "Platform_Type", "NorvaneStatistics" for "Statistics_Delegate"). The developer layer registers them
// with its own base classes, so a build that names them finds them. Safe to call again.
#pragma once

void registerNorvaneShellClasses();

// The publisher SDK's public operations without arguments, by name for the game's scripts through the
// native class bridge ("TZMGSDK": "showCallCenter", "showRechargeRecord", "SDKVersion"), as the phone's
// bridge reached any class. Registered once the SDK has started (NorvaneManager's launch), so a build
// without the SDK offers none of them. Main thread.
void registerNorvaneScriptMethods();
