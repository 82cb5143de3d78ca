#include "ui/WebView.h"

#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "log/LogLevel.h"
#include "ui/Screen.h"
#include "ui/WebEngine.h"
#include "ui/WebViewEngine.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace host {
namespace ui {

namespace {

// The page tells the view whether a field that takes typing has the focus, as the focus moves in any of its
// frames, so that the view takes the keys exactly then; and it tells of each key and each release of the
// pointer it is given, so that the view knows when the input it sent has all been taken (the engine sends input
// one event after another, while a script, an edit or the game's end would overtake it).
const char *const kFocusScript = R"JS(
(function () {
  function takesTyping(e) {
    if (!e) return false;
    if (e.isContentEditable) return true;
    if (e.disabled || e.readOnly) return false;
    if (e.tagName === 'TEXTAREA') return true;
    if (e.tagName !== 'INPUT') return false;
    var kinds = ['', 'text', 'password', 'email', 'number', 'search', 'tel', 'url'];
    return kinds.indexOf((e.getAttribute('type') || '').toLowerCase()) >= 0;
  }
  function tell() {
    try { window.webkit.messageHandlers.vantorFocus.postMessage(takesTyping(document.activeElement)); } catch (x) {}
  }
  document.addEventListener('focusin', tell, true);
  document.addEventListener('focusout', function () { setTimeout(tell, 0); }, true);
  function taken() { try { window.webkit.messageHandlers.vantorInput.postMessage(0); } catch (x) {} }
  window.addEventListener('keydown', taken, true);
  window.addEventListener('mouseup', taken, true);
})();
)JS";

// Where a scroll indicator is hidden, both are drawn as the page's own thin bars (the engine draws none of
// its own once a page styles them), the hidden one with no room: the page still scrolls that way.
std::string indicatorStyle(bool vertical, bool horizontal)
{
    return std::string("::-webkit-scrollbar { width: 4px !important; height: 4px !important; "
                       "background: transparent !important; }\n"
                       "::-webkit-scrollbar-thumb { background: rgba(0, 0, 0, 0.4) !important; "
                       "border-radius: 2px !important; }\n") +
           (vertical ? "" : "::-webkit-scrollbar:vertical { width: 0 !important; }\n") +
           (horizontal ? "" : "::-webkit-scrollbar:horizontal { height: 0 !important; }\n");
}

// How often the view watches its page (WebView::watch), how often it asks the page's process a question, and
// the gap between two watches that says the main thread was held up elsewhere.
constexpr guint kWatchMilliseconds = 250;
constexpr double kQuestionSeconds = 1.0;
constexpr double kWatchGapSeconds = 1.0;

double monotonicSeconds()
{
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

// Calls into the owner wait while a script's value is awaited (any wait that spins the engine alone).
int &engineWaits()
{
    static int depth = 0;
    return depth;
}

std::string urlScheme(const std::string &url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::string();
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// What a page may go to: the web's own schemes, and the SDK's ios:// actions, which the hook answers and the
// engine never loads. Anything else (file://, a custom app's scheme) is refused without asking.
bool mayNavigateTo(const std::string &url)
{
    const std::string scheme = urlScheme(url);
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data" || scheme == "ios";
}

// What the owner may load itself.
bool mayLoad(const std::string &url)
{
    const std::string scheme = urlScheme(url);
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data";
}

WebView::NavigationType typeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return WebView::NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return WebView::NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return WebView::NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return WebView::NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return WebView::NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
        break;
    }
    return WebView::NavigationType::Other;
}

// The page's own agent string: a phone's browser on the device the game runs as, so that a site serves the
// pages it serves to a phone (DECISIONS D53).
std::string userAgent()
{
    const DeviceProfile device = DeviceProfile::current();
    std::string version = device.systemVersion;
    std::replace(version.begin(), version.end(), '.', '_');
    const bool pad = device.idiom == DeviceIdiom::Pad;
    return std::string("Mozilla/5.0 (") + (pad ? "iPad; CPU OS " : "iPhone; CPU iPhone OS ") + version +
           " like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}

// A decision of the engine's, answered once: ignored when it goes unanswered.
class HeldDecision
{
public:
    explicit HeldDecision(WebKitPolicyDecision *decision)
        : m_decision(WEBKIT_POLICY_DECISION(g_object_ref(decision)))
    {
    }
    HeldDecision(const HeldDecision &) = delete;
    HeldDecision &operator=(const HeldDecision &) = delete;
    ~HeldDecision()
    {
        if (m_decision) {
            webkit_policy_decision_ignore(m_decision);
            g_object_unref(m_decision);
        }
    }
    void answer(bool use)
    {
        if (!m_decision)
            return;
        if (use)
            webkit_policy_decision_use(m_decision);
        else
            webkit_policy_decision_ignore(m_decision);
        g_object_unref(m_decision);
        m_decision = nullptr;
    }

private:
    WebKitPolicyDecision *m_decision;
};

} // namespace

// The engine's signals, each with the view's engine as its data.
struct WebViewSignals
{
    static gboolean damaged(GtkWidget *, GdkEvent *event, gpointer data)
    {
        // Only the changed part of the page is drawn again (a caret, an animation): the window's pixels are
        // the view's points at the screen's scale.
        const GdkRectangle &area = event->expose.area;
        const float scale = Screen::mainScale();
        static_cast<WebView::Engine *>(data)->owner.setNeedsDisplayInRect(
            Rect{area.x / scale, area.y / scale, area.width / scale, area.height / scale});
        return FALSE;
    }

