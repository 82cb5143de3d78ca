// The publisher SDK's adapter classes under their Info.plist names ("NorvaneManager" for
// "Platform_Type", "NorvaneStatistics" for "Statistics_Delegate"). The developer layer registers them
// with its own base classes, so a build that names them finds them. Safe to call again.
#pragma once

void registerNorvaneShellClasses();
