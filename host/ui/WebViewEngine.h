// What a web view holds of the engine, for the view's own files (WebView.cpp: pages, navigation, scripts and
// drawing; WebViewInput.cpp: touches, the wheel and the keys).
#pragma once

#include "ui/WebEngineGtk.h"
#include "ui/WebView.h"

#include <gtk/gtk.h>

#include <string>

namespace host {
namespace ui {

// An address as a log line or a failure's message may show it: without its query and fragment, where a
// page's address carries signs and tokens (DECISIONS D30).
inline std::string addressForLog(const std::string &url)
{
    return url.substr(0, url.find_first_of("?#"));
}

struct WebView::Engine
{
    explicit Engine(WebView &view);
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // False (the reason in `error`) when the engine's view could not be made.
    bool make(std::string *error);

    // Sends a synthesized event to the WebKit view, as if the person gave it; takes the event.
    void send(GdkEvent *event);
    // A key pressed and released, by its keyval, with `state` held (GdkModifierType).
    void pressKey(guint keyval, guint state = 0);
    // Waits (the engine's events alone, a second at most) until the page has taken every key and tap sent:
    // what is sent to it another way (a script, an edit) comes after them.
    void waitForInput();
    // Runs `script` in the page; `done` (may be empty) hears its value, or nullptr when it gave none.
    void evaluate(const std::string &script, std::function<void(JSCValue *)> done);

    WebView &owner;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    WebKitUserContentManager *content = nullptr;
    // The offscreen window's size in pixels, and the page's zoom, as last set.
    int pixelWidth = 0;
    int pixelHeight = 0;
    double zoom = 0;
    // Keys and pointer releases sent, and those the page said it was given.
    uint64_t inputSent = 0;
    uint64_t inputTaken = 0;
    // The screen has a visual with alpha: the page's clear parts stay clear.
    bool clearBackground = false;
    // The owner's own loads, as the engine reports them back. The engine tells no load from another in its
    // reports, only their order: the navigation it asks about first after an own load was asked for is that
    // load's (the hook was asked already), and a start reported before it belongs to a load that went before.
    // An own load was asked for (the engine called).
    void ownLoadAsked();
    // A navigation that is no redirect: true when it is an own load's, and then `use` says whether it is still
    // wanted (not stopped, not replaced by a later one).
    bool ownDecision(bool *use);
    // The start of a load: true when it is one the view began already or one stopped before it started.
    bool knownStart();
    // The view stopped its load.
    void stopped();
    // No own load is on its way: what the engine reports is the load the view tells of.
    bool settled() const { return ownDecisionsAwaited == 0 && !ownStartAwaited; }

    int ownDecisionsAwaited = 0;
    bool ownDecisionWanted = false;
    bool ownStartAwaited = false;
    bool staleStartExpected = false;
    // The engine holds a title the page told since it came (it may hear of it a moment after the load).
    bool titleTold = false;
    // The watch over the page (WebView::watch), and what it knows of the page's process: up once a page of it
    // came, and whether the question it was last asked (sent at `askedAt`) is still unanswered.
    guint watchTimer = 0;
    bool processUp = false;
    bool questionOut = false;
    double askedAt = 0;
    double lastWatch = 0;
    uint64_t questions = 0;
    // Why the view ended the page's process itself, for the failure that follows.
    std::string endReason;
    // The hook refused a redirect of the load in progress, or its content could not be shown: the load's
    // failure says so.
    std::string interruption;
};

} // namespace ui
} // namespace host