    static gboolean decidePolicy(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                                 gpointer data)
    {
        auto *engine = static_cast<WebView::Engine *>(data);
        switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            navigation(*engine, decision, false);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            navigation(*engine, decision, true);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            response(*engine, WEBKIT_RESPONSE_POLICY_DECISION(decision));
            return TRUE;
        }
        return FALSE;
    }

    static void navigation(WebView::Engine &engine, WebKitPolicyDecision *decision, bool newWindow)
    {
        WebKitNavigationAction *action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (newWindow) {
            webkit_policy_decision_ignore(decision);
            openInPlace(engine, action);
            return;
        }
        const std::string url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool redirect = webkit_navigation_action_is_redirect(action);
        const WebView::NavigationType kind = typeOf(webkit_navigation_action_get_navigation_type(action));
        bool use = false;
        if (!redirect && engine.ownDecision(&use)) {
            // The owner's own load, asked already (or a page it supplied, not asked at all).
            if (use)
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return;
        }
        if (!mayNavigateTo(url)) {
            refuseAddress(url);
            webkit_policy_decision_ignore(decision);
            return;
        }
        auto held = std::make_shared<HeldDecision>(decision);
        engine.owner.deliver([weak = engine.owner.weak_from_this(), held, url, kind, redirect] {
            // The hook may close the screen: the view is held until the answer is given.
            const std::shared_ptr<View> keep = weak.lock();
            if (!keep)
                return;
            auto *owner = static_cast<WebView *>(keep.get());
            WebView::Engine &engine = *owner->m_engine;
            const bool allowed = owner->ask(url, kind);
            if (!allowed && redirect && owner->m_loading)
                engine.interruption = "the load was interrupted by the navigation hook";
            if (allowed && !redirect)
                engine.staleStartExpected = false;
            held->answer(allowed);
        });
    }

    static void refuseAddress(const std::string &url)
    {
        std::fprintf(stderr, "host: a page's navigation to %s was refused: web pages go to http, https, about and "
                             "data addresses only\n",
                     addressForLog(url).c_str());
    }

