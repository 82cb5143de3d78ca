#include "WindowGameTest.h"

#include "SampleGoldens.h"
#include "support/ChildProcess.h"
#include "support/ClosedPort.h"
#include "support/ImageCompare.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace windowgame {

namespace {

using Clock = std::chrono::steady_clock;

// The pixels of one 4 x 4 block of a golden, and the colour of a block left out.
constexpr int kBlock = 4;
constexpr uint8_t kLeftOut[3] = {255, 0, 255};
// Captures are this far apart while the window is watched for stillness.
constexpr auto kStillStep = std::chrono::milliseconds(100);
// A message fades in over 0.2 s; a transient picture is taken once it stands.
constexpr double kMessageFadeSeconds = 0.3;

const uint8_t *pixelAt(const host::RgbaImage &image, int x, int y)
{
    return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

// How long the close of a game that held work up may take beside that of one that holds nothing up: this
// many times as long, or this many seconds longer where that is more. The seconds take in what the end
// waits in real time whatever the machine's load, the last upload pass's 0.75 s (DECISIONS D42) and the
// half second it gives work to rest (DECISIONS D40), and the packing of the analytics' batches before that
// pass, which a plain game has none of: at a load of 13 on 8 cores, the close with the analytics' collector
// holding the uploads up took 1.5 to 2.7 s, a plain one 0.2 to 0.6 s.
constexpr double kCloseFactor = 3;
constexpr double kCloseMarginSeconds = 3;
// The most the plain close itself may take, whatever the load: the bound above grows with it, so a close
// slow for every game (a sleep at the start of the termination) would pass beside a plain close as slow. Over
// three times the slowest plain close seen, under the few seconds such a fault takes (DECISIONS D42).
constexpr double kPlainCloseMaxSeconds = 2;

// The machine's load as a failure message says it: the load averages and the cores.
std::string machineLoad()
{
    // "0.50 1.20 2.00 2/300 4242": the averages over 1, 5 and 15 minutes first.
    std::istringstream loadavg(readAll("/proc/loadavg"));
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    const std::string averages = fifteen.empty() ? "unknown" : one + " " + five + " " + fifteen;
    return "load averages " + averages + " on " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

// The environment of a game in a window: this process's, with loopback as the network, as make run has it,
// and the debug lines, as the tests read what it logs. In a sanitizer build the game keeps its memory checks
// but not the leak check at exit: the window system's allocations in the GL driver can only be told apart
// with the slow unwinder, which makes a whole game in a window crawl, and deadlocks once the software
// rasteriser's compiler registers the frames of the code it makes (the leak check runs on the game's code in
// the suites that launch it in-process). A `plain` game takes none of the game's other settings
// (VANTOR_...), which a test may have pointed at its stand-ins.
std::vector<std::string> gameEnvironment(bool plain)
{
    std::vector<std::string> environment = {"VANTOR_NETWORK=wifi", "VANTOR_LOG=debug", "ASAN_OPTIONS=detect_leaks=0"};
    for (char **each = environ; *each; ++each) {
        const std::string entry = *each;
        const bool replaced = entry.rfind("VANTOR_NETWORK=", 0) == 0 || entry.rfind("VANTOR_LOG=", 0) == 0 ||
                              entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0;
        if (!replaced && !(plain && entry.rfind("VANTOR_", 0) == 0))
            environment.push_back(entry);
    }
    return environment;
}

// `vantor` started on the sample bundle and `homeDir` in a window of `size` pixels at `scale`, with
// `options` after those and `environment`, its output added to `logPath`; -1 when it could not be started.
pid_t startGame(const std::string &homeDir, const std::string &logPath, int scale,
                const std::vector<std::string> &options, std::vector<std::string> environment)
{
    const std::string size = std::to_string(kWidth * scale) + "x" + std::to_string(kHeight * scale);
    std::vector<std::string> args = {VANTOR_EXECUTABLE, "--bundle", VANTOR_SAMPLE_DIR, "--home", homeDir,
                                     "--size", size, "--scale", std::to_string(scale)};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    return testsupport::startProgram(args, logPath, testsupport::OutputFile::Appended, envp.data());
}

} // namespace

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every channel of every pixel within the golden tolerance.
static bool withinTolerance(const host::RgbaImage &actual, const host::RgbaImage &expected)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return false;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
        if (std::abs(int(actual.pixels[i]) - int(expected.pixels[i])) > kGoldenTolerance)
            return false;
    return true;
}

bool allBlack(const host::RgbaImage &image)
{
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] || image.pixels[i + 1] || image.pixels[i + 2])
            return false;
    }
    return true;
}

