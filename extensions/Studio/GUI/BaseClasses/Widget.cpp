/*
 * Implements the base widget: a node that keeps two lists beside the node tree, one for child
 * widgets and one for plain nodes, and updates them as children come and go. Size and position are
 * held both as absolute values and as fractions of the parent, and updateSizeAndPosition derives
 * one from the other on entry and when a parent widget is resized. A touch goes from onTouchBegan
 * through moves to an end or a cancel, and reaches the listener through sendTouchEvent. Setters
 * store their state first and call the rendering hooks only while rendersReady holds. The lists
 * are made in init, so a widget must be initialised before it can take children.
 */
#include "Studio/GUI/BaseClasses/Widget.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "platform/CCPlatformMacros.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace ui {

namespace {

Widget *widgetAt(CCArray *array, unsigned int index)
{
    return static_cast<Widget *>(array->objectAtIndex(index));
}

CCNode *nodeAt(CCArray *array, unsigned int index)
{
    return static_cast<CCNode *>(array->objectAtIndex(index));
}

// size / parent size per axis; an axis whose parent side is not above 0 gives 0.
CCPoint fractionOf(const CCSize &size, const CCSize &parent)
{
    // A width of 50 in a parent 200 wide gives 0.25. The test on each axis avoids a division by
    // zero.
    return CCPoint(parent.width > 0 ? size.width / parent.width : 0.0f,
                   parent.height > 0 ? size.height / parent.height : 0.0f);
}

// The entries of `array`, each retained, so that removing them one by one survives exit and cleanup
// calls that change the array or drop the last other reference.
std::vector<CCNode *> retainedEntries(CCArray *array)
{
    std::vector<CCNode *> entries;
    for (unsigned int i = 0; i < array->count(); ++i) {
        CCNode *node = nodeAt(array, i);
        node->retain();
        entries.push_back(node);
    }
    return entries;
}

// Pairs with retainedEntries. Call it once, after the last use of the entries, since a node may be
// freed here.
void releaseEntries(const std::vector<CCNode *> &entries)
{
    for (CCNode *node : entries) {
        node->release();
    }
}

} // namespace

// The containers stay null until init makes them, which is why the methods that use them test for
// null first.
Widget::Widget()
    : m_bEnabled(true)
    , m_bBright(true)
    , m_bTouchEnabled(false)
    , m_bFocus(false)
    , m_eBrightStyle(BRIGHT_NONE)
    , m_pTouchEventListener(nullptr)
    , m_pfnTouchEventSelector(nullptr)
    , m_strName("default")
    , m_WidgetType(WidgetTypeWidget)
    , m_nActionTag(0)
    , m_bIgnoreSize(false)
    , m_bAffectByClipping(false)
    , m_eSizeType(SIZE_ABSOLUTE)
    , m_ePositionType(POSITION_ABSOLUTE)
    , m_bReorderWidgetChildDirty(true)
    , m_bHitted(false)
    , m_widgetChildren(nullptr)
    , m_pLayoutParameterDictionary(nullptr)
    , m_pNodes(nullptr)
    , m_color(ccWHITE)
    , m_nOpacity(255)
    , m_bFlipX(false)
    , m_bFlipY(false)
    , m_pScriptObjectDict(nullptr)
{
}

namespace {

std::vector<Widget::DestroyObserver> &destroyObservers()
{
    // Never destroyed: widgets may still die during the process's own exit.
    static std::vector<Widget::DestroyObserver> *observers = new std::vector<Widget::DestroyObserver>();
    return *observers;
}

} // namespace

