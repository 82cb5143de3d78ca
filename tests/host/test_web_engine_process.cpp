// The web engine as the game's process has it, through a small program that shows a page as the game does
// (tests/web_driver): its state in the game's home across starts and nowhere else, no process of its own left
// once the game ends or is killed, an X error on its own connection, and no display at all.
#include "LoopbackHttpServer.h"
#include "support/ChildProcess.h"
#include "support/EngineDisplay.h"
#include "support/HtmlReply.h"
#include "support/WebPage.h"

#include "ui/WebEngine.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

using loopbackhttp::LoopbackHttpServer;
using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

using testsupport::html;

namespace {

namespace fs = std::filesystem;

class WebEngineProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // The driver draws on the program's own display, which the engine's start brings up.
        ASSERT_TRUE(host::ui::WebEngine::start(&error)) << error;
        char pattern[] = "/tmp/vantor-web-driver-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
        server.route("GET", "/set", [](const RecordedRequest &) {
            ScriptedReply reply = html("<title>set</title>");
            reply.headers.emplace_back("Set-Cookie", "session=s1; Max-Age=3600; Path=/");
            return reply;
        });
        server.route("GET", "/read", html("<title>read</title>"));
        // A page whose script holds its process for good once it has loaded.
        server.route("GET", "/spin", html("<title>spin</title><script>onload = function () { setTimeout(function () { "
                                          "while (true) {} }, 0); };</script>"));
        server.route("GET", "/button", html("<body style='margin:0'><button style='width:100px; height:50px' "
                                            "onclick=\"document.cookie = 'tapped=1; max-age=3600; path=/'\">b</button>"
                                            "</body>"));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The driver's environment: this program's, with DISPLAY as given (unset when empty) and the desktop's
    // own directories pointed at `outside`.
    std::vector<std::string> environment(const std::string &display) const
    {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "HOME" && name.rfind("XDG_", 0) != 0)
                env.push_back(entry);
        }
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        env.push_back("HOME=" + root + "/outside");
        env.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
        return env;
    }
    // Starts the driver on `home` (under the test's root) for `path` of the server.
    pid_t start(const std::string &home, const std::string &path, const std::vector<std::string> &more = {},
                const std::string &display = testsupport::engineDisplay())
    {
        fs::create_directories(root + "/outside");
        fs::create_directories(root + "/runtime");
        ::chmod((root + "/runtime").c_str(), 0700);
        std::vector<std::string> args{WEB_PAGE_DRIVER_EXE, "--home", root + "/" + home, "--url", server.url(path)};
        args.insert(args.end(), more.begin(), more.end());
        const std::vector<std::string> env = environment(display);
        std::vector<char *> envp;
        for (const std::string &entry : env)
            envp.push_back(const_cast<char *>(entry.c_str()));
        envp.push_back(nullptr);
        output = root + "/driver-" + std::to_string(++runs) + ".txt";
        return testsupport::startProgram(args, output, testsupport::OutputFile::Anew, envp.data());
    }
    // Runs the driver to its end; its output.
    std::string run(const std::string &home, const std::string &path, const std::vector<std::string> &more = {},
                    const std::string &display = testsupport::engineDisplay())
    {
        testsupport::ChildGuard child(start(home, path, more, display));
        const std::optional<int> status = child.wait();
        EXPECT_TRUE(status && testsupport::exitStatus(*status) == 0) << testsupport::readAll(output);
        return testsupport::readAll(output);
    }
    std::string cookieOfLast(const std::string &path) const
    {
        const std::vector<RecordedRequest> seen = server.requestsTo(path);
        return seen.empty() ? "(no request)" : seen.back().header("Cookie");
    }
    // Every file under `dir`.
    static std::vector<std::string> filesUnder(const std::string &dir)
    {
        std::vector<std::string> files;
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(dir, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (!it->is_directory(ignored))
                files.push_back(it->path().string());
        return files;
    }

    LoopbackHttpServer server;
    std::string root;
    std::string output;
    int runs = 0;
};

