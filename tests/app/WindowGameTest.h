// The program as a person meets it: `vantor` in a window on a virtual display of its own, started on the
// sample bundle with an empty home, seen only through what the X server shows and driven only through
// synthetic X input. Skipped without Xvfb, the X test extension, or a GL context for an X window here.
//
// Every window test waits for what it checks: a picture that matches its golden and holds still, a line
// the program logged, or a request a stand-in recorded; none sleeps for a fixed time.
//
// Window goldens, the one way for every window test:
// - A golden is the window's capture reduced to a quarter of its width and height (each pixel the mean of
//   a 4 x 4 block, samplegoldens::reduced), under tests/fixtures/. Each channel may differ from the
//   golden's by kGoldenTolerance: text is rasterised on this machine's fonts.
// - What the program draws at its own pace (animations, clocks, journals, today's date) is left out by
//   Areas, in points of the window: every 4 x 4 block an Area touches is magenta in the golden.
// - A picture is compared once it holds still outside the Areas (its captures for kStillSeconds all
//   within the tolerance of the first), so a slide or a fading box has ended before the next click; a
//   window that never holds still is a failure that says so.
// - With VANTOR_UPDATE_GOLDENS=1 (testsupport::updatingGoldens, the rule of every golden in the tests)
//   each golden is written instead of compared: the picture is kept once it has held still for
//   kUpdateStillSeconds (longer than a message that goes by itself stays up) and, unless the golden is
//   the same as the previous one, differs from the previous golden's screen. Look at the written goldens
//   before committing them.
// - A message that goes by itself (a toast) is not a golden: it is checked through the lines the program
//   logs when it shows and when it goes (showsMessage), and the capture taken while it stood is kept for a
//   person to look at.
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

// How far a channel of a reduced capture may be from the golden's.
constexpr int kGoldenTolerance = 12;
// How long a picture holds still before it is compared (a picture that is still mid-slide or mid-fade
// matches no golden, and the wait goes on), and before it is kept as a golden.
constexpr double kStillSeconds = 0.3;
constexpr double kUpdateStillSeconds = 2.5;

std::string readAll(const std::string &path);
bool allBlack(const host::RgbaImage &image);

// A part of the window, in points: left out of a golden comparison, or looked at.
struct Area {
    int x, y, width, height;
};

// The developer layer's login form as a person finds it on screen: a white group of two rows 44 points
// high (account, password), 20 points from the window's sides, and the blue login button 20 points below
// it. Where the form stands depends on whether a field is being edited (the screen moves up to make room
// for the keyboard), so it is looked for, as a person's eyes would.
struct LoginForm {
    int accountY = 0, passwordY = 0, buttonY = 0;
};
std::optional<LoginForm> findLoginForm(const host::RgbaImage &image);

// The keyboard panel across the bottom 216 points of a window of 320 x 480 points at `scale` pixels a
// point: its grey at both ends and its white hide key in the middle of its lower edge.
bool showsKeyboardPanel(const host::RgbaImage &image, int scale);
// Whether a field's caret (the system tint's blue) shows in the rectangle of points.
bool showsCaret(const host::RgbaImage &image, int scale, const Area &area);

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
    // The key that gives `keysym` (X11/keysym.h), pressed and released, with Shift held where `shift`
    // says so.
    void press(unsigned long keysym, bool shift = false);
    // The key that gives `keysym` with Control held around it, as a shortcut (Ctrl+A) is pressed.
    void pressWithControl(unsigned long keysym);
    // `notches` turns of the wheel with the pointer at (x, y) points of the window, all sent at once:
    // toward the person (X's fifth button) when positive, away (the fourth) when negative.
    void turnWheel(int x, int y, int notches);
    // Polls `done` every 50 ms for up to `seconds`; false when it never held or the game ended.
    bool waitFor(const std::function<bool()> &done, double seconds);
    // Closes the window as a person does and answers the exit status (-1 when it did not end in time).
    int closeAndWait();
    // Closes the window as a window manager's close button does (WM_DELETE_WINDOW) and expects the game
    // to end with status 0, whatever it still had running, with no sanitizer report, and at once
    // (DECISIONS D40): at most three times as long as the close of a game that holds nothing up, or that
    // and 3 s where that is more (plainCloseSeconds).
    void closeEndsTheGameAtOnce();
    // How long the close of a game that holds nothing up takes here: the sample at its login screen on an
    // empty home, in a window of the test's scale on its display, with none of the game's settings from
    // the environment. Measured once a process for each scale, when first asked, after the test's game
    // ended; none, a failure of the test, when that game does not come up or end well. A close of its
    // own that takes over 2 s, whatever the machine's load, fails the test too.
    std::optional<double> plainCloseSeconds();

    // ---- Pictures ---------------------------------------------------------------------------------

    // The window's capture once it has held still outside `masks` for `still` seconds (as goldens
    // compare: reduced, within the tolerance); none when it kept changing for `seconds`, or the game ended.
    std::optional<host::RgbaImage> stillCapture(const std::vector<Area> &masks, double still, double seconds);
    // What the window shows once it stopped changing outside `masks`, as a person looks before the next
    // click. A failure of the test, saying so, when it keeps changing for `seconds` (the last capture is
    // answered then).
    host::RgbaImage settledCapture(const std::vector<Area> &masks = {}, double seconds = 30);
    // The login form on a window that holds still outside `masks`, within `seconds`.
    std::optional<LoginForm> settledLoginForm(const std::vector<Area> &masks = {}, double seconds = 60);
    // A capture as goldens hold it: reduced, the blocks `masks` touch magenta.
    host::RgbaImage goldenForm(const host::RgbaImage &capture, const std::vector<Area> &masks) const;
    // The window comes to show the golden `golden` (a path under tests/fixtures/) outside `masks` within
    // `seconds`, holding still there, as a person waits for a screen before the next click. The full
    // capture is kept in the test output directory for a person to look at.
    ::testing::AssertionResult showsGolden(const std::string &golden, const std::vector<Area> &masks = {},
                                           double seconds = 30);

    // ---- The program's log ------------------------------------------------------------------------

    // Waits up to `seconds` for a log line holding `text` after the lines earlier waits took, and takes
    // the log up to that line.
    bool logSays(const std::string &text, double seconds = 30);
    // Something the window shows for a moment only: the program logs `from` when it comes and `until`
    // when it has gone (both after the lines earlier waits took). The window's capture while it stood is
    // written to the test output as `picture`, for a person to look at; it is not compared.
    ::testing::AssertionResult showsWhileLogged(const std::string &from, const std::string &until,
                                                const std::string &picture);
    // A message that goes by itself (a toast): the program logs that it shows `text`, then that it went.
    ::testing::AssertionResult showsMessage(const std::string &text, const std::string &picture);

    // Declared in the order they must go in reverse: the input connection before the server it talks to.
    testsupport::VirtualDisplay display;
    testsupport::XTestInput input;
    const int scale;
    std::string home;
    std::string log;
    pid_t pid = -1;
    int status = 0;
    std::optional<testsupport::XTestInput::WindowPlace> place;

private:
    // The test's name, for the pictures it leaves in the output directory.
    std::string outputName(const std::string &what) const;

    // The log's bytes that earlier waits took.
    std::size_t m_logTaken = 0;
    // The golden compared or written last, and the window's capture then.
    std::string m_lastGolden;
    host::RgbaImage m_lastGoldenCapture;
};

} // namespace windowgame