    // A window the page asks for (a link to another target, a script's window.open) is never made: the page
    // goes on in this view, through the hook, and only where the person asked for it with a click.
    static void openInPlace(WebView::Engine &engine, WebKitNavigationAction *action)
    {
        const std::string url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!webkit_navigation_action_is_user_gesture(action)) {
            debugLog("host: a page's window for %s was refused: no click asked for it", addressForLog(url).c_str());
            return;
        }
        if (!mayNavigateTo(url)) {
            refuseAddress(url);
            return;
        }
        const WebView::NavigationType kind = typeOf(webkit_navigation_action_get_navigation_type(action));
        engine.owner.deliver([weak = engine.owner.weak_from_this(), url, kind] {
            const std::shared_ptr<View> keep = weak.lock();
            if (!keep)
                return;
            auto *owner = static_cast<WebView *>(keep.get());
                    if (owner->ask(url, kind) && owner->beginLoad(true)) {
                webkit_web_view_load_uri(owner->m_engine->view, url.c_str());
                owner->m_engine->ownLoadAsked();
            }
        });
    }

    static void response(WebView::Engine &engine, WebKitResponsePolicyDecision *decision)
    {
        if (webkit_response_policy_decision_is_mime_type_supported(decision)) {
            webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
            return;
        }
        // What the engine cannot show would be a download: never.
        WebKitURIResponse *response = webkit_response_policy_decision_get_response(decision);
        const char *type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
        if (webkit_response_policy_decision_is_main_frame_main_resource(decision) && engine.owner.m_loading)
            engine.interruption = std::string("the page's content (") + (type ? type : "of no type") +
                                  ") cannot be shown";
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    }

    static void loadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer data)
    {
        WebView &owner = static_cast<WebView::Engine *>(data)->owner;
        WebView::Engine &engine = *owner.m_engine;
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            // A load the page began (a link, a form, a script): it is told now.
            if (!engine.knownStart())
                owner.beginLoad(false);
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            if (const char *uri = webkit_web_view_get_uri(view))
                owner.m_currentUrl = uri;
            engine.processUp = true;
            engine.titleTold = false;
            // A new page: no field of it has the focus yet, and its own width decides its fit.
            engine.inputTaken = engine.inputSent;
            owner.m_fitScale = 1.0f;
            owner.fitEngineToFrame();
            owner.deliver([&owner] { owner.pageFocusChanged(false); });
            break;
        case WEBKIT_LOAD_FINISHED:
            if (owner.m_loading && engine.settled())
                owner.finishLoad();
            break;
        }
    }

    static gboolean loadFailed(WebKitWebView *, WebKitLoadEvent, gchar *uri, GError *error, gpointer data)
    {
        auto *engine = static_cast<WebView::Engine *>(data);
        WebView &owner = engine->owner;
        // A load stopped by a newer one, or by the owner, has said all it will.
        const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
        if (owner.m_loading && engine->settled() && (!cancelled || !engine->interruption.empty())) {
            std::string message = engine->interruption.empty() ? std::string(error->message) : engine->interruption;
            if (engine->interruption.empty() && uri)
                message += " (" + addressForLog(uri) + ")";
            owner.failLoad(message);
        }
        // No error page of the engine's own: the owner shows the failure as it sees fit.
        return TRUE;
    }

    static void uriChanged(WebKitWebView *view, GParamSpec *, gpointer data)
    {
        // A move inside the page (an anchor, the history a script pushes): no load, a new address.
        WebView &owner = static_cast<WebView::Engine *>(data)->owner;
        const char *uri = webkit_web_view_get_uri(view);
        if (!webkit_web_view_is_loading(view) && uri && !owner.m_currentUrl.empty())
            owner.m_currentUrl = uri;
    }

    static void titleChanged(WebKitWebView *view, GParamSpec *, gpointer data)
    {
        const char *title = webkit_web_view_get_title(view);
        static_cast<WebView::Engine *>(data)->titleTold = title && *title;
    }

    static void processEnded(WebKitWebView *, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        auto *engine = static_cast<WebView::Engine *>(data);
        WebView &owner = engine->owner;
        std::string why = engine->endReason;
        if (why.empty())
            why = reason == WEBKIT_WEB_PROCESS_CRASHED                    ? "it crashed"
                  : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it passed its memory limit"
                                                                       : "it was ended";
        engine->endReason.clear();
        engine->processUp = false;
        engine->questionOut = false;
        // Nothing more comes of the loads the process had: the next load starts afresh in a new one.
        engine->ownDecisionsAwaited = 0;
        engine->ownDecisionWanted = false;
        engine->ownStartAwaited = false;
        engine->staleStartExpected = false;
        if (webengine::ending())
            return;
        std::fprintf(stderr, "host: a web page's process ended (%s)\n", why.c_str());
        owner.setNeedsDisplay();
        // The page shown or loading is gone, whether it had finished or not: the owner hears it failed.
        owner.failLoad("the page's process ended: " + why);
    }

    static gboolean watch(gpointer data)
    {
        static_cast<WebView::Engine *>(data)->owner.watch();
        return G_SOURCE_CONTINUE;
    }

    static void inputMessage(WebKitUserContentManager *, WebKitJavascriptResult *, gpointer data)
    {
        ++static_cast<WebView::Engine *>(data)->inputTaken;
    }

    static void focusMessage(WebKitUserContentManager *, WebKitJavascriptResult *result, gpointer data)
    {
        WebView &owner = static_cast<WebView::Engine *>(data)->owner;
        JSCValue *value = webkit_javascript_result_get_js_value(result);
        const bool field = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        owner.deliver([&owner, field] { owner.pageFocusChanged(field); });
    }

    // A page never opens a window, a dialog or a menu of the engine's own: what it would ask a person (a
    // script's alert, confirm or prompt, a permission, a password, a file, a colour, a choice of a list) is
    // answered no.
    static GtkWidget *create(WebKitWebView *, WebKitNavigationAction *action, gpointer data)
    {
        openInPlace(*static_cast<WebView::Engine *>(data), action);
        return nullptr;
    }
    static gboolean scriptDialog(WebKitWebView *, WebKitScriptDialog *dialog, gpointer)
    {
        debugLog("host: a page's script dialog was refused: %s", webkit_script_dialog_get_message(dialog));
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM ||
            webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        return TRUE;
    }
    static gboolean permission(WebKitWebView *, WebKitPermissionRequest *request, gpointer)
    {
        debugLog("host: a page's request for a permission was refused");
        webkit_permission_request_deny(request);
        return TRUE;
    }
    static gboolean authenticate(WebKitWebView *, WebKitAuthenticationRequest *request, gpointer data)
    {
        auto *engine = static_cast<WebView::Engine *>(data);
        webkit_authentication_request_cancel(request);
        if (engine->owner.m_loading)
            engine->interruption = "the page asks for a password, which web pages here are not given";
        webkit_web_view_stop_loading(engine->view);
        return TRUE;
    }
    static gboolean contextMenu(WebKitWebView *, WebKitContextMenu *, GdkEvent *, WebKitHitTestResult *, gpointer)
    {
        return TRUE;
    }
    static gboolean optionMenu(WebKitWebView *, WebKitOptionMenu *menu, GdkEvent *, GdkRectangle *, gpointer)
    {
        webkit_option_menu_close(menu);
        return TRUE;
    }
    static gboolean fileChooser(WebKitWebView *, WebKitFileChooserRequest *request, gpointer)
    {
        webkit_file_chooser_request_cancel(request);
        return TRUE;
    }
    static gboolean colorChooser(WebKitWebView *, WebKitColorChooserRequest *request, gpointer)
    {
        webkit_color_chooser_request_cancel(request);
        return TRUE;
    }
    static gboolean refused(WebKitWebView *, gpointer) { return TRUE; }
    static gboolean print(WebKitWebView *, WebKitPrintOperation *, gpointer) { return TRUE; }
    static gboolean notification(WebKitWebView *, WebKitNotification *note, gpointer)
    {
        webkit_notification_close(note);
        return TRUE;
    }
};

