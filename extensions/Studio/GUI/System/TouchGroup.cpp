#include "Studio/GUI/System/TouchGroup.h"

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/System/UIHelper.h"
#include "cocoa/CCArray.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace ui {

TouchGroup::TouchGroup() : m_pRootWidget(nullptr), m_pSelectedWidgets(nullptr)
{
}

TouchGroup::~TouchGroup()
{
    if (m_pSelectedWidgets) {
        m_pSelectedWidgets->removeAllObjects();
        m_pSelectedWidgets->release();
    }
    CC_SAFE_RELEASE(m_pRootWidget);
}

TouchGroup *TouchGroup::create()
{
    TouchGroup *group = new TouchGroup();
    if (group->init()) {
        group->autorelease();
        return group;
    }
    delete group;
    return nullptr;
}

bool TouchGroup::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    Widget *root = Widget::create();
    if (!root) {
        return false;
    }
    replaceRetained(m_pSelectedWidgets, CCArray::create());
    if (m_pRootWidget) {
        removeChild(m_pRootWidget);
    }
    replaceRetained(m_pRootWidget, root);
    addChild(root);
    return true;
}

void TouchGroup::onEnter()
{
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    CCLayer::onEnter();
}

void TouchGroup::onEnterTransitionDidFinish()
{
    CCLayer::onEnterTransitionDidFinish();
}

void TouchGroup::onExit()
{
    setTouchEnabled(false);
    CCLayer::onExit();
}

// A group made without init has no root and no selected list: it hosts nothing and claims nothing.
void TouchGroup::addWidget(Widget *widget)
{
    if (m_pRootWidget) {
        m_pRootWidget->addChild(widget);
    }
}

void TouchGroup::removeWidget(Widget *widget)
{
    if (m_pRootWidget) {
        m_pRootWidget->removeChild(widget);
    }
}

Widget *TouchGroup::getWidgetByTag(int tag)
{
    return UIHelper::seekWidgetByTag(m_pRootWidget, tag);
}

Widget *TouchGroup::getWidgetByName(const char *name)
{
    return UIHelper::seekWidgetByName(m_pRootWidget, name);
}

void TouchGroup::clear()
{
    if (m_pRootWidget) {
        m_pRootWidget->removeAllChildren();
    }
}

// Handlers run inside this walk (a widget's began event, a parent's checkChildInfo) and may take widgets
// out of the tree, the group's whole tree included: each level holds its widget until it returns, walks
// its children by a checked index, and nothing touches a widget after its subtree reported the hit.
bool TouchGroup::checkTouchEvent(Widget *widget, CCTouch *touch, CCEvent *event)
{
    widget->retain();
    bool hit = false;
    CCArray *children = widget->getChildren();
    for (unsigned int i = children->count(); i > 0 && !hit; --i) {
        if (i <= children->count()) {
            hit = checkTouchEvent(static_cast<Widget *>(children->objectAtIndex(i - 1)), touch, event);
        }
    }
    if (!hit && widget->onTouchBegan(touch, event)) {
        m_pSelectedWidgets->addObject(widget);
        hit = true;
    }
    widget->release();
    return hit;
}

bool TouchGroup::ccTouchBegan(CCTouch *touch, CCEvent *event)
{
    if (!m_pRootWidget || !m_pSelectedWidgets) {
        return false;
    }
    checkTouchEvent(m_pRootWidget, touch, event);
    return m_pSelectedWidgets->count() > 0;
}

void TouchGroup::ccTouchMoved(CCTouch *touch, CCEvent *event)
{
    if (!m_pSelectedWidgets) {
        return;
    }
    for (unsigned int i = 0; i < m_pSelectedWidgets->count(); ++i) {
        Widget *widget = static_cast<Widget *>(m_pSelectedWidgets->objectAtIndex(i));
        widget->retain();
        widget->onTouchMoved(touch, event);
        widget->release();
    }
}

void TouchGroup::ccTouchEnded(CCTouch *touch, CCEvent *event)
{
    finishSelected(touch, event, false);
}

void TouchGroup::ccTouchCancelled(CCTouch *touch, CCEvent *event)
{
    finishSelected(touch, event, true);
}

// The list may hold the last reference to a widget whose handler removes it from the tree: it lives
// until its handler has returned.
void TouchGroup::finishSelected(CCTouch *touch, CCEvent *event, bool cancelled)
{
    if (!m_pSelectedWidgets) {
        return;
    }
    const unsigned int selected = m_pSelectedWidgets->count();
    for (unsigned int i = 0; i < selected && m_pSelectedWidgets->count() > 0; ++i) {
        Widget *widget = static_cast<Widget *>(m_pSelectedWidgets->objectAtIndex(0));
        widget->retain();
        m_pSelectedWidgets->removeObjectAtIndex(0);
        if (cancelled) {
            widget->onTouchCancelled(touch, event);
        } else {
            widget->onTouchEnded(touch, event);
        }
        widget->release();
    }
}

} // namespace ui
} // namespace tern2d