bool showsKeyboardPanel(const host::RgbaImage &image, int scale)
{
    if (image.width < kWidth * scale || image.height < kHeight * scale)
        return false;
    const auto near = [&](int x, int y, int r, int g, int b) {
        const uint8_t *p = pixelAt(image, x * scale, y * scale);
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    };
    return near(4, 268, 209, 214, 219) && near(316, 476, 209, 214, 219) && near(100, 446, 255, 255, 255);
}

bool showsCaret(const host::RgbaImage &image, int scale, const Area &area)
{
    for (int y = area.y * scale; y < (area.y + area.height) * scale && y < image.height; ++y)
        for (int x = area.x * scale; x < (area.x + area.width) * scale && x < image.width; ++x) {
            const uint8_t *p = pixelAt(image, x, y);
            if (p[0] < 30 && p[1] > 95 && p[1] < 150 && p[2] > 240)
                return true;
        }
    return false;
}

std::optional<LoginForm> findLoginForm(const host::RgbaImage &image)
{
    if (image.width < kWidth || image.height < kHeight)
        return std::nullopt;
    const auto white = [&](int y) {
        const uint8_t *p = pixelAt(image, 24, y);
        return p[0] > 245 && p[1] > 245 && p[2] > 245;
    };
    for (int y = 0; y + 130 < image.height; ++y) {
        int run = 0;
        while (y + run < image.height && white(y + run))
            ++run;
        if (run >= 40) {
            // The account row's run ends at the split line; the button's blue (0.18, 0.49, 0.86) lies 20
            // below the second row.
            LoginForm form{y + 22, y + 66, y + 130};
            const uint8_t *b = pixelAt(image, kWidth / 2, form.buttonY);
            if (std::abs(b[0] - 46) <= 10 && std::abs(b[1] - 125) <= 10 && std::abs(b[2] - 219) <= 10)
                return form;
        }
        y += run;
    }
    return std::nullopt;
}

void WindowGameTest::SetUp()
{
    if (!input.usable())
        GTEST_SKIP() << "libX11 or libXtst (Debian packages libx11-6, libxtst6) is not installed";
    if (!display.start(kWidth * scale + 40, kHeight * scale + 40))
        GTEST_SKIP() << "no Xvfb server could be started";
    const std::string problem = display.windowContextProblem();
    if (!problem.empty())
        GTEST_SKIP() << problem;
    ASSERT_TRUE(input.connect(display.name()));
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    home = samplegoldens::freshDirectory(std::string(test->test_suite_name()) + "-" + test->name());
    log = home + ".log";
    std::ofstream(log, std::ios::trunc);
}

void WindowGameTest::TearDown()
{
    // What the display showed last, to look at when a step failed.
    if (HasFailure() && place)
        host::writePng(home + "-last.png", capture());
    killGame();
}

void WindowGameTest::killGame()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
    }
}

void WindowGameTest::launch(const std::vector<std::string> &options)
{
    place.reset();
    pid = startGame(home, log, scale, options, gameEnvironment(false));
    ASSERT_GT(pid, 0) << "vantor could not be started";
    ASSERT_TRUE(waitFor([&] { return (place = input.findWindow("Vantor")).has_value(); }, 60))
        << "no window appeared\n" << readAll(log);
}

host::RgbaImage WindowGameTest::capture()
{
    if (!place)
        return host::RgbaImage();
    return input.capture(place->x, place->y, place->width, place->height);
}

void WindowGameTest::tap(int x, int y)
{
    if (place)
        input.click(place->x + x * scale, place->y + y * scale);
}

void WindowGameTest::press(unsigned long keysym, bool shift)
{
    input.key(keysym, shift);
    input.sync();
}

void WindowGameTest::pressWithControl(unsigned long keysym)
{
    input.controlKey(keysym);
    input.sync();
}

void WindowGameTest::turnWheel(int x, int y, int notches)
{
    if (!place)
        return;
    input.moveTo(place->x + x * scale, place->y + y * scale);
    input.sync();
    const unsigned int button = notches > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(notches); ++i) {
        input.button(button, true);
        input.button(button, false);
    }
    input.sync();
}

// ---- Pictures ------------------------------------------------------------------------------------------

std::string WindowGameTest::outputName(const std::string &what) const
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return testsupport::outputDir() + "/" + test->test_suite_name() + "-" + test->name() + "-" + what + ".png";
}

host::RgbaImage WindowGameTest::goldenForm(const host::RgbaImage &capture, const std::vector<Area> &masks) const
{
    // Reduced first: each block an area touches is then one pixel to paint, and the full capture is never
    // copied (this runs several times a second while a screen is watched).
    host::RgbaImage form = samplegoldens::reduced(capture);
    for (const Area &area : masks) {
        const int x0 = std::max(0, area.x * scale / kBlock);
        const int y0 = std::max(0, area.y * scale / kBlock);
        const int x1 = std::min(form.width, ((area.x + area.width) * scale + kBlock - 1) / kBlock);
        const int y1 = std::min(form.height, ((area.y + area.height) * scale + kBlock - 1) / kBlock);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                std::copy(kLeftOut, kLeftOut + 3, form.pixels.begin() + (static_cast<size_t>(y) * form.width + x) * 4);
    }
    return form;
}