WebView::Engine::Engine(WebView &view)
    : owner(view)
{
}

WebView::Engine::~Engine()
{
    if (watchTimer)
        g_source_remove(watchTimer);
    if (view) {
        g_signal_handlers_disconnect_by_data(view, this);
        webengine::removeView(view);
    }
    if (content) {
        g_signal_handlers_disconnect_by_data(content, this);
        webkit_user_content_manager_unregister_script_message_handler(content, "vantorFocus");
        webkit_user_content_manager_unregister_script_message_handler(content, "vantorInput");
    }
    if (window) {
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_widget_destroy(window);
    }
    if (content)
        g_object_unref(content);
}

bool WebView::Engine::make(std::string *error)
{
    if (!WebEngine::start(error) || !WebEngine::canStartWebProcess(error))
        return false;
    content = webkit_user_content_manager_new();
    WebKitUserScript *focus = webkit_user_script_new(kFocusScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, focus);
    webkit_user_script_unref(focus);
    g_signal_connect(content, "script-message-received::vantorFocus", G_CALLBACK(WebViewSignals::focusMessage), this);
    g_signal_connect(content, "script-message-received::vantorInput", G_CALLBACK(WebViewSignals::inputMessage), this);
    webkit_user_content_manager_register_script_message_handler(content, "vantorFocus");
    webkit_user_content_manager_register_script_message_handler(content, "vantorInput");

    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webengine::context(),
                                        "user-content-manager", content, nullptr));
    WebKitSettings *settings = webkit_web_view_get_settings(view);
    webkit_settings_set_user_agent(settings, userAgent().c_str());
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // A wheel notch or a drag moves the page at once, as the game's own lists move.
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Pages are given no camera or microphone.
    webkit_settings_set_enable_media_stream(settings, FALSE);
    webkit_settings_set_enable_webrtc(settings, FALSE);

    window = gtk_offscreen_window_new();
    GdkVisual *visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    clearBackground = visual != nullptr;
    if (visual)
        gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    // The page's own background shows where it has one; elsewhere the view's (clear for the game's panel),
    // drawn under the page by the view tree. Without a visual with alpha the page is opaque white.
    const GdkRGBA background{1, 1, 1, clearBackground ? 0.0 : 1.0};
    webkit_web_view_set_background_color(view, &background);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    g_signal_connect(window, "damage-event", G_CALLBACK(WebViewSignals::damaged), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(WebViewSignals::decidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(WebViewSignals::loadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(WebViewSignals::loadFailed), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(WebViewSignals::uriChanged), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(WebViewSignals::titleChanged), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(WebViewSignals::processEnded), this);
    g_signal_connect(view, "create", G_CALLBACK(WebViewSignals::create), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(WebViewSignals::scriptDialog), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(WebViewSignals::permission), this);
    g_signal_connect(view, "authenticate", G_CALLBACK(WebViewSignals::authenticate), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(WebViewSignals::contextMenu), this);
    g_signal_connect(view, "show-option-menu", G_CALLBACK(WebViewSignals::optionMenu), this);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(WebViewSignals::fileChooser), this);
    g_signal_connect(view, "run-color-chooser", G_CALLBACK(WebViewSignals::colorChooser), this);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(WebViewSignals::refused), this);
    g_signal_connect(view, "print", G_CALLBACK(WebViewSignals::print), this);
    g_signal_connect(view, "show-notification", G_CALLBACK(WebViewSignals::notification), this);
    webengine::addView(view, [this] { return inputTaken >= inputSent; });
    lastWatch = monotonicSeconds();
    watchTimer = g_timeout_add(kWatchMilliseconds, WebViewSignals::watch, this);
    return true;
}

