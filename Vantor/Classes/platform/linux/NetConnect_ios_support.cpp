/*
 * Keeps at most one web view through a single shared object. ShowWebView drops the old view,
 * stores the start position and adjustment, and builds the new view;
 * setWebViewRotationToInterfaceOrientation then reads those stored values to place it, and can be
 * called again whenever the orientation changes. Closing and rotating do nothing while no view is
 * held. Scripts can get at the shared object's creation and release by name once
 * registerNativeClass has run.
 */
#include "platform/linux/NetConnect_ios_support.h"

#include <cstdio>

#include "tern2d_support/platform/linux/CCNativeClassRegistry.h"
#include "ui/Screen.h"
#include "ui/WebView.h"
#include "ui/Window.h"

using host::ui::Transform;
using tern2d::CCNativeClassRegistry;
using tern2d::CCNativeValue;

namespace {

// A quarter turn as the single-precision angle the layout was made with.
const float kQuarterTurn = 1.5707964f;

// Translation by (tx, ty), then rotation by `angle`: the turn applies to the view about its centre before
// the move.
Transform translatedRotation(float tx, float ty, float angle)
{
    // The offsets are written into the finished rotation, so the turn does not rotate them: tx and
    // ty move the view along its parent's axes.
    Transform t = Transform::rotation(angle);
    t.tx = tx;
    t.ty = ty;
    return t;
}

} // namespace

NetConnect_ios_support *NetConnect_ios_support::s_shared = nullptr;

NetConnect_ios_support *NetConnect_ios_support::Shared()
{
    if (s_shared == nullptr) {
        s_shared = new NetConnect_ios_support();
    }
    return s_shared;
}

void NetConnect_ios_support::Purge()
{
    // Pointers handed out earlier by Shared() are invalid after this. Clearing the pointer lets
    // the next Shared() build a fresh object, and makes a second Purge harmless.
    delete s_shared;
    s_shared = nullptr;
}

void NetConnect_ios_support::registerNativeClass()
{
    CCNativeClassRegistry *registry = CCNativeClassRegistry::sharedRegistry();
    registry->registerMethod("NetConnect_ios_support", "Shared", "@", [](const CCNativeValue::Dictionary *) {
        char description[64];
        // Asking for the description creates the instance if there is none. The script gets this
        // text, not a usable object.
        std::snprintf(description, sizeof(description), "<NetConnect_ios_support: %p>", static_cast<void *>(Shared()));
        return CCNativeValue::other(description);
    });
    registry->registerMethod("NetConnect_ios_support", "Purge", "v", [](const CCNativeValue::Dictionary *) {
        Purge();
        return CCNativeValue();
    });
}

void NetConnect_ios_support::ShowWebView(const char *url, int startX, int startY, int adjustX, int width, int height,
                                         bool, bool)
{
    host::ui::Window &window = host::ui::Window::main();
    CloseWebView();
    mWebViewStartX = startX;
    mWebViewStartY = startY;
    mAdjustX = adjustX;

    std::shared_ptr<host::ui::WebView> view = host::ui::WebView::create(
        host::ui::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
    view->setBackgroundColor(host::ui::Color::clear());
    view->setTransform(translatedRotation(static_cast<float>(static_cast<double>(adjustX) + startX),
                                         static_cast<float>(startY), -kQuarterTurn));
    // The view and the three stored numbers must be in place before the rotation call, which
    // returns early without a view. With startX 100 and adjustX 20 the view starts at x 120;
    // orientation 3 moves it to 80, and 4 keeps it at 120.
    mWebView = view;
    setWebViewRotationToInterfaceOrientation(host::ui::Screen::statusBarOrientation());
    view->loadRequest(url != nullptr ? url : "");
    window.addSubview(view);
}

void NetConnect_ios_support::CloseWebView()
{
    if (!mWebView) {
        return;
    }
    mWebView->removeFromSuperview();
    mWebView.reset();
}

void NetConnect_ios_support::setWebViewRotationToInterfaceOrientation(int orientation)
{
    if (!mWebView) {
        return;
    }
    if (orientation == 3) {
        mWebView->setTransform(translatedRotation(static_cast<float>(static_cast<double>(mWebViewStartX) - mAdjustX),
                                                  static_cast<float>(mWebViewStartY), kQuarterTurn));
    } else if (orientation == 4) {
        mWebView->setTransform(translatedRotation(static_cast<float>(static_cast<double>(mWebViewStartX) + mAdjustX),
                                                  static_cast<float>(mWebViewStartY), -kQuarterTurn));
    }
}