std::optional<host::RgbaImage> WindowGameTest::stillCapture(const std::vector<Area> &masks, double still,
                                                            double seconds)
{
    // Alike as goldens compare: the game's animations faintly behind a dimmed backdrop do not count, a
    // slide or a fade does. Each capture is held against the first of the still stretch, so a slow
    // change adds up.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    host::RgbaImage watched;
    Clock::time_point since;
    for (;;) {
        host::RgbaImage shot = capture();
        const auto now = Clock::now();
        host::RgbaImage form = goldenForm(shot, masks);
        if (!shot.empty() && !watched.empty() && withinTolerance(form, watched)) {
            if (now - since >= std::chrono::duration<double>(still))
                return shot;
        } else {
            watched = std::move(form);
            since = now;
        }
        if (now >= end)
            return std::nullopt;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return std::nullopt;
        }
        std::this_thread::sleep_for(kStillStep);
    }
}

host::RgbaImage WindowGameTest::settledCapture(const std::vector<Area> &masks, double seconds)
{
    if (std::optional<host::RgbaImage> shot = stillCapture(masks, kStillSeconds, seconds))
        return *shot;
    host::RgbaImage last = capture();
    const std::string path = outputName("unsettled");
    host::writePng(path, last);
    ADD_FAILURE() << "the window never held still for " << kStillSeconds << " s (outside the areas left out) within "
                  << seconds << " s; its last capture is " << path;
    return last;
}

std::optional<LoginForm> WindowGameTest::settledLoginForm(const std::vector<Area> &masks, double seconds)
{
    std::optional<LoginForm> form;
    waitFor([&] {
        const std::optional<host::RgbaImage> shot = stillCapture(masks, kStillSeconds, 5);
        return shot && (form = findLoginForm(*shot)).has_value();
    }, seconds);
    return form;
}

::testing::AssertionResult WindowGameTest::showsGolden(const std::string &golden, const std::vector<Area> &masks,
                                                       double seconds)
{
    const bool update = testsupport::updatingGoldens();
    host::RgbaImage expected;
    std::string error;
    if (!update && !host::readPng(testsupport::fixturePath(golden), expected, &error))
        return ::testing::AssertionFailure() << "golden " << golden << " unreadable: " << error;
    // Kept as a golden, a picture must be of the screen the test went to, not still the one before it (a
    // click's effect can come a moment later), unless the test expects the same screen again.
    const bool sameScreenAgain = golden == m_lastGolden;
    const host::RgbaImage before = m_lastGoldenCapture.empty() ? host::RgbaImage() : goldenForm(m_lastGoldenCapture, masks);
    const double still = update ? kUpdateStillSeconds : kStillSeconds;
    host::RgbaImage shot;
    const bool shown = waitFor([&] {
        const std::optional<host::RgbaImage> settled = stillCapture(masks, still, still + 5);
        if (!settled || allBlack(*settled))
            return false;
        shot = *settled;
        const host::RgbaImage form = goldenForm(shot, masks);
        if (update)
            return sameScreenAgain || before.empty() || !withinTolerance(form, before);
        return withinTolerance(form, expected);
    }, seconds + still);

    std::string stage = golden.substr(golden.rfind('/') + 1);
    stage = stage.substr(0, stage.rfind('.'));
    const std::string full = outputName(stage);
    m_lastGolden = golden;
    if (shot.empty()) {
        m_lastGoldenCapture = host::RgbaImage();
        host::writePng(full, capture());
        return ::testing::AssertionFailure()
               << golden << ": the window never held still for " << still << " s (outside the areas left out) within "
               << seconds << " s; its last capture is " << full << "\n" << readAll(log);
    }
    // The whole window, for a person to look at.
    host::writePng(full, shot);
    m_lastGoldenCapture = shot;
    if (update && !shown)
        return ::testing::AssertionFailure() << golden << ": not written: the window still showed the screen of "
                                             << "the golden before it; see " << full;
    return testsupport::matchesGolden(goldenForm(shot, masks), golden, kGoldenTolerance);
}

// ---- The program's log ---------------------------------------------------------------------------------

bool WindowGameTest::logSays(const std::string &text, double seconds)
{
    std::size_t at = std::string::npos;
    std::string said;
    waitFor([&] {
        said = readAll(log);
        at = said.find(text, m_logTaken);
        return at != std::string::npos;
    }, seconds);
    if (at == std::string::npos)
        return false;
    const std::size_t lineEnd = said.find('\n', at);
    m_logTaken = lineEnd == std::string::npos ? said.size() : lineEnd + 1;
    return true;
}