void WebView::Engine::ownLoadAsked()
{
    ++ownDecisionsAwaited;
    ownDecisionWanted = true;
}

bool WebView::Engine::ownDecision(bool *use)
{
    if (ownDecisionsAwaited == 0)
        return false;
    // Of several own loads asked for in a row, the last is the one wanted.
    *use = --ownDecisionsAwaited == 0 && ownDecisionWanted;
    if (*use) {
        ownStartAwaited = true;
        // A load that went before would have reported its start already.
        staleStartExpected = false;
    }
    return true;
}

bool WebView::Engine::knownStart()
{
    if (ownStartAwaited) {
        ownStartAwaited = false;
        return true;
    }
    if (staleStartExpected || ownDecisionsAwaited > 0) {
        staleStartExpected = false;
        return true;
    }
    return false;
}

void WebView::Engine::stopped()
{
    // A load stopped after its navigation was let go may still report its start.
    if (ownStartAwaited)
        staleStartExpected = true;
    ownStartAwaited = false;
    ownDecisionWanted = false;
}

void WebView::Engine::evaluate(const std::string &script, std::function<void(JSCValue *)> done)
{
    auto *callback = new std::function<void(JSCValue *)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<std::function<void(JSCValue *)>> call(static_cast<std::function<void(JSCValue *)> *>(data));
            JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (*call)
                (*call)(value);
            if (value)
                g_object_unref(value);
        },
        callback);
}

std::shared_ptr<WebView> WebView::create(const Rect &frame)
{
    return std::shared_ptr<WebView>(new WebView(frame));
}

WebView::WebView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
}

WebView::~WebView() = default;

bool WebView::isKindOfClass(const std::string &className) const
{
    return className == "WebView" || View::isKindOfClass(className);
}