void Widget::addDestroyObserver(DestroyObserver observer)
{
    std::vector<DestroyObserver> &observers = destroyObservers();
    // An observer added twice is stored once, so it runs once per destroyed widget.
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

Widget::~Widget()
{
    // Derived destructors have already run, so virtual calls made by an observer resolve to
    // Widget. An observer must not add another one from here, because growing the vector would
    // invalidate this loop.
    for (DestroyObserver observer : destroyObservers())
        observer(this);
    // The listener is not owned. Children keep this parent pointer until the node's destructor clears it.
    if (m_widgetChildren) {
        m_widgetChildren->removeAllObjects();
        m_widgetChildren->release();
    }
    if (m_pLayoutParameterDictionary) {
        m_pLayoutParameterDictionary->removeAllObjects();
        m_pLayoutParameterDictionary->release();
    }
    if (m_pNodes) {
        m_pNodes->removeAllObjects();
        m_pNodes->release();
    }
    CC_SAFE_RELEASE(m_pScriptObjectDict);
}

Widget *Widget::create()
{
    Widget *widget = new Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    // Not yet autoreleased at this point, so a direct delete is the right end for a widget whose
    // init failed.
    delete widget;
    return nullptr;
}

bool Widget::init()
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    // The containers must exist before initRenderer, since addNode and addChild drop a node when
    // their list is null.
    replaceRetained(m_widgetChildren, CCArray::create());
    replaceRetained(m_pLayoutParameterDictionary, CCDictionary::create());
    replaceRetained(m_pNodes, CCArray::create());
    initRenderer();
    setBright(true);
    // The constructor leaves the flag false, so this call is not caught by the early return and
    // takes effect.
    ignoreContentAdaptWithSize(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    return true;
}

// --- Switches ----------------------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled)
{
    // The value overwrites the flag of each child widget down the tree: enabling a parent also
    // enables a child that had been disabled on its own. A disabled widget is neither drawn nor
    // touchable.
    m_bEnabled = enabled;
    for (unsigned int i = 0; m_widgetChildren && i < m_widgetChildren->count(); ++i) {
        widgetAt(m_widgetChildren, i)->setEnabled(enabled);
    }
}

void Widget::setTouchEnabled(bool enabled)
{
    m_bTouchEnabled = enabled;
}

void Widget::setBright(bool bright)
{
    m_bBright = bright;
    if (bright) {
        // The style is set directly and the hook called without a comparison. Going through
        // setBrightStyle would return early when the style is already normal, and the disabled
        // look would remain.
        m_eBrightStyle = BRIGHT_NORMAL;
        if (rendersReady()) {
            onPressStateChangedToNormal();
        }
    } else {
        // m_eBrightStyle keeps its last value here; only setBright(true) brings it back to normal.
        if (rendersReady()) {
            onPressStateChangedToDisabled();
        }
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (m_eBrightStyle == style) {
        return;
    }
    m_eBrightStyle = style;
    switch (style) {
    case BRIGHT_NORMAL:
        if (rendersReady()) {
            onPressStateChangedToNormal();
        }
        break;
    case BRIGHT_HIGHLIGHT:
        if (rendersReady()) {
            onPressStateChangedToPressed();
        }
        break;
    default:
        break;
    }
}

void Widget::setFocused(bool focused)
{
    if (m_bFocus == focused) {
        return;
    }
    // The flag is tracked even while the widget is not bright, because onTouchEnded reads it to
    // tell a release inside from one outside.
    m_bFocus = focused;
    if (m_bBright) {
        setBrightStyle(focused ? BRIGHT_HIGHLIGHT : BRIGHT_NORMAL);
    } else {
        if (rendersReady()) {
            onPressStateChangedToDisabled();
        }
    }
}

void Widget::addTouchEventListener(CCObject *target, SEL_TouchEvent selector)
{
    // The target is not retained, so it must outlive the registration or be replaced by a null
    // one, which turns the calls off.
    m_pTouchEventListener = target;
    m_pfnTouchEventSelector = selector;
}

// --- Identity ----------------------------------------------------------------------------------------------

void Widget::setName(const char *name)
{
    if (name) {
        m_strName = name;
    }
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// --- Size and position -------------------------------------------------------------------------------------

CCSize Widget::parentSize()
{
    if (Widget *parent = getWidgetParent()) {
        return parent->getSize();
    }
    // With no parent the size is zero, which fractionOf turns into fractions of 0.
    return m_pParent ? m_pParent->getContentSize() : CCSizeZero;
}

void Widget::setSize(const CCSize &size)
{
    // m_customSize is the size asked for, m_size the one in effect. With content size
    // ignored-adapt on, setSize(100, 40) records (100, 40) while m_size takes getContentSize();
    // switching the flag off later brings (100, 40) into effect.
    m_customSize = size;
    m_size = m_bIgnoreSize ? CCSize(getContentSize()) : size;
    // Before the widget runs, its parent may not have its final size. The entry layout computes
    // the fraction for an absolute size.
    if (m_bRunning) {
        const CCPoint percent = fractionOf(m_customSize, parentSize());
        m_sizePercent = percent;
    }
    if (rendersReady()) {
        onSizeChanged();
    }
}

void Widget::setSizePercent(const CCPoint &percent)
{
    // The fraction lasts only with SIZE_PERCENT: under SIZE_ABSOLUTE the next
    // updateSizeAndPosition computes it again from m_customSize.
    m_sizePercent = percent;
    CCSize candidate = m_customSize;
    // While running in a parent of (200, 100), percent (0.5, 0.25) gives (100, 25). Otherwise the
    // custom size stays as it is until the widget is laid out.
    if (m_bRunning) {
        const CCSize parent = parentSize();
        candidate = CCSize(parent.width * percent.x, parent.height * percent.y);
    }
    m_size = m_bIgnoreSize ? CCSize(getContentSize()) : candidate;
    m_customSize = candidate;
    if (rendersReady()) {
        onSizeChanged();
    }
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (m_bIgnoreSize == ignore) {
        return;
    }
    m_bIgnoreSize = ignore;
    m_size = ignore ? CCSize(getContentSize()) : m_customSize;
    if (rendersReady()) {
        onSizeChanged();
    }
}

const CCSize &Widget::getLayoutSize()
{
    return m_size;
}

const CCSize &Widget::getContentSize()
{
    // Here this is m_size itself, so with this getter the assignments from getContentSize() in the
    // size methods leave m_size unchanged. They matter for a subclass that reports a size of its
    // own.
    return m_size;
}

void Widget::updateSizeAndPosition()
{
    CCSize parent;
    if (Widget *widgetParent = getWidgetParent()) {
        parent = widgetParent->getLayoutSize();
    } else if (m_pParent) {
        parent = m_pParent->getContentSize();
    }
    updateSizeAndPosition(parent);
}

void Widget::updateSizeAndPosition(const CCSize &parentSize)
{
    // The size type decides which value is the source. SIZE_ABSOLUTE keeps the custom size and
    // refreshes the fraction; SIZE_PERCENT keeps the fraction and recomputes the size, so (0.5,
    // 0.5) in a parent of (200, 100) gives (100, 50), stored as the custom size too.
    switch (m_eSizeType) {
    case SIZE_ABSOLUTE:
        m_size = m_bIgnoreSize ? CCSize(getContentSize()) : m_customSize;
        m_sizePercent = fractionOf(m_customSize, parentSize);
        break;
    case SIZE_PERCENT: {
        const CCSize candidate(parentSize.width * m_sizePercent.x, parentSize.height * m_sizePercent.y);
        m_size = m_bIgnoreSize ? CCSize(getContentSize()) : candidate;
        m_customSize = candidate;
        break;
    }
    }
    // Children are laid out from this widget's size, so m_size must be final before this call.
    if (rendersReady()) {
        onSizeChanged();
    }

    CCPoint position = getPosition();
    switch (m_ePositionType) {
    case POSITION_ABSOLUTE:
        // Unlike the size fraction, which is guarded per axis, one side not above 0 clears both
        // axes of the position fraction.
        if (parentSize.width <= 0 || parentSize.height <= 0) {
            m_positionPercent = CCPointZero;
        } else {
            m_positionPercent = CCPoint(position.x / parentSize.width, position.y / parentSize.height);
        }
        break;
    case POSITION_PERCENT:
        position = CCPoint(parentSize.width * m_positionPercent.x, parentSize.height * m_positionPercent.y);
        break;
    }
    // While running under a widget parent, setPosition also derives m_positionPercent again from
    // the position passed here.
    setPosition(position);
}

void Widget::onSizeChanged()
{
    // Each child's update calls its own onSizeChanged when its renderers are ready, so a resize
    // travels down the widget tree. Plain nodes are not reached.
    for (unsigned int i = 0; m_widgetChildren && i < m_widgetChildren->count(); ++i) {
        widgetAt(m_widgetChildren, i)->updateSizeAndPosition();
    }
}

void Widget::setPosition(const CCPoint &position)
{
    if (m_bRunning) {
        if (Widget *parent = getWidgetParent()) {
            const CCSize size = parent->getSize();
            if (size.width <= 0 || size.height <= 0) {
                m_positionPercent = CCPointZero;
            } else {
                // Position (50, 20) in a parent of (200, 100) is stored as (0.25, 0.2), keeping
                // the fraction current for a later switch to POSITION_PERCENT.
                m_positionPercent = CCPoint(position.x / size.width, position.y / size.height);
            }
        }
    }
    CCNodeRGBA::setPosition(position);
}

void Widget::setPositionPercent(const CCPoint &percent)
{
    m_positionPercent = percent;
    // Before the widget runs only the fraction is stored. The entry layout turns it into a
    // position under POSITION_PERCENT and overwrites it under POSITION_ABSOLUTE.
    if (m_bRunning) {
        if (Widget *parent = getWidgetParent()) {
            const CCSize size = parent->getSize();
            setPosition(CCPoint(size.width * percent.x, size.height * percent.y));
        }
    }
}

float Widget::getLeftInParent()
{
    // With x 100, anchor 0.5 and width 40 the left edge is 80 and the right edge 120. Scale and
    // rotation are not taken into account.
    return getPosition().x - getAnchorPoint().x * m_size.width;
}

float Widget::getBottomInParent()
{
    return getPosition().y - getAnchorPoint().y * m_size.height;
}

float Widget::getRightInParent()
{
    return getLeftInParent() + m_size.width;
}

float Widget::getTopInParent()
{
    return getBottomInParent() + m_size.height;
}

CCPoint Widget::getWorldPosition()
{
    // This is the origin of node space, which for a leaf widget lies at the anchor and not at the
    // lower left corner.
    return convertToWorldSpace(CCPointZero);
}

// --- Touches -----------------------------------------------------------------------------------------------

// The node content size of a leaf widget stays (0, 0), so node space has its origin at the anchor.
bool Widget::hitTest(const CCPoint &point)
{
    // Converting the point into node space takes scale and rotation into account. A widget of
    // (100, 40) anchored at (0.5, 0.5) then accepts x from -50 to 50 and y from -20 to 20, edges
    // included.
    const CCPoint local = convertToNodeSpace(point);
    const float left = -m_size.width * m_obAnchorPoint.x;
    const float bottom = -m_size.height * m_obAnchorPoint.y;
    return local.x >= left && local.x <= left + m_size.width && local.y >= bottom &&
           local.y <= bottom + m_size.height;
}

bool Widget::clippingParentAreaContainPoint(const CCPoint &point)
{
    m_bAffectByClipping = false;
    Widget *clipping = getWidgetParent();
    // Finds the nearest clipping ancestor. A parent that is not a widget ends the search, because
    // getWidgetParent returns null for it.
    while (clipping && !clipping->clipsWidgetChildren()) {
        clipping = clipping->getWidgetParent();
    }
    if (!clipping) {
        return true;
    }
    m_bAffectByClipping = true;
    // The call on the ancestor repeats the search from there, so with nested clips the point must
    // lie inside each of them.
    return clipping->hitTest(point) && clipping->clippingParentAreaContainPoint(point);
}

bool Widget::onTouchBegan(CCTouch *touch, CCEvent *)
{
    // Cleared before the early returns, so a refused touch cannot leave the hit result of an
    // earlier one behind.
    m_bHitted = false;
    if (!m_bEnabled || !touch) {
        return false;
    }
    if (m_bTouchEnabled) {
        m_touchStartPos = touch->getLocation();
        // The clipping test counts as well as the widget's own area: a part scrolled out of a
        // clipping parent must not take touches.
        m_bHitted = hitTest(m_touchStartPos) && clippingParentAreaContainPoint(m_touchStartPos);
    }
    if (!m_bHitted) {
        return false;
    }
    setFocused(true);
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(0, this, m_touchStartPos);
    }
    // The listener comes last and no member is read after it, since a handler may remove the
    // widget and drop its last reference.
    sendTouchEvent(TOUCH_EVENT_BEGAN);
    return true;
}

void Widget::onTouchMoved(CCTouch *touch, CCEvent *)
{
    if (!touch) {
        return;
    }
    m_touchMovePos = touch->getLocation();
    // Focus follows the finger, so the highlight goes when it leaves the widget and returns when
    // it comes back.
    setFocused(hitTest(m_touchMovePos));
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(1, this, m_touchMovePos);
    }
    sendTouchEvent(TOUCH_EVENT_MOVED);
}

void Widget::onTouchEnded(CCTouch *touch, CCEvent *)
{
    if (!touch) {
        return;
    }
    m_touchEndPos = touch->getLocation();
    // Must be read before setFocused(false) clears it. It holds the result of the last began or
    // moved event; the end position itself is not tested.
    const bool releasedInside = m_bFocus;
    setFocused(false);
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(2, this, m_touchEndPos);
    }
    sendTouchEvent(releasedInside ? TOUCH_EVENT_ENDED : TOUCH_EVENT_CANCELED);
}

