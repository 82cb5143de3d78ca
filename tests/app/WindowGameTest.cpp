#include "WindowGameTest.h"

#include "SampleGoldens.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace windowgame {

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t *pixelAt(const host::RgbaImage &image, int x, int y)
{
    return image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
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

} // namespace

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
    const std::string size = std::to_string(kWidth * scale) + "x" + std::to_string(kHeight * scale);
    std::vector<std::string> args = {VANTOR_EXECUTABLE, "--bundle", VANTOR_SAMPLE_DIR, "--home", home,
                                     "--size", size, "--scale", std::to_string(scale)};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // Loopback is the network here, as make run has it. In a sanitizer build the game keeps its memory
    // checks but not the leak check at exit: the window system's allocations in the GL driver can only be
    // told apart with the slow unwinder, which makes a whole game in a window crawl, and deadlocks once
    // the software rasteriser's compiler registers the frames of the code it makes (the leak check runs on
    // the game's code in the suites that launch it in-process).
    const ScopedEnvironment network("VANTOR_NETWORK", "wifi");
    const ScopedEnvironment sanitizer("ASAN_OPTIONS", "detect_leaks=0");
    const ScopedEnvironment leaks("LSAN_OPTIONS", nullptr);
    place.reset();
    const int spawned = posix_spawn(&pid, VANTOR_EXECUTABLE, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        pid = -1;
    ASSERT_EQ(spawned, 0);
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

host::RgbaImage WindowGameTest::settledCapture(double seconds)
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

} // namespace windowgame