::testing::AssertionResult WindowGameTest::showsMessage(const std::string &text, const std::string &picture)
{
    return showsWhileLogged("host: message shown: " + text, "host: message gone: " + text, picture);
}

::testing::AssertionResult WindowGameTest::showsWhileLogged(const std::string &from, const std::string &until,
                                                            const std::string &picture)
{
    if (!logSays(from))
        return ::testing::AssertionFailure() << "the program never logged \"" << from << "\"\n" << readAll(log);
    // The picture is taken once what shows has faded in; one that went before that leaves the last
    // capture before its end.
    const auto shownAt = Clock::now();
    host::RgbaImage standing;
    bool stood = false;
    const bool went = waitFor([&] {
        if (readAll(log).find(until, m_logTaken) != std::string::npos)
            return true;
        if (!stood) {
            standing = capture();
            stood = Clock::now() - shownAt >= std::chrono::duration<double>(kMessageFadeSeconds);
        }
        return false;
    }, 60);
    if (!standing.empty())
        host::writePng(outputName(picture), standing);
    if (!went || !logSays(until, 1))
        return ::testing::AssertionFailure() << "after \"" << from << "\" the program never logged \"" << until
                                             << "\"\n" << readAll(log);
    return ::testing::AssertionSuccess();
}

bool WindowGameTest::waitFor(const std::function<bool()> &done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (done())
            return true;
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int WindowGameTest::closeAndWait()
{
    if (pid > 0 && place)
        input.closeWindow(place->id);
    if (!waitFor([&] { return pid < 0; }, 60))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WindowGameTest::closeEndsTheGameAtOnce()
{
    const auto closing = Clock::now();
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    const double seconds = std::chrono::duration<double>(Clock::now() - closing).count();
    EXPECT_EQ(readAll(log).find("Sanitizer"), std::string::npos) << readAll(log);
    if (pid > 0)
        return; // it did not end: nothing to measure
    // What each caller holds up would keep a game that waited for it a minute or more (a request's time-out,
    // a countdown, a held answer); the close of one that holds nothing up, on this machine as loaded as it
    // is, is the measure of at once.
    const std::optional<double> plain = plainCloseSeconds();
    if (!plain)
        return;
    const double bound = std::max(kCloseFactor * *plain, *plain + kCloseMarginSeconds);
    EXPECT_LE(seconds, bound) << "the game ended " << seconds << " s after its window was closed, where one that "
                              << "holds nothing up ended " << *plain << " s after\n" << readAll(log);
}

std::optional<double> WindowGameTest::plainCloseSeconds()
{
    // Once a process for each scale: a test that closes several games compares each with the same close.
    static std::map<int, double> measured;
    if (const auto known = measured.find(scale); known != measured.end())
        return known->second;
    // The sample's login screen on an empty home, as the game first comes up, held still: nothing waits for
    // a server, a countdown or a worker. Its developer server is a port that refuses at once, whatever may
    // listen at the bundle's own address on this machine.
    const std::string plainHome = samplegoldens::freshDirectory(
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-plain");
    // Its own log, begun afresh: a line an earlier run left there would pass for this game's.
    const std::string plainLog = plainHome + ".log";
    std::ofstream(plainLog, std::ios::trunc);
    const int testStatus = status;
    // The test's window gone first, so that the window found is the plain game's.
    place.reset();
    waitFor([&] { return !input.findWindow("Vantor"); }, 10);
    const std::string refusing = testsupport::closedPortUrl().substr(std::string("http://").size());
    pid = startGame(plainHome, plainLog, scale, {"--developer-server", refusing}, gameEnvironment(true));
    std::optional<double> seconds;
    if (pid <= 0) {
        ADD_FAILURE() << "vantor could not be started for a plain close";
    } else if (!waitFor([&] { return (place = input.findWindow("Vantor")).has_value(); }, 60) ||
               !waitFor([&] { return readAll(plainLog).find("start screen: Login_Bg") != std::string::npos; }, 60) ||
               !stillCapture({}, kStillSeconds, 30)) {
        ADD_FAILURE() << "a plain game's login screen never held still\n" << readAll(plainLog);
    } else {
        const auto closing = Clock::now();
        const int plainStatus = closeAndWait();
        if (plainStatus == 0) {
            seconds = std::chrono::duration<double>(Clock::now() - closing).count();
            EXPECT_LE(*seconds, kPlainCloseMaxSeconds)
                << "a game that holds nothing up ended " << *seconds << " s after its window was closed, at "
                << machineLoad() << "\n" << readAll(plainLog);
        } else {
            ADD_FAILURE() << "a plain game's close ended it with " << plainStatus << "\n" << readAll(plainLog);
        }
    }
    killGame();
    place.reset();
    status = testStatus;
    if (seconds)
        measured[scale] = *seconds;
    return seconds;
}

} // namespace windowgame