TEST_F(WebEngineProcessTest, CookiesAndStorageLastAcrossStartsOnTheirHomeOnlyAndNothingIsWrittenOutsideIt)
{
    // The last cookie is set by the page just before the game ends.
    EXPECT_NE(run("a", "/set", {"--script", "document.cookie = 'late=1; max-age=3600; path=/'; "
                                            "localStorage.setItem('kept', '存'); 'set'"})
                  .find("script: set"),
              std::string::npos);
    const std::string again = run("a", "/read", {"--script", "localStorage.getItem('kept')"});
    EXPECT_NE(again.find("finished"), std::string::npos) << again;
    EXPECT_NE(again.find("script: 存"), std::string::npos) << again;
    const std::string cookie = cookieOfLast("/read");
    EXPECT_NE(cookie.find("session=s1"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("late=1"), std::string::npos) << "a cookie set just before the end survives it: " << cookie;

    // A cookie a tap sets as the game ends, the window closed right after it.
    EXPECT_NE(run("a", "/button", {"--tap", "50,25"}).find("tapped"), std::string::npos);
    run("a", "/read");
    EXPECT_NE(cookieOfLast("/read").find("tapped=1"), std::string::npos) << cookieOfLast("/read");

    run("b", "/read");
    EXPECT_EQ(cookieOfLast("/read"), "") << "another home shares nothing";

    EXPECT_TRUE(fs::exists(root + "/a/Library/WebKit/cookies.sqlite"));
    EXPECT_EQ(filesUnder(root + "/outside"), std::vector<std::string>{}) << "nothing under $HOME";
    EXPECT_EQ(filesUnder(root + "/runtime"), std::vector<std::string>{}) << "nothing in the runtime directory";
}

TEST_F(WebEngineProcessTest, NoProcessOfTheEngineOutlivesTheGameWhetherItEndsOrIsKilled)
{
    // Also with a page whose script holds its process: the end does not wait for it past its bound.
    for (const char *page : {"/read", "/spin"})
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(std::string(page) + (killed ? " killed" : " ended"));
        fs::remove(root + "/hold/end");
        testsupport::ChildGuard child(start("hold", page, {"--hold"}));
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return testsupport::readAll(output).find("ready") != std::string::npos; }, 60))
            << testsupport::readAll(output);
        EXPECT_NE(testsupport::readAll(output).find("finished"), std::string::npos) << testsupport::readAll(output);
        const testsupport::EngineProcesses processes = testsupport::engineProcesses(child.pid());
        EXPECT_EQ(processes.web.size(), 1u);
        EXPECT_EQ(processes.network.size(), 1u);
        const auto ending = std::chrono::steady_clock::now();
        if (killed) {
            kill(child.pid(), SIGKILL);
        } else {
            std::FILE *end = std::fopen((root + "/hold/end").c_str(), "w");
            ASSERT_TRUE(end);
            std::fclose(end);
        }
        EXPECT_TRUE(child.wait());
        // The engine's end waits a second at most for the pages and the network process.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - ending).count(), 4.0);
        std::vector<int> all = processes.web;
        all.insert(all.end(), processes.network.begin(), processes.network.end());
        const auto gone = [&all] {
            for (const int pid : all) {
                const std::string stat = testsupport::readAll("/proc/" + std::to_string(pid) + "/stat");
                const size_t close = stat.rfind(')');
                if (close != std::string::npos && stat.compare(close, 3, ") Z") != 0)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(testsupport::pumpUntil(gone, 20)) << "an engine process outlived the game";
    }
}

TEST_F(WebEngineProcessTest, AnXErrorOnTheEnginesOwnConnectionDoesNotEndTheGame)
{
    const std::string said = run("x", "/read", {"--x-error"});
    EXPECT_NE(said.find("x error provoked"), std::string::npos) << said;
    EXPECT_NE(said.find("finished"), std::string::npos) << said;
}

TEST_F(WebEngineProcessTest, WithoutADisplayAPageFailsWithAClearMessage)
{
    const std::string said = run("none", "/read", {}, "");
    EXPECT_NE(said.find("failed: web pages cannot be shown: there is no X display (DISPLAY is not set)"),
              std::string::npos)
        << said;
    EXPECT_TRUE(server.requestsTo("/read").empty());
}

} // namespace
