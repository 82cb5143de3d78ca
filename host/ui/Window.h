// The root of the view tree: the app's one window. Its subviews are its content, back to front;
// alerts are presented over them as its front-most subviews.
#pragma once

#include "ui/View.h"

namespace host {
namespace ui {

class Window : public View
{
public:
    // The app's window, made on first use with an empty frame; the host sets its frame to its surface's
    // size in points when it opens the surface. Main thread only.
    static Window &main();

private:
    Window() : View(Rect()) {}
};

} // namespace ui
} // namespace host
