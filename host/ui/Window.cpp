#include "ui/Window.h"

namespace host {
namespace ui {

Window &Window::main()
{
    // Never destroyed: views may still refer to it while the process exits.
    static std::shared_ptr<Window> *window = new std::shared_ptr<Window>(new Window());
    return **window;
}

} // namespace ui
} // namespace host
