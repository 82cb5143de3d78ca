// The program as a person meets it: `vantor` in a window on a virtual display, seen only through what
// the X server shows and driven only through synthetic X input, with the developer's server on loopback.
#include "DemoAccount.h"
#include "LaunchTestSupport.h"
#include "SampleGoldens.h"
#include "support/DeveloperServer.h"
#include "support/ImageCompare.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The window: a phone of 320 x 480 points at scale 1, so window pixels are the login screen's points.
constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr int kCentreX = kWidth / 2;

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool allBlack(const host::RgbaImage &image)
{
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] || image.pixels[i + 1] || image.pixels[i + 2])
            return false;
    }
    return true;
}

const uint8_t *pixelAt(const host::RgbaImage &image, int x, int y)
{
    return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
}

// The developer layer's login form as a person finds it on screen: a white group of two rows 44 points
// high (account, password), 20 points from the window's sides, and the blue login button 20 points below
// it. Where the form stands depends on whether a field is being edited (the screen moves up to make room
// for the keyboard), so it is looked for, as a person's eyes would.
struct LoginForm {
    int accountY = 0, passwordY = 0, buttonY = 0;
};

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
            const uint8_t *b = pixelAt(image, kCentreX, form.buttonY);
            if (std::abs(b[0] - 46) <= 10 && std::abs(b[1] - 125) <= 10 && std::abs(b[2] - 219) <= 10)
                return form;
        }
        y += run;
    }
    return std::nullopt;
}

// Sets (or with null removes) an environment variable while it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

class PersonAtTheWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!input.usable())
            GTEST_SKIP() << "libX11 or libXtst (Debian packages libx11-6, libxtst6) is not installed";
        if (!display.start(kWidth + 40, kHeight + 40))
            GTEST_SKIP() << "no Xvfb server could be started";
        const std::string problem = display.windowContextProblem();
        if (!problem.empty())
            GTEST_SKIP() << problem;
        ASSERT_TRUE(input.connect(display.name()));
        demoaccount::installReplies(server);
        home = samplegoldens::freshDirectory(std::string("person-") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        log = home + ".log";
    }

    void TearDown() override
    {
        // What the display showed last, to look at when a step failed.
        if (HasFailure() && place)
            host::writePng(home + "-last.png", capture());
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts the sample game in a window, with an empty home and the developer server on loopback.
    void launch()
    {
        const std::string developer = "127.0.0.1:" + std::to_string(server.port());
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const std::vector<std::string> args = {VANTOR_EXECUTABLE, "--bundle", VANTOR_SAMPLE_DIR, "--home", home,
                                               "--developer-server", developer, "--size", size, "--scale", "1"};
        std::vector<char *> argv;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        // Loopback is the network here, as make run has it. In a sanitizer build the game keeps its
        // memory checks but not the leak check at exit: the window system's allocations in the GL driver
        // can only be told apart with the slow unwinder, which makes a whole game in a window crawl (the
        // leak check runs on the game's code in the suites that launch it in-process).
        const ScopedEnvironment network("VANTOR_NETWORK", "wifi");
        const ScopedEnvironment sanitizer("ASAN_OPTIONS", "detect_leaks=0");
        const ScopedEnvironment leaks("LSAN_OPTIONS", nullptr);
        const int spawned = posix_spawn(&pid, VANTOR_EXECUTABLE, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        ASSERT_EQ(spawned, 0);
        ASSERT_TRUE(waitFor([&] { return (place = input.findWindow("Vantor")).has_value(); }, 60))
            << "no window appeared\n" << readAll(log);
    }

    host::RgbaImage capture() { return input.capture(place->x, place->y, place->width, place->height); }

    // Polls `done` every 50 ms for up to `seconds`; false when it never held or the game died.
    bool waitFor(const std::function<bool()> &done, double seconds)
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

    // Closes the window as a person does and answers the exit status (-1 when it did not end in time).
    int closeAndWait()
    {
        if (pid > 0)
            input.closeWindow(place->id);
        if (!waitFor([&] { return pid < 0; }, 60))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // What the window shows once it stopped changing (two captures 150 ms apart alike), as a person
    // looks before the next click; the last capture when it keeps changing for `seconds`.
    host::RgbaImage settledCapture(double seconds = 10)
    {
        host::RgbaImage last = capture();
        waitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            host::RgbaImage now = capture();
            const bool same = now.pixels == last.pixels;
            last = std::move(now);
            return same;
        }, seconds);
        return last;
    }

    // Waits for the login form and clicks at the height `row` picks from it.
    bool clickLoginForm(int LoginForm::*row)
    {
        std::optional<LoginForm> form;
        if (!waitFor([&] { return (form = findLoginForm(settledCapture())).has_value(); }, 60))
            return false;
        input.click(place->x + kCentreX, place->y + (*form).*row);
        return true;
    }

    // Declared in the order they must go in reverse: the input connection before the server it talks to.
    testsupport::VirtualDisplay display;
    testsupport::XTestInput input;
    testsupport::DeveloperServer server;
    std::string home;
    std::string log;
    pid_t pid = -1;
    int status = 0;
    std::optional<testsupport::XTestInput::WindowPlace> place;
};

TEST_F(PersonAtTheWindowTest, TypesALoginIntoTheLoginScreenAndPlaysWithoutABlackFrame)
{
    launch();
    ASSERT_TRUE(clickLoginForm(&LoginForm::accountY)) << "no login screen\n" << readAll(log);
    input.type("demo");
    ASSERT_TRUE(clickLoginForm(&LoginForm::passwordY));
    input.type("Secret 9");
    ASSERT_TRUE(clickLoginForm(&LoginForm::buttonY));

    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/login").empty(); }, 60))
        << "the login never reached the server\n" << readAll(log);
    const testsupport::RecordedRequest login = server.requestsTo("/user/login").front();
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "authValue"), "demo");
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "passwd"), "Secret 9");

    // The game replaces the login screen and draws its own frames.
    ASSERT_TRUE(waitFor([&] {
        const host::RgbaImage frame = capture();
        return !findLoginForm(frame) && !allBlack(frame);
    }, 60)) << "the game did not start\n" << readAll(log);

    // What the display shows from then on: never a black frame, and the game's frames move on.
    std::set<std::vector<uint8_t>> distinct;
    for (int i = 0; i < 60; ++i) {
        const host::RgbaImage frame = capture();
        ASSERT_FALSE(frame.empty());
        ASSERT_FALSE(allBlack(frame)) << "capture " << i << " is black";
        distinct.insert(frame.pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_GT(distinct.size(), 1u) << "the game's frames do not advance";

    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

TEST_F(PersonAtTheWindowTest, ClosingTheWindowOnTheLoginScreenIsANormalEnd)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return findLoginForm(capture()).has_value(); }, 60))
        << "no login screen\n" << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    EXPECT_EQ(readAll(log).find("did not start"), std::string::npos) << readAll(log);
    EXPECT_TRUE(server.requestsTo("/user/login").empty());
}

} // namespace