void Widget::onTouchCancelled(CCTouch *, CCEvent *)
{
    setFocused(false);
    sendTouchEvent(TOUCH_EVENT_CANCELED);
}

void Widget::checkChildInfo(int state, Widget *sender, const CCPoint &point)
{
    // This version only passes the report upwards. The states sent by the touch handlers are 0 for
    // began, 1 for moved and 2 for ended, and `sender` stays the widget that was touched.
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(state, sender, point);
    }
}

void Widget::sendTouchEvent(TouchEventType type)
{
    if (m_pTouchEventListener && m_pfnTouchEventSelector) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, type);
    }
}

// --- Widget children and plain nodes -----------------------------------------------------------------------

void Widget::addChild(CCNode *child)
{
    if (!child) {
        CCNodeRGBA::addChild(child);
        return;
    }
    // The shorter overloads end in the three-argument form, so the choice between widget child and
    // plain node is made in one place.
    addChild(child, child->getZOrder(), child->getTag());
}

void Widget::addChild(CCNode *child, int zOrder)
{
    if (!child) {
        CCNodeRGBA::addChild(child, zOrder);
        return;
    }
    addChild(child, zOrder, child->getTag());
}

// The widget children must hold only widgets (layout, search, enabling, touches and cloning call widget
// operations on them), so anything else goes where addNode puts it.
void Widget::addChild(CCNode *child, int zOrder, int tag)
{
    // Made without init (a script's new): no widget children to keep.
    if (!m_widgetChildren) {
        return;
    }
    if (!dynamic_cast<Widget *>(child)) {
        addNode(child, zOrder, tag);
        return;
    }
    CCNodeRGBA::addChild(child, zOrder, tag);
    // The node tree may have refused it (a parent already, or an ancestor of this widget).
    if (child->getParent() == this && !m_widgetChildren->containsObject(child)) {
        m_widgetChildren->addObject(child);
    }
}

