// The program as a person meets it: `vantor` in a window on a virtual display of its own, started on the
// sample bundle with an empty home, seen only through what the X server shows and driven only through
// synthetic X input. Skipped without Xvfb, the X test extension, or a GL context for an X window here.
#pragma once

#include "image/PngFile.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace windowgame {

// The window: a phone of 320 x 480 points, at scale 1 (window pixels are points) unless a test asks for
// more pixels per point.
constexpr int kWidth = 320;
constexpr int kHeight = 480;

std::string readAll(const std::string &path);
bool allBlack(const host::RgbaImage &image);

// The developer layer's login form as a person finds it on screen: a white group of two rows 44 points
// high (account, password), 20 points from the window's sides, and the blue login button 20 points below
// it. Where the form stands depends on whether a field is being edited (the screen moves up to make room
// for the keyboard), so it is looked for, as a person's eyes would.
struct LoginForm {
    int accountY = 0, passwordY = 0, buttonY = 0;
};
std::optional<LoginForm> findLoginForm(const host::RgbaImage &image);

class WindowGameTest : public ::testing::Test
{
protected:
    // `scale` window pixels to a point (the publisher SDK's pictures are drawn for 2).
    explicit WindowGameTest(int scale = 1) : scale(scale) {}

    void SetUp() override;
    // The last capture on failure (to look at), and the game ended if it still runs.
    void TearDown() override;

    // Starts the game in a window with the sample bundle, the test's home (empty at its first launch)
    // and, after those, `options`; waits for its window. The output of every launch of the test goes to
    // `log`, a later one after an earlier one's.
    void launch(const std::vector<std::string> &options);
    // Ends the game at once, as a crash or `kill -9` does: nothing more is written.
    void killGame();
    bool running() const { return pid > 0; }
    // The window's pixels; empty before a window was found.
    host::RgbaImage capture();
    // A left click at (x, y) points of the window.
    void tap(int x, int y);
    // What the window shows once it stopped changing (two captures 150 ms apart alike), as a person
    // looks before the next click; the last capture when it keeps changing for `seconds`.
    host::RgbaImage settledCapture(double seconds = 10);
    // Polls `done` every 50 ms for up to `seconds`; false when it never held or the game ended.
    bool waitFor(const std::function<bool()> &done, double seconds);
    // Closes the window as a person does and answers the exit status (-1 when it did not end in time).
    int closeAndWait();

    // Declared in the order they must go in reverse: the input connection before the server it talks to.
    testsupport::VirtualDisplay display;
    testsupport::XTestInput input;
    const int scale;
    std::string home;
    std::string log;
    pid_t pid = -1;
    int status = 0;
    std::optional<testsupport::XTestInput::WindowPlace> place;
};

} // namespace windowgame
