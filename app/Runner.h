#pragma once

#include "Options.h"

#include <functional>

namespace host {
class GLSurface;
struct RgbaImage;
} // namespace host

// What a frame hook sees after each frame the game drew.
class VantorFrame
{
public:
    explicit VantorFrame(host::GLSurface& surface) : m_surface(surface) {}

    // Frames the director has drawn since the launch (1 at the first call).
    unsigned drawn() const;
    // The frame just presented (with the native screens over it), RGBA, top row first.
    const host::RgbaImage& image() const;
    // A finger pressed and lifted at x, y (window coordinates, origin top-left: the surface's pixels on
    // a headless run); the game has seen the whole touch when the call returns.
    void tap(float x, float y);
    host::GLSurface& surface() { return m_surface; }

private:
    host::GLSurface& m_surface;
};

// Called after every frame the game drew; false ends the run as closing the window would.
using FrameHook = std::function<bool(VantorFrame&)>;

// What the executable settles before its first thread, since the environment may not change once another
// thread could read it: the log's level (--verbose, else VANTOR_LOG as it is now), the settings the
// audio library reads from the environment, and the home's hold a starter handed down (DECISIONS D45).
// Called once, first thing in main (DECISIONS D39).
void prepareProcess(const Options& options);

// Runs the game: opens the surface, launches the app, drives frames until the frame count, the window or
// the hook ends the run, then shuts down and writes the screenshot. A headless run with a frame count or
// a hook steps the clock one display refresh per pass instead of waiting, so each frame advances the game
// by exactly its animation interval and runs repeat. Returns the process exit code.
int runVantor(const Options& options, const FrameHook& hook = {});
