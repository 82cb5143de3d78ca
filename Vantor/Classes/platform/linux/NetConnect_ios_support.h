// Lays one web view over the game window, placed by a translation and a quarter turn (the page was laid
// out for a landscape game on a portrait screen). No native code calls it; scripts reach its class methods
// by name through CCLuaObjcBridge (registerNativeClass). Main thread only.
#pragma once

#include <memory>

namespace host {
namespace ui {
class WebView;
}
} // namespace host

class NetConnect_ios_support
{
public:
    // The shared instance, made on first use.
    static NetConnect_ios_support *Shared();
    // Frees the shared instance. A web view it showed stays in the window, which holds it.
    static void Purge();
    // Makes "Shared" and "Purge" callable by name.
    static void registerNativeClass();

    // Replaces the web view on screen, if any, with a new one of width x height points that loads `url`,
    // moved by (adjustX + startX, startY) and turned a quarter to the left, then turned to the status
    // bar's orientation. The scroll flags are not used.
    void ShowWebView(const char *url, int startX, int startY, int adjustX, int width, int height,
                     bool showVerticalScroll, bool showHorizonalScroll);
    // Takes the web view off the window and forgets it; nothing when there is none.
    void CloseWebView();
    // With a web view on screen: orientation 3 (landscape right) moves it by (startX - adjustX, startY)
    // and turns it a quarter to the right; 4 (landscape left) moves it by (startX + adjustX, startY) and
    // turns it a quarter to the left; any other orientation leaves it as it is.
    void setWebViewRotationToInterfaceOrientation(int orientation);

    // The web view on screen, or null.
    host::ui::WebView *webView() const { return mWebView.get(); }

private:
    NetConnect_ios_support() = default;

    std::shared_ptr<host::ui::WebView> mWebView;
    int mWebViewStartX = 0;
    int mWebViewStartY = 0;
    int mAdjustX = 0;

    static NetConnect_ios_support *s_shared;
};