CCNode *Widget::getChildByTag(int tag)
{
    // Searches the child widgets only and returns the first match; a plain node is found through
    // getNodeByTag.
    for (unsigned int i = 0; m_widgetChildren && i < m_widgetChildren->count(); ++i) {
        Widget *child = widgetAt(m_widgetChildren, i);
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

Widget *Widget::getChildByName(const char *name)
{
    if (!name) {
        return nullptr;
    }
    // Looks at direct children only, not at their descendants.
    for (unsigned int i = 0; m_widgetChildren && i < m_widgetChildren->count(); ++i) {
        Widget *child = widgetAt(m_widgetChildren, i);
        if (std::strcmp(child->getName(), name) == 0) {
            return child;
        }
    }
    return nullptr;
}

CCArray *Widget::getChildren()
{
    // Holds the child widgets without the plain nodes, and is null before init. Code that must see
    // both also needs getNodes.
    return m_widgetChildren;
}

unsigned int Widget::getChildrenCount() const
{
    return m_widgetChildren ? m_widgetChildren->count() : 0;
}

void Widget::removeFromParent()
{
    CCNodeRGBA::removeFromParent();
}

void Widget::removeFromParentAndCleanup(bool cleanup)
{
    CCNodeRGBA::removeFromParentAndCleanup(cleanup);
}

void Widget::removeChild(CCNode *child)
{
    removeChild(child, true);
}

// A child leaving the node tree leaves the widget children and the nodes too, so neither list holds a
// node that is no longer attached.
void Widget::removeChild(CCNode *child, bool cleanup)
{
    if (!child) {
        return;
    }
    // A listed child is still retained by its list here, which keeps it valid for the getParent
    // call after the node tree has let it go. The lists must therefore be updated afterwards.
    CCNodeRGBA::removeChild(child, cleanup);
    // Still attached: it removed itself again from its own exit call, and the outer removal finishes.
    if (child->getParent() == this) {
        return;
    }
    // Looked up first, while the child is known to be alive: the removal below may drop its last
    // reference.
    const bool inNodes = m_pNodes && m_pNodes->containsObject(child);
    if (m_widgetChildren && m_widgetChildren->containsObject(child)) {
        m_widgetChildren->removeObject(child);
    }
    if (inNodes) {
        m_pNodes->removeObject(child);
    }
}

void Widget::removeChildByTag(int tag, bool cleanup)
{
    if (CCNode *child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Widget::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Widget::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_widgetChildren) {
        return;
    }
    // Only child widgets leave; nodes added through addNode stay attached.
    const std::vector<CCNode *> children = retainedEntries(m_widgetChildren);
    for (CCNode *child : children) {
        CCNodeRGBA::removeChild(child, cleanup);
    }
    for (CCNode *child : children) {
        // A child still attached keeps its entry, so the list goes on matching the node tree.
        if (child->getParent() != this) {
            m_widgetChildren->removeObject(child);
        }
    }
    releaseEntries(children);
}

void Widget::sortAllChildren()
{
    // Copied before the base call, which clears m_bReorderChildDirty; read afterwards, it would
    // never ask for a sort of the widget list.
    m_bReorderWidgetChildDirty = m_bReorderChildDirty;
    CCNodeRGBA::sortAllChildren();
    if (!m_bReorderWidgetChildDirty || !m_widgetChildren) {
        return;
    }
    // Insertion sort, stable: equal z orders keep their order of arrival.
    CCObject **items = m_widgetChildren->storage->items;
    // Signed on purpose: j below runs down to -1 when an item moves to the front.
    const int length = static_cast<int>(m_widgetChildren->count());
    for (int i = 1; i < length; ++i) {
        // Pointers are moved directly within the storage, which leaves the retain counts alone;
        // each item must end up in exactly one slot.
        CCObject *item = items[i];
        Widget *moving = static_cast<Widget *>(item);
        int j = i - 1;
        while (j >= 0) {
            Widget *other = static_cast<Widget *>(items[j]);
            // Z orders 2, 1, 1 that arrived in that order become 1, 1, 2: both ones pass the two,
            // and the later one stops behind the earlier.
            const bool before = moving->getZOrder() < other->getZOrder() ||
                                (moving->getZOrder() == other->getZOrder() &&
                                 moving->getOrderOfArrival() < other->getOrderOfArrival());
            if (!before) {
                break;
            }
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = item;
    }
    m_bReorderWidgetChildDirty = false;
}

Widget *Widget::getWidgetParent()
{
    // Null both without a parent and under a parent that is a plain node, so walks up the widget
    // chain stop there.
    return dynamic_cast<Widget *>(m_pParent);
}

void Widget::addNode(CCNode *node)
{
    if (!node) {
        CCNodeRGBA::addChild(node);
        return;
    }
    addNode(node, node->getZOrder(), node->getTag());
}

void Widget::addNode(CCNode *node, int zOrder)
{
    if (!node) {
        CCNodeRGBA::addChild(node, zOrder);
        return;
    }
    addNode(node, zOrder, node->getTag());
}

void Widget::addNode(CCNode *node, int zOrder, int tag)
{
    if (!m_pNodes) {
        return;
    }
    CCNodeRGBA::addChild(node, zOrder, tag);
    // The type is not tested: a widget added through addNode is listed as a plain node, so layout,
    // enabling and cloning pass it by. As in addChild, it is listed only if the node tree accepted
    // it.
    if (node && node->getParent() == this && !m_pNodes->containsObject(node)) {
        m_pNodes->addObject(node);
    }
}

CCNode *Widget::getNodeByTag(int tag)
{
    for (unsigned int i = 0; m_pNodes && i < m_pNodes->count(); ++i) {
        CCNode *node = nodeAt(m_pNodes, i);
        if (node->getTag() == tag) {
            return node;
        }
    }
    return nullptr;
}

CCArray *Widget::getNodes()
{
    return m_pNodes;
}

// Only a node of the nodes array: a widget child taken out here would stay in the widget children.
void Widget::removeNode(CCNode *node)
{
    if (node && m_pNodes && m_pNodes->containsObject(node)) {
        // The qualified name calls this class's version even when a subclass overrides
        // removeChild.
        Widget::removeChild(node, true);
    }
}

void Widget::removeNodeByTag(int tag)
{
    if (CCNode *node = getNodeByTag(tag)) {
        removeNode(node);
    }
}

void Widget::removeAllNodes()
{
    if (!m_pNodes) {
        return;
    }
    // Works like removeAllChildrenWithCleanup: detach first while the copies hold references, then
    // drop the entries that really left, and release last.
    const std::vector<CCNode *> nodes = retainedEntries(m_pNodes);
    for (CCNode *node : nodes) {
        CCNodeRGBA::removeChild(node, true);
    }
    for (CCNode *node : nodes) {
        if (node->getParent() != this) {
            m_pNodes->removeObject(node);
        }
    }
    releaseEntries(nodes);
}

// --- Layout parameters -------------------------------------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter *parameter)
{
    if (parameter && m_pLayoutParameterDictionary) {
        // The layout type is the key, so there is one parameter per type and a second one of the
        // same type replaces the first.
        m_pLayoutParameterDictionary->setObject(parameter, static_cast<long>(parameter->getLayoutType()));
    }
}

LayoutParameter *Widget::getLayoutParameter(LayoutParameterType type)
{
    if (!m_pLayoutParameterDictionary) {
        return nullptr;
    }
    return static_cast<LayoutParameter *>(m_pLayoutParameterDictionary->objectForKey(static_cast<long>(type)));
}

// --- Colour, opacity, flips --------------------------------------------------------------------------------

void Widget::setColor(const ccColor3B &color)
{
    // Stored even when no renderer is ready yet, so that a later updateRGBAToRenderer can apply
    // it.
    m_color = color;
    if (rendersReady()) {
        updateTextureColor();
    }
}

const ccColor3B &Widget::getColor()
{
    return m_color;
}

void Widget::setOpacity(GLubyte opacity)
{
    m_nOpacity = opacity;
    if (rendersReady()) {
        updateTextureOpacity();
    }
}

GLubyte Widget::getOpacity()
{
    return m_nOpacity;
}

void Widget::setFlipX(bool flipX)
{
    m_bFlipX = flipX;
    if (rendersReady()) {
        updateFlippedX();
    }
}

bool Widget::isFlipX()
{
    return m_bFlipX;
}

void Widget::setFlipY(bool flipY)
{
    m_bFlipY = flipY;
    if (rendersReady()) {
        updateFlippedY();
    }
}

bool Widget::isFlipY()
{
    return m_bFlipY;
}

void Widget::updateColorToRenderer(CCNode *renderer)
{
    // A renderer that is null or does not implement CCRGBAProtocol fails the cast and is skipped.
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(renderer)) {
        rgba->setColor(m_color);
    }
}

void Widget::updateOpacityToRenderer(CCNode *renderer)
{
    if (CCRGBAProtocol *rgba = dynamic_cast<CCRGBAProtocol *>(renderer)) {
        rgba->setOpacity(m_nOpacity);
    }
}

void Widget::updateRGBAToRenderer(CCNode *renderer)
{
    updateColorToRenderer(renderer);
    updateOpacityToRenderer(renderer);
}

// --- Life cycle and drawing --------------------------------------------------------------------------------

void Widget::onEnter()
{
    // Comes before the base call because that one enters the children, whose own layout needs this
    // widget's size to be settled.
    updateSizeAndPosition();
    CCNodeRGBA::onEnter();
}

void Widget::onExit()
{
    // A scheduled update does not survive leaving the scene; whoever needs it must schedule it
    // again on each entry.
    unscheduleUpdate();
    CCNodeRGBA::onExit();
}

void Widget::visit()
{
    // Disabling hides the whole subtree, plain nodes included, without touching the visible flag.
    if (m_bEnabled) {
        CCNodeRGBA::visit();
    }
}

// --- Clone and script data ---------------------------------------------------------------------------------

Widget *Widget::clone()
{
    // A widget made without init has no renderers to copy from.
    if (!m_widgetChildren) {
        return nullptr;
    }
    Widget *copy = createCloneInstance();
    if (!copy) {
        return nullptr;
    }
    // Properties come before children: copyProperties calls setEnabled, which would otherwise
    // overwrite the flags of the children already cloned.
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget *Widget::createCloneInstance()
{
    return Widget::create();
}

void Widget::copyClonedWidgetChildren(Widget *model)
{
    CCArray *children = model->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (Widget *copy = widgetAt(children, i)->clone()) {
            // The copy already carries its z order and tag from copyProperties, and the
            // one-argument addChild reads them from it. Plain nodes of the model are not cloned.
            addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget *model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setZOrder(model->getZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // These fields are written directly, because the setters would recompute sizes from a parent
    // or return early.
    m_bIgnoreSize = model->m_bIgnoreSize;
    m_size = model->m_size;
    m_customSize = model->m_customSize;
    // Runs with the sizes already in place. The size and position types and fractions are copied
    // after it, so they win over anything a subclass changes there.
    copySpecialProperties(model);
    m_eSizeType = model->m_eSizeType;
    m_sizePercent = model->m_sizePercent;
    m_ePositionType = model->m_ePositionType;
    m_positionPercent = model->m_positionPercent;
    // On a copy that is not running this leaves the fraction copied just above alone.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    // Sets both axes at once, so it must precede the per-axis calls; after them it would wipe out
    // differing X and Y rotations.
    setRotation(model->getRotation());
    setRotationX(model->getRotationX());
    setRotationY(model->getRotationY());
    setFlipX(model->isFlipX());
    setFlipY(model->isFlipY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    CCDICT_FOREACH(model->m_pLayoutParameterDictionary, element)
    {
        // Each parameter is cloned, so changing the layout of the copy does not alter the model's.
        setLayoutParameter(static_cast<LayoutParameter *>(element->getObject())->clone());
    }
    if (rendersReady()) {
        onSizeChanged();
    }
}

void Widget::setScriptObjectDict(CCDictionary *dictionary)
{
    replaceRetained(m_pScriptObjectDict, dictionary);
}

CCDictionary *Widget::getScriptObjectDict()
{
    return m_pScriptObjectDict;
}

CCNode *Widget::getVirtualRenderer()
{
    return this;
}

void Widget::updateAnchorPoint()
{
    const CCPoint anchor = getAnchorPoint();
    setAnchorPoint(anchor);
}

} // namespace ui
} // namespace tern2d
