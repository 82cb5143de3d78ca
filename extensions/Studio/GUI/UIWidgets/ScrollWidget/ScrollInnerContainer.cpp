/*
 * Makes the autoreleased panel and answers layout-size queries with the parent widget's current
 * size, so the answer follows the parent and falls back to m_size while detached.
 */
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollInnerContainer.h"

namespace tern2d {
namespace ui {

ScrollInnerContainer *ScrollInnerContainer::create()
{
    ScrollInnerContainer *container = new ScrollInnerContainer();
    if (container->init()) {
        container->autorelease();
        return container;
    }
    delete container;
    return nullptr;
}

const CCSize &ScrollInnerContainer::getLayoutSize()
{
    if (Widget *parent = getWidgetParent()) {
        return parent->getSize();
    }
    return m_size;
}

} // namespace ui
} // namespace tern2d
