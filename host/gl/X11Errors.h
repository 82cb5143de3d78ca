// X errors that another program can cause on the game's connections to the X server end nothing. Xlib's own
// handler ends the process on any error, and the server reports one to the game for what another program
// does: a program that asks for the clipboard the game holds and destroys the window the answer should go
// to has the game's answer (GLFW's) fail with BadWindow. Main thread.
#pragma once

namespace host {

// Puts the game's handler in: each error gets a line (the first of each kind at the normal level, the rest at
// the debug level, so a program that provokes them cannot flood the terminal) and the game goes on. GLFW puts
// Xlib's own handler back after each of its calls that watches for errors itself, so the window installs this
// again before it reads events, where the errors other programs cause arrive.
void keepXErrorsFromEndingTheGame();

// Names the web engine's own connection (GTK's, an Xlib Display*): errors on it are GTK's to trap (GDK asks for
// some on purpose while it sets a view up) and are logged at the debug level only, as the engine's. nullptr
// forgets it. The handler itself sends no request to the server: GDK holds its connection's lock around its
// traps, and a request from inside the handler would wait for it forever.
void setWebEngineXConnection(void *display);

} // namespace host