bool WebView::ensureEngine(std::string *error)
{
    if (m_engine)
        return true;
    auto engine = std::make_unique<Engine>(*this);
    if (!engine->make(error))
        return false;
    m_engine = std::move(engine);
    if (!m_showsVerticalIndicator || !m_showsHorizontalIndicator) {
        WebKitUserStyleSheet *style = webkit_user_style_sheet_new(
            indicatorStyle(m_showsVerticalIndicator, m_showsHorizontalIndicator).c_str(),
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(m_engine->content, style);
        webkit_user_style_sheet_unref(style);
    }
    fitEngineToFrame();
    gtk_widget_show_all(m_engine->window);
    return true;
}

bool WebView::ask(const std::string &url, NavigationType type)
{
    if (!m_shouldStart)
        return true;
    // The hook may replace the page or close the screen: the view is held meanwhile.
    const std::shared_ptr<View> keep = shared_from_this();
    const ShouldStartHandler hook = m_shouldStart;
    return hook(url, type);
}

bool WebView::beginLoad(bool own)
{
    if (own)
        stopLoading();
    m_loading = true;
    m_loadBegan = monotonicSeconds();
    if (m_engine)
        m_engine->interruption.clear();
    const uint64_t load = ++m_loadCount;
    const std::shared_ptr<View> keep = shared_from_this();
    deliver([this] {
        if (m_didStart) {
            const Handler handler = m_didStart;
            handler(*this);
        }
    });
    // The start callback may have begun another load or stopped this one.
    return m_loading && m_loadCount == load;
}

void WebView::finishLoad()
{
    m_loading = false;
    setNeedsDisplay();
    if (m_scalesPageToFit && m_engine) {
        const std::weak_ptr<View> weak = shared_from_this();
        m_engine->evaluate("document.documentElement.scrollWidth", [weak](JSCValue *value) {
            std::shared_ptr<View> view = weak.lock();
            if (!view || !value || !jsc_value_is_number(value))
                return;
            auto *self = static_cast<WebView *>(view.get());
            const double pageWidth = jsc_value_to_double(value) * self->m_fitScale;
            const float width = self->frame().width;
            if (pageWidth > width + 0.5 && width > 0) {
                self->m_fitScale = static_cast<float>(self->m_fitScale * width / pageWidth);
                self->fitEngineToFrame();
            }
        });
    }
    deliver([this] {
        if (m_didFinish) {
            const Handler handler = m_didFinish;
            handler(*this);
        }
    });
}

void WebView::failLoad(const std::string &error)
{
    m_loading = false;
    // The screen that shows the view hears of the failure and shows it as it sees fit (a load its own
    // navigation hook interrupted is no failure to it at all).
    debugLog("host: web view load failed: %s", error.c_str());
    deliver([this, error] {
        if (m_didFail) {
            const FailHandler handler = m_didFail;
            handler(*this, error);
        }
    });
}

void WebView::watch()
{
    Engine &engine = *m_engine;
    const double now = monotonicSeconds();
    // A main thread held up elsewhere (the game busy, the process stopped) heard no answer meanwhile either:
    // that time is not the page's.
    if (now - engine.lastWatch > kWatchGapSeconds)
        engine.askedAt += now - engine.lastWatch;
    engine.lastWatch = now;
    if (m_loading && m_loadTimeout > 0 && now - m_loadBegan >= m_loadTimeout) {
        const std::shared_ptr<View> keep = shared_from_this();
        char why[96];
        std::snprintf(why, sizeof why, "the page did not finish loading within %g s", m_loadTimeout);
        stopLoading();
        failLoad(why);
    }
    if (!engine.processUp)
        return;
    if (engine.questionOut) {
        if (now - engine.askedAt < kUnresponsiveSeconds)
            return;
        // A script in an endless loop holds the page's process: nothing else ends it.
        engine.endReason = "it stopped answering";
        engine.processUp = false;
        webkit_web_view_terminate_web_process(engine.view);
        return;
    }
    if (now - engine.askedAt < kQuestionSeconds)
        return;
    // The page's process answers a script of nothing as soon as it is free to.
    engine.questionOut = true;
    engine.askedAt = now;
    const uint64_t question = ++engine.questions;
    const std::weak_ptr<View> weak = shared_from_this();
    engine.evaluate("0", [weak, question](JSCValue *) {
        const std::shared_ptr<View> view = weak.lock();
        auto *self = static_cast<WebView *>(view.get());
        if (self && self->m_engine && self->m_engine->questions == question)
            self->m_engine->questionOut = false;
    });
}

void WebView::deliver(std::function<void()> call)
{
    if (engineWaits() == 0 && m_delivered.empty()) {
        call();
        return;
    }
    m_delivered.push_back(std::move(call));
    if (!m_deliveryPosted) {
        m_deliveryPosted = true;
        const std::weak_ptr<View> weak = shared_from_this();
        MainQueue::shared().post([weak] {
            if (std::shared_ptr<View> view = weak.lock())
                static_cast<WebView *>(view.get())->runDelivered();
        });
    }
}

void WebView::runDelivered()
{
    m_deliveryPosted = false;
    const std::shared_ptr<View> keep = shared_from_this();
    while (!m_delivered.empty() && engineWaits() == 0) {
        const std::function<void()> call = std::move(m_delivered.front());
        m_delivered.erase(m_delivered.begin());
        call();
    }
    if (!m_delivered.empty() && !m_deliveryPosted) {
        m_deliveryPosted = true;
        const std::weak_ptr<View> weak = shared_from_this();
        MainQueue::shared().post([weak] {
            if (std::shared_ptr<View> view = weak.lock())
                static_cast<WebView *>(view.get())->runDelivered();
        });
    }
}

bool WebView::loadRequest(const std::string &url)
{
    // The hook, or the start callback, may close the screen that holds the view.
    const std::shared_ptr<View> keep = shared_from_this();
    if (!ask(url, NavigationType::Other))
        return false;
    if (!beginLoad(true))
        return true;
    std::string error;
    if (!mayLoad(url)) {
        failLoad("unsupported URL");
    } else if (!ensureEngine(&error)) {
        failLoad(error);
    } else {
        // The engine's own start is not the page's time.
        m_loadBegan = monotonicSeconds();
        webkit_web_view_load_uri(m_engine->view, url.c_str());
        m_engine->ownLoadAsked();
    }
    return true;
}

void WebView::loadHTMLString(const std::string &html, const std::string &baseUrl)
{
    const std::shared_ptr<View> keep = shared_from_this();
    if (!beginLoad(true))
        return;
    std::string error;
    if (!ensureEngine(&error)) {
        failLoad(error);
        return;
    }
    m_loadBegan = monotonicSeconds();
    webkit_web_view_load_html(m_engine->view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
    m_engine->ownLoadAsked();
}

bool WebView::canGoBack() const
{
    return m_engine && webkit_web_view_can_go_back(m_engine->view);
}

bool WebView::canGoForward() const
{
    return m_engine && webkit_web_view_can_go_forward(m_engine->view);
}

namespace {

std::string historyUrl(WebKitWebView *view, int step)
{
    WebKitBackForwardListItem *item =
        webkit_back_forward_list_get_nth_item(webkit_web_view_get_back_forward_list(view), step);
    return item ? webkit_back_forward_list_item_get_uri(item) : std::string();
}

} // namespace

bool WebView::goBack()
{
    return goInHistory(-1);
}

bool WebView::goForward()
{
    return goInHistory(1);
}

bool WebView::goInHistory(int step)
{
    // The hook, or the start callback, may close the screen that holds the view.
    const std::shared_ptr<View> keep = shared_from_this();
    if (!(step < 0 ? canGoBack() : canGoForward()) ||
        !ask(historyUrl(m_engine->view, step), NavigationType::BackForward) || !beginLoad(true))
        return false;
    if (step < 0)
        webkit_web_view_go_back(m_engine->view);
    else
        webkit_web_view_go_forward(m_engine->view);
    m_engine->ownLoadAsked();
    return true;
}

bool WebView::reload()
{
    // The hook, or the start callback, may close the screen that holds the view.
    const std::shared_ptr<View> keep = shared_from_this();
    if (!m_engine || m_currentUrl.empty() || !ask(m_currentUrl, NavigationType::Reload) || !m_engine ||
        !beginLoad(true))
        return false;
    webkit_web_view_reload(m_engine->view);
    m_engine->ownLoadAsked();
    return true;
}

void WebView::stopLoading()
{
    const bool wasLoading = m_loading;
    m_loading = false;
    if (m_engine) {
        m_engine->stopped();
        if (wasLoading)
            webkit_web_view_stop_loading(m_engine->view);
    }
}

std::string WebView::stringByEvaluatingJavaScript(const std::string &script)
{
    if (!m_engine)
        return std::string();
    std::string trimmed;
    for (char c : script) {
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ';')
            trimmed += c;
    }
    // The title as the engine keeps it, once the page told one: at once, whatever the page does meanwhile.
    // Until then (the page's title can come a moment after its load ended, or it has none) the page is asked.
    if (trimmed == "document.title" && m_engine->titleTold) {
        const char *title = webkit_web_view_get_title(m_engine->view);
        return title ? title : std::string();
    }
    fitEngineToFrame();
    struct Answer
    {
        bool done = false;
        std::string text;
    };
    // Held by the engine's answer too, which may come after the wait gave up.
    auto answer = std::make_shared<Answer>();
    m_engine->evaluate(script, [answer](JSCValue *value) {
        answer->done = true;
        if (value && (jsc_value_is_string(value) || jsc_value_is_number(value) || jsc_value_is_boolean(value))) {
            char *text = jsc_value_to_string(value);
            answer->text = text ? text : "";
            g_free(text);
        }
    });
    ++engineWaits();
    const bool answered = webengine::spinUntil([&] { return answer->done; }, kScriptSeconds);
    --engineWaits();
    if (!answered)
        debugLog("host: a page's script gave no value within %.0f s", kScriptSeconds);
    return answered ? answer->text : std::string();
}

void WebView::runScript(const std::string &script)
{
    if (m_engine)
        m_engine->evaluate(script, nullptr);
}

void WebView::setScalesPageToFit(bool scales)
{
    m_scalesPageToFit = scales;
    if (!scales && m_fitScale != 1.0f) {
        m_fitScale = 1.0f;
        fitEngineToFrame();
    }
}

void WebView::setShowsScrollIndicators(bool vertical, bool horizontal)
{
    if (m_engine && (vertical != m_showsVerticalIndicator || horizontal != m_showsHorizontalIndicator)) {
        // The engine keeps a page's scroll bars as the first page of the view had them.
        std::fprintf(stderr, "host: a web view's scroll indicators are set before its first page; this change is "
                             "not taken\n");
        return;
    }
    m_showsVerticalIndicator = vertical;
    m_showsHorizontalIndicator = horizontal;
}

float WebView::pageScale() const
{
    return m_fitScale;
}

void WebView::fitEngineToFrame()
{
    if (!m_engine)
        return;
    const float scale = Screen::mainScale();
    const int width = std::max(1, static_cast<int>(std::lround(frame().width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(frame().height * scale)));
    if (width != m_engine->pixelWidth || height != m_engine->pixelHeight) {
        m_engine->pixelWidth = width;
        m_engine->pixelHeight = height;
        gtk_widget_set_size_request(m_engine->window, width, height);
        gtk_window_resize(GTK_WINDOW(m_engine->window), width, height);
        // At once, not at GTK's next layout: the page is told its new size before anything sent to it after
        // this (a script reading where things are, a tap).
        GtkAllocation allocation{0, 0, width, height};
        gtk_widget_size_allocate(m_engine->window, &allocation);
    }
    // A CSS pixel is a point, drawn at the screen's scale (less where the page is scaled to fit).
    const double zoom = static_cast<double>(scale) * m_fitScale;
    if (zoom != m_engine->zoom) {
        m_engine->zoom = zoom;
        webkit_web_view_set_zoom_level(m_engine->view, zoom);
    }
}

Point WebView::enginePoint(const Point &viewPoint) const
{
    const float scale = Screen::mainScale();
    return Point{viewPoint.x * scale, viewPoint.y * scale};
}

void WebView::draw(cairo_t *cr, float width, float height)
{
    if (!m_engine)
        return;
    fitEngineToFrame();
    cairo_surface_t *surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(m_engine->window));
    if (!surface)
        return;
    // The overlay is drawn in points at the screen's scale: the window's pixels land on the overlay's.
    const double scale = Screen::mainScale();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void WebView::layoutSubviews()
{
    fitEngineToFrame();
}

} // namespace ui
} // namespace host
