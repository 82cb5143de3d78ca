#include "ui/WebEngine.h"

#include "device/DeviceProfile.h"
#include "dispatch/EventPump.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "gl/X11Errors.h"
#include "log/LogLevel.h"
#include "process/ProcessExit.h"
#include "ui/WebEngineGtk.h"
#include "ui/WebViewEngine.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

// GLib's own setter of the directories it reports (exported since GLib 2.60, declared in a header GLib keeps
// to itself). It changes what GLib answers in this process only, not the environment the game's sound finds
// its server through.
extern "C" void g_set_user_dirs(const char *first_dir_type, ...);

namespace host {
namespace ui {

namespace {

// Events the pump runs at most per call: a still page has none, and a busy one leaves the rest to the next
// frame instead of holding it.
constexpr int kPumpIterations = 8;
// How long the end waits for the network process to answer, after which the game ends anyway.
constexpr double kEndSeconds = 1.0;
// A page's process ends itself once it holds more than this share of the memory limit (MB), checked every
// half second: a page of any size or a script that fills memory fails, before the process passes 1 GB,
// instead of taking the machine's memory (DECISIONS D53). At half the limit it lets its caches go.
constexpr unsigned kPageMemoryLimitMB = 1024;
constexpr double kPageMemoryKillShare = 0.75;
constexpr double kPageMemoryPollSeconds = 0.5;

struct Engine
{
    std::string home;
    std::string display;
    std::function<std::string()> displaySource;
    bool running = false;
    bool ending = false;
    // Why the engine could not start: kept, so that each page asked for later fails at once and alike.
    std::string failure;
    WebKitWebContext *context = nullptr;
    WebKitWebsiteDataManager *manager = nullptr;
    std::string dataDirectory;
    std::string cacheDirectory;
    std::string runtimeDirectory;
    std::map<WebKitWebView *, std::function<bool()>> views;
};

Engine &engine()
{
    static Engine state;
    return state;
}

void setDefault(const char *name, const std::string &value)
{
    setenv(name, value.c_str(), 0);
}

// ios:// addresses are the SDK's actions, answered by a view's navigation hook; one that gets past it (a view
// without a hook) fails here, before any network could see it.
void refuseActionAddress(WebKitURISchemeRequest *request, gpointer)
{
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED,
                                        "an ios:// address is an action of the game, not a page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// A download never starts: nothing a page offers is written anywhere.
gboolean refuseDestination(WebKitDownload *download, gchar *, gpointer)
{
    webkit_download_cancel(download);
    return TRUE;
}

void refuseDownload(WebKitWebContext *, WebKitDownload *download, gpointer)
{
    WebKitURIRequest *request = webkit_download_get_request(download);
    std::fprintf(stderr, "host: a page's download of %s was refused\n",
                 request ? addressForLog(webkit_uri_request_get_uri(request)).c_str() : "(unknown)");
    g_signal_connect(download, "decide-destination", G_CALLBACK(refuseDestination), nullptr);
    webkit_download_cancel(download);
}

// The sandbox's records of its web processes (one directory each, "webkit-<pid>-<n>"): those of games no
// longer running are taken away at the start, and the game's own at its end.
void removeSandboxRecords(const std::string &runtimeDirectory, bool ownOnly)
{
    std::error_code ignored;
    const std::filesystem::path records = std::filesystem::path(runtimeDirectory) / ".flatpak";
    std::vector<std::filesystem::path> gone;
    for (const auto &entry : std::filesystem::directory_iterator(records, ignored)) {
        const std::string name = entry.path().filename().string();
        int pid = 0;
        if (std::sscanf(name.c_str(), "webkit-%d-", &pid) != 1 || pid <= 0)
            continue;
        const bool own = pid == getpid();
        if (ownOnly ? own : (!own && kill(pid, 0) != 0 && errno == ESRCH))
            gone.push_back(entry.path());
    }
    for (const std::filesystem::path &path : gone)
        std::filesystem::remove_all(path, ignored);
}

bool startGtk(const std::string &display, std::string *error)
{
    // The game's numbers and texts are read and written in the C locale: GTK keeps to it.
    gtk_disable_setlocale();
    // The game draws through X (GLFW): so does the engine, on the display named, whatever else is around.
    gdk_set_allowed_backends("x11");
    std::string option = "--display=" + display;
    char program[] = "vantor";
    char *arguments[] = {program, option.data(), nullptr};
    int count = 2;
    char **list = arguments;
    if (!gtk_init_check(&count, &list)) {
        *error = "the web engine cannot open the X display " + display;
        return false;
    }
    // GDK put its own X error handler in, which ends the process on an error it does not trap: the game's
    // goes back in, process-wide, and knows GDK's connection (DECISIONS D53).
    GdkDisplay *gdkDisplay = gdk_display_get_default();
    setWebEngineXConnection(GDK_IS_X11_DISPLAY(gdkDisplay) ? gdk_x11_display_get_xdisplay(gdkDisplay) : nullptr);
    keepXErrorsFromEndingTheGame();
    return true;
}

void makeContext(Engine &state)
{
    std::string home = state.home.empty() ? AppPaths::homeDir() : state.home;
    if (home.back() != '/')
        home += '/';
    state.dataDirectory = home + "Library/WebKit/";
    state.cacheDirectory = home + "Library/Caches/WebKit/";
    state.runtimeDirectory = state.cacheDirectory + "Runtime";
    makeDirectories(state.dataDirectory);
    makeDirectories(state.runtimeDirectory);
    ::chmod(state.runtimeDirectory.c_str(), 0700);
    // What GLib reports as the runtime directory is where the sandbox keeps its records of the web processes.
    g_set_user_dirs("XDG_RUNTIME_DIR", state.runtimeDirectory.c_str(), nullptr);
    removeSandboxRecords(state.runtimeDirectory, false);

    state.manager = webkit_website_data_manager_new("base-data-directory", state.dataDirectory.c_str(),
                                                    "base-cache-directory", state.cacheDirectory.c_str(), nullptr);
    webkit_website_data_manager_set_tls_errors_policy(state.manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(state.manager),
                                                 (state.dataDirectory + "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitMemoryPressureSettings *memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kPageMemoryLimitMB);
    webkit_memory_pressure_settings_set_kill_threshold(memory, kPageMemoryKillShare);
    webkit_memory_pressure_settings_set_poll_interval(memory, kPageMemoryPollSeconds);
    state.context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", state.manager,
                                                    "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    webkit_web_context_set_sandbox_enabled(state.context, TRUE);
    webkit_web_context_set_cache_model(state.context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    webkit_web_context_set_spell_checking_enabled(state.context, FALSE);
    webkit_web_context_register_uri_scheme(state.context, "ios", refuseActionAddress, nullptr, nullptr);
    g_signal_connect(state.context, "download-started", G_CALLBACK(refuseDownload), nullptr);

    const std::vector<std::string> languages = DeviceProfile::current().preferredLanguages();
    std::vector<const char *> names;
    for (const std::string &language : languages)
        names.push_back(language.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_preferred_languages(state.context, names.data());
}

void cookiesAnswered(GObject *source, GAsyncResult *result, gpointer data)
{
    GList *cookies = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    auto *answered = static_cast<std::shared_ptr<bool> *>(data);
    **answered = true;
    delete answered;
}

} // namespace

namespace webengine {

WebKitWebContext *context()
{
    return engine().context;
}

void addView(WebKitWebView *view, std::function<bool()> inputTaken)
{
    engine().views[view] = std::move(inputTaken);
}

void removeView(WebKitWebView *view)
{
    engine().views.erase(view);
}

bool ending()
{
    return engine().ending;
}

bool spinUntil(const std::function<bool()> &done, double seconds)
{
    if (!engine().running)
        return done();
    KeepGlContext keep;
    bool timedOut = false;
    const guint timer = g_timeout_add(static_cast<guint>(seconds * 1000), [](gpointer flag) -> gboolean {
        *static_cast<bool *>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &timedOut);
    bool held = done();
    while (!held && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
        held = done();
    }
    if (!timedOut)
        g_source_remove(timer);
    return held;
}

KeepGlContext::KeepGlContext()
    : m_display(eglGetCurrentDisplay())
    , m_draw(eglGetCurrentSurface(EGL_DRAW))
    , m_read(eglGetCurrentSurface(EGL_READ))
    , m_context(eglGetCurrentContext())
{
}

KeepGlContext::~KeepGlContext()
{
    if (m_context == EGL_NO_CONTEXT)
        return;
    if (eglGetCurrentContext() != m_context || eglGetCurrentSurface(EGL_DRAW) != m_draw ||
        eglGetCurrentSurface(EGL_READ) != m_read)
        eglMakeCurrent(m_display, m_draw, m_read, m_context);
}

} // namespace webengine

void WebEngine::setDisplay(const std::string &name)
{
    engine().display = name;
}

void WebEngine::setHome(const std::string &homeDir)
{
    engine().home = homeDir;
}

void WebEngine::setDisplaySource(std::function<std::string()> source)
{
    engine().displaySource = std::move(source);
}

void WebEngine::prepareEnvironment(const std::string &cachesDir)
{
    // The web processes draw into shared memory that the view copies from; the compositing mode would give
    // whole-page damage and four times the cost of an animation (DECISIONS D53).
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    // Nor does the engine's own side set up GL to look for a faster way to show the pages: that would take the
    // game's GL context off its thread, and end the EGL display the game shares with it.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    setDefault("GSETTINGS_BACKEND", "memory");
    // No accessibility bus: the game offers none, and GTK would otherwise look for one at each start.
    setDefault("NO_AT_BRIDGE", "1");
    // Nor do the web processes look for one: given no address they would warn at each start that none answers.
    setDefault("WEBKIT_A11Y_BUS_ADDRESS", "");
    // The game gives the page composed characters (its own keys' text): GTK's plain input method passes them
    // on as they are, where a desktop's input method would take them for keys of its own.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    // Mesa makes the cache's own directory only.
    if (!cachesDir.empty() && !std::getenv("MESA_SHADER_CACHE_DIR") && makeDirectories(cachesDir))
        setenv("MESA_SHADER_CACHE_DIR", (cachesDir + "mesa_shader_cache").c_str(), 1);
}

bool WebEngine::start(std::string *error)
{
    Engine &state = engine();
    if (state.running)
        return true;
    if (state.failure.empty()) {
        if (state.display.empty() && state.displaySource)
            state.display = state.displaySource();
        if (state.display.empty()) {
            state.failure = "web pages cannot be shown: there is no X display (DISPLAY is not set)";
        } else {
            // Not kept: DISPLAY may name the engine's display again later (a test's window closed).
            std::string mismatch;
            if (!canStartWebProcess(&mismatch)) {
                std::fprintf(stderr, "host: %s\n", mismatch.c_str());
                if (error)
                    *error = mismatch;
                return false;
            }
            webengine::KeepGlContext keep;
            if (startGtk(state.display, &state.failure)) {
                makeContext(state);
                state.running = true;
                EventPump::set(&WebEngine::pump);
                ProcessExit::atEnd(&WebEngine::end);
                debugLog("host: the web engine runs on the X display %s, its data in %s", state.display.c_str(),
                         state.dataDirectory.c_str());
                return true;
            }
        }
        std::fprintf(stderr, "host: %s\n", state.failure.c_str());
    }
    if (error)
        *error = state.failure;
    return false;
}

bool WebEngine::isRunning()
{
    return engine().running;
}

bool WebEngine::canStartWebProcess(std::string *error)
{
    const char *display = std::getenv("DISPLAY");
    if (display && engine().display == display)
        return true;
    if (error)
        *error = "web pages cannot be shown: DISPLAY (" + std::string(display ? display : "unset") +
                 ") does not name the web engine's display " + engine().display;
    return false;
}

void WebEngine::end()
{
    Engine &state = engine();
    if (!state.running)
        return;
    state.ending = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kEndSeconds);
    const auto left = [&deadline] {
        return std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
    };
    // What the pages were last given (a tap, a key) is taken, and their scripts ran on it: each page then
    // answers a script sent after it, by which time what it sent the network process (a cookie) is on its way.
    webengine::spinUntil([&state] {
        for (const auto &[view, taken] : state.views)
            if (!taken())
                return false;
        return true;
    }, left());
    auto pending = std::make_shared<size_t>(state.views.size());
    for (const auto &entry : state.views) {
        webkit_web_view_evaluate_javascript(
            entry.first, "0", 1, nullptr, nullptr, nullptr,
            [](GObject *source, GAsyncResult *result, gpointer data) {
                std::unique_ptr<std::shared_ptr<size_t>> count(static_cast<std::shared_ptr<size_t> *>(data));
                if (JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
                    g_object_unref(value);
                --**count;
            },
            new std::shared_ptr<size_t>(pending));
    }
    webengine::spinUntil([&pending] { return *pending == 0; }, left());
    // The network process writes each cookie to its file as it takes it: its answer comes after it took what
    // the pages sent before. Held by the answer too, which may come after the wait gave up.
    auto *answered = new std::shared_ptr<bool>(std::make_shared<bool>(false));
    const std::shared_ptr<bool> seen = *answered;
    webkit_cookie_manager_get_all_cookies(webkit_website_data_manager_get_cookie_manager(state.manager), nullptr,
                                          cookiesAnswered, answered);
    if (!webengine::spinUntil([&] { return *seen; }, std::max(left(), 0.2)))
        std::fprintf(stderr, "host: the web engine's network process did not answer at the end\n");
    for (const auto &entry : state.views)
        webkit_web_view_terminate_web_process(entry.first);
    // The terminations are told; the pump runs no more.
    webengine::spinUntil([] { return false; }, 0.05);
    removeSandboxRecords(state.runtimeDirectory, true);
    EventPump::set(nullptr);
}

std::string WebEngine::dataDirectory()
{
    return engine().dataDirectory;
}

std::string WebEngine::cacheDirectory()
{
    return engine().cacheDirectory;
}

void WebEngine::pump()
{
    if (!engine().running)
        return;
    webengine::KeepGlContext keep;
    for (int i = 0; i < kPumpIterations && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

} // namespace ui
} // namespace host
