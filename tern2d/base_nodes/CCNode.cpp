/*
 * Implements the scene graph node: a tree of children with transforms, drawing, life-cycle calls,
 * actions and timers. Setters for scale, rotation, skew, anchor and size mark the transform dirty,
 * and refreshTransform rebuilds the matrix later. addChild and reorderChild stamp an arrival
 * number and raise a flag, on which visit sorts before it draws the children below zero, the node
 * itself and then the rest. onEnter and onExit switch m_bRunning, which decides whether new
 * actions and timers begin paused. Parent pointers are not counted references, so removal and
 * destruction must clear them.
 */
#include "base_nodes/CCNode.h"

#include <cmath>
#include <cstdio>

#include "CCCamera.h"
#include "CCDirector.h"
#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "support/TransformUtils.h"
#include "support/component/CCComponentContainer.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {

namespace {

// Taken by each child as it is added or reordered, so equal z orders keep the order of arrival.
unsigned int s_globalOrderOfArrival = 1;

const float kDegreesToRadians = 0.017453292f;

// The result may be null when no engine is installed, so callers test it on each use.
CCScriptEngineProtocol *scriptEngine()
{
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

// Gives a handler id back to the script runtime once. With no engine left there is nobody to give it to.
void releaseScriptHandler(int &handler)
{
    // Zero means no handler. Resetting the id below makes a second call do nothing, so the
    // destructor can call this whether or not the handler was released earlier.
    if (handler == 0) {
        return;
    }
    if (CCScriptEngineProtocol *engine = scriptEngine()) {
        engine->removeScriptHandler(handler);
    }
    handler = 0;
}

// There is no bounds check: index must be below children->count(), and the cast relies on the
// elements being CCNode objects.
CCNode *childAt(CCArray *children, unsigned int index)
{
    return static_cast<CCNode *>(children->storage->items[index]);
}

} // namespace

CCNode::CCNode()
    : m_bRunning(false)
    , m_bTransformDirty(true)
    , m_bInverseDirty(true)
    , m_bAdditionalTransformDirty(false)
    , m_bVisible(true)
    , m_bIgnoreAnchorPointForPosition(false)
    , m_bReorderChildDirty(false)
    , m_fRotationX(0.0f)
    , m_fRotationY(0.0f)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_fVertexZ(0.0f)
    , m_obPosition(CCPointZero)
    , m_fSkewX(0.0f)
    , m_fSkewY(0.0f)
    , m_obAnchorPointInPoints(CCPointZero)
    , m_sTransform(CCAffineTransformIdentity)
    , m_pChildren(nullptr)
    , m_pParent(nullptr)
    , m_obAnchorPoint(CCPointZero)
    , m_obContentSize(CCSizeZero)
    , m_sAdditionalTransform(CCAffineTransformIdentity)
    , m_sInverse(CCAffineTransformIdentity)
    , m_pCamera(nullptr)
    , m_pGrid(nullptr)
    , m_nZOrder(0)
    , m_nTag(kCCNodeTagInvalid)
    , m_pUserData(nullptr)
    , m_pUserObject(nullptr)
    , m_pShaderProgram(nullptr)
    , m_eGLServerState(CC_GL_ALL)
    , m_uOrderOfArrival(0)
    , m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_nScriptHandler(0)
    , m_nUpdateScriptHandler(0)
    , m_eScriptType(kScriptTypeNone)
    , m_pComponentContainer(nullptr)
{
    // The node holds its own references to the scheduler and the action manager, so both outlast
    // it even if the director lets go of them or setScheduler or setActionManager swaps them on
    // other nodes.
    CCDirector *director = CCDirector::sharedDirector();
    m_pScheduler = director->getScheduler();
    m_pScheduler->retain();
    m_pActionManager = director->getActionManager();
    m_pActionManager->retain();

    // Read once: a node made before an engine was installed never talks to scripts.
    if (CCScriptEngineProtocol *engine = scriptEngine()) {
        m_eScriptType = engine->getScriptType();
    }

    m_pComponentContainer = new CCComponentContainer(this);
}

// Tears down in order of dependence: script handlers, then components, then the retained helpers,
// and the children last.
CCNode::~CCNode()
{
    unregisterScriptHandler();
    releaseScriptHandler(m_nUpdateScriptHandler);

    // Before the scheduler goes: removing the components unschedules this node's update.
    m_pComponentContainer->removeAll();
    CC_SAFE_DELETE(m_pComponentContainer);

    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pCamera);
    CC_SAFE_RELEASE(m_pUserObject);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pGrid);

    // Children outlive their parent only through other references: they forget it and get no exit call.
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            childAt(m_pChildren, i)->m_pParent = nullptr;
        }
    }
    CC_SAFE_RELEASE(m_pChildren);
}

CCNode *CCNode::create()
{
    CCNode *node = new CCNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCNode::init()
{
    return true;
}

std::string CCNode::description()
{
    // The longest text, with tag -2147483648, is 28 characters plus the terminator, so it fits the
    // buffer.
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "<CCNode | Tag = %d>", m_nTag);
    return buffer;
}

// --- Properties ----------------------------------------------------------------------------------------------

void CCNode::setZOrder(int zOrder)
{
    // The value is stored even without a parent. With one, reorderChild also hands out a new
    // arrival number, so setting the same z order again moves the node behind its equals in the
    // list and draws it above them.
    _setZOrder(zOrder);
    if (m_pParent) {
        m_pParent->reorderChild(this, zOrder);
    }
}

// Stores the number and nothing else. addChild and reorderChild raise the sort flag themselves; a
// direct call leaves the children in their present order.
void CCNode::_setZOrder(int z)
{
    m_nZOrder = z;
}

int CCNode::getZOrder()
{
    return m_nZOrder;
}

void CCNode::setVertexZ(float vertexZ)
{
    m_fVertexZ = vertexZ;
}

float CCNode::getVertexZ()
{
    return m_fVertexZ;
}

void CCNode::setScaleX(float scaleX)
{
    m_fScaleX = scaleX;
    markTransformDirty();
}

float CCNode::getScaleX()
{
    return m_fScaleX;
}

void CCNode::setScaleY(float scaleY)
{
    m_fScaleY = scaleY;
    markTransformDirty();
}

float CCNode::getScaleY()
{
    return m_fScaleY;
}

void CCNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
    markTransformDirty();
}

float CCNode::getScale()
{
    // Answers the horizontal scale alone: after setScale(2, 3) the result is 2.
    return m_fScaleX;
}

void CCNode::setScale(float scaleX, float scaleY)
{
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    markTransformDirty();
}

void CCNode::setPosition(float x, float y)
{
    // This form and the single-axis setters below all go through the point overload, so they share
    // whatever it does on a change.
    setPosition(CCPoint(x, y));
}

void CCNode::getPosition(float *x, float *y)
{
    if (x) {
        *x = m_obPosition.x;
    }
    if (y) {
        *y = m_obPosition.y;
    }
}

void CCNode::setPositionX(float x)
{
    setPosition(CCPoint(x, m_obPosition.y));
}

float CCNode::getPositionX()
{
    return m_obPosition.x;
}

void CCNode::setPositionY(float y)
{
    setPosition(CCPoint(m_obPosition.x, y));
}

float CCNode::getPositionY()
{
    return m_obPosition.y;
}

void CCNode::setSkewX(float skewX)
{
    m_fSkewX = skewX;
    markTransformDirty();
}

float CCNode::getSkewX()
{
    return m_fSkewX;
}

void CCNode::setSkewY(float skewY)
{
    m_fSkewY = skewY;
    markTransformDirty();
}

float CCNode::getSkewY()
{
    return m_fSkewY;
}

void CCNode::setAnchorPoint(const CCPoint &point)
{
    // The anchor is a fraction of the content size, and its form in points is cached: a size of
    // 200 x 100 with anchor (0.5, 0.5) gives (100, 50). An unchanged anchor returns early and
    // spares a rebuild of the transform.
    if (point.equals(m_obAnchorPoint)) {
        return;
    }
    m_obAnchorPoint = point;
    m_obAnchorPointInPoints = CCPoint(m_obContentSize.width * point.x, m_obContentSize.height * point.y);
    markTransformDirty();
}

const CCPoint &CCNode::getAnchorPoint()
{
    return m_obAnchorPoint;
}

const CCPoint &CCNode::getAnchorPointInPoints()
{
    return m_obAnchorPointInPoints;
}

void CCNode::setContentSize(const CCSize &size)
{
    if (size.equals(m_obContentSize)) {
        return;
    }
    m_obContentSize = size;
    // The cached anchor depends on the size too, so it is recomputed here; otherwise the node
    // would go on rotating and scaling about the old point.
    m_obAnchorPointInPoints = CCPoint(size.width * m_obAnchorPoint.x, size.height * m_obAnchorPoint.y);
    markTransformDirty();
}

const CCSize &CCNode::getContentSize()
{
    return m_obContentSize;
}

void CCNode::setVisible(bool visible)
{
    m_bVisible = visible;
}

bool CCNode::isVisible()
{
    return m_bVisible;
}

void CCNode::setRotation(float rotation)
{
    m_fRotationX = m_fRotationY = rotation;
    markTransformDirty();
}

float CCNode::getRotation()
{
    return m_fRotationX;
}

float CCNode::getRotationX()
{
    return m_fRotationX;
}

float CCNode::getRotationY()
{
    return m_fRotationY;
}

void CCNode::setOrderOfArrival(unsigned int orderOfArrival)
{
    m_uOrderOfArrival = orderOfArrival;
}

unsigned int CCNode::getOrderOfArrival()
{
    return m_uOrderOfArrival;
}

void CCNode::setGLServerState(ccGLServerState glServerState)
{
    m_eGLServerState = glServerState;
}

ccGLServerState CCNode::getGLServerState()
{
    return m_eGLServerState;
}

void CCNode::ignoreAnchorPointForPosition(bool ignore)
{
    if (ignore == m_bIgnoreAnchorPointForPosition) {
        return;
    }
    m_bIgnoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

bool CCNode::isIgnoreAnchorPointForPosition()
{
    return m_bIgnoreAnchorPointForPosition;
}

int CCNode::getTag() const
{
    return m_nTag;
}

void CCNode::setTag(int tag)
{
    m_nTag = tag;
}

void *CCNode::getUserData()
{
    return m_pUserData;
}

void CCNode::setUserData(void *userData)
{
    // The raw pointer is neither retained here nor freed in the destructor, so whoever sets it
    // must keep it valid and dispose of it. setUserObject is the counted alternative.
    m_pUserData = userData;
}

CCObject *CCNode::getUserObject()
{
    return m_pUserObject;
}

void CCNode::setUserObject(CCObject *userObject)
{
    // Retaining before releasing keeps the object alive when the one already held is set again.
    // setShaderProgram and setGrid use the same order, and null clears the field in all three.
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = userObject;
}

void CCNode::setShaderProgram(CCGLProgram *shaderProgram)
{
    CC_SAFE_RETAIN(shaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = shaderProgram;
}

void CCNode::setGrid(CCGridBase *grid)
{
    CC_SAFE_RETAIN(grid);
    CC_SAFE_RELEASE(m_pGrid);
    m_pGrid = grid;
}

CCCamera *CCNode::getCamera()
{
    // Made on first request and released in the destructor. Asking for the camera is enough to
    // make transform call locate on it from then on, unless a grid is active.
    if (!m_pCamera) {
        m_pCamera = new CCCamera();
    }
    return m_pCamera;
}

bool CCNode::isRunning()
{
    return m_bRunning;
}

// --- Children ------------------------------------------------------------------------------------------------

// A child with another parent would end up in two child lists, and a node under itself would make every
// walk of the tree endless.
bool CCNode::refuseChild(CCNode *child, const char *operation)
{
    // True means refused, with the reason logged; the caller must then leave the child alone.
    if (!child) {
        CCLog("CCNode::%s: the child is null", operation);
        return true;
    }
    if (child->m_pParent) {
        CCLog("CCNode::%s: the child already has a parent", operation);
        return true;
    }
    // Climbs from this node to the root. Meeting the child on the way means it is this node or one
    // of its ancestors, so adding it would close a loop.
    for (CCNode *node = this; node; node = node->m_pParent) {
        if (node == child) {
            CCLog("CCNode::%s: a node cannot be its own descendant", operation);
            return true;
        }
    }
    return false;
}

void CCNode::addChild(CCNode *child)
{
    // Checked here as well as in the full overload, because the next call reads the z order and
    // tag out of the child, which may be null.
    if (refuseChild(child, "addChild")) {
        return;
    }
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::addChild(CCNode *child, int zOrder)
{
    if (refuseChild(child, "addChild")) {
        return;
    }
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode *child, int zOrder, int tag)
{
    if (refuseChild(child, "addChild")) {
        return;
    }
    // The list is made for the first child, so m_pChildren stays null on a leaf and the methods
    // that walk it test for that.
    if (!m_pChildren) {
        m_pChildren = new CCArray();
        m_pChildren->initWithCapacity(4);
    }
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->_setZOrder(zOrder);
    child->setTag(tag);
    child->setParent(this);
    // Breaks ties in the sort: of two children with z order 0, numbered 7 and 8, number 7 is drawn
    // first and 8 on top of it.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A running parent brings the child in at once; otherwise the child waits for the parent's own
    // onEnter to reach it. Parent, tag and order are set by now, so the child's enter code can use
    // them.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

CCNode *CCNode::getChildByTag(int tag)
{
    if (!m_pChildren) {
        return nullptr;
    }
    // Looks at direct children only and returns the first match in list order. With duplicate tags
    // the answer can therefore change after a sort.
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        if (child->m_nTag == tag) {
            return child;
        }
    }
    return nullptr;
}

CCArray *CCNode::getChildren()
{
    return m_pChildren;
}

unsigned int CCNode::getChildrenCount() const
{
    return m_pChildren ? m_pChildren->count() : 0;
}

void CCNode::setParent(CCNode *parent)
{
    m_pParent = parent;
}

CCNode *CCNode::getParent()
{
    return m_pParent;
}

void CCNode::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void CCNode::removeFromParentAndCleanup(bool cleanup)
{
    if (m_pParent) {
        m_pParent->removeChild(this, cleanup);
    }
}

void CCNode::removeChild(CCNode *child)
{
    removeChild(child, true);
}

void CCNode::removeChild(CCNode *child, bool cleanup)
{
    // A null pointer or a node that is not in the list is ignored without a log line.
    if (!m_pChildren || !child || !m_pChildren->containsObject(child)) {
        return;
    }
    // A child that removes itself from its exit or cleanup call is already on its way out: the
    // outer removal finishes the job (re-entering would run the exit calls again without end).
    if (child->m_bDetaching) {
        return;
    }
    // The exit and cleanup calls may reach scripts that drop their own references to the child.
    child->retain();
    // The child stays in the list while its exit and cleanup calls run, and leaves it afterwards.
    detachChild(child, cleanup);
    m_pChildren->removeObject(child);
    child->release();
}

// Steps shared by removeChild and removeAllChildrenWithCleanup; the caller takes it out of the array.
void CCNode::detachChild(CCNode *child, bool cleanup)
{
    child->m_bDetaching = true;
    // Exit comes before cleanup: onExit pauses the child's timers and actions, and cleanup removes
    // them. With cleanup false they stay paused, and resume if the child is added to a running
    // node again. The parent is cleared last, so exit code can still reach it.
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    child->m_bDetaching = false;
}

void CCNode::removeChildByTag(int tag)
{
    removeChildByTag(tag, true);
}

void CCNode::removeChildByTag(int tag, bool cleanup)
{
    CCNode *child = getChildByTag(tag);
    if (child) {
        removeChild(child, cleanup);
    }
}

void CCNode::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren || m_pChildren->count() == 0) {
        return;
    }
    // Detaching does not touch the array, which is emptied in one go at the end. The count is read
    // again on each round because exit calls may shorten the list.
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        detachChild(childAt(m_pChildren, i), cleanup);
    }
    // A child that left on its own during an exit call shifted the others, so one may have been skipped:
    // none of them may keep a parent pointer that is about to dangle.
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        childAt(m_pChildren, i)->setParent(nullptr);
    }
    m_pChildren->removeAllObjects();
}

void CCNode::reorderChild(CCNode *child, int zOrder)
{
    // Both the parent pointer and the list are checked, since setParent can change the one without
    // the other.
    if (!child || !m_pChildren || child->m_pParent != this || !m_pChildren->containsObject(child)) {
        CCLog("CCNode::reorderChild: the node is not a child of this node");
        return;
    }
    // The list itself does not move yet. The next sortAllChildren does the work, so many
    // reorderings between two visits cost a single sort.
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    if (m_pChildren) {
        // Insertion sort: the children are nearly sorted already, and it is stable.
        CCObject **items = m_pChildren->storage->items;
        // Signed, because j drops to -1 when the moving item belongs at the very front.
        int length = static_cast<int>(m_pChildren->count());
        for (int i = 1; i < length; ++i) {
            CCObject *item = items[i];
            CCNode *moving = static_cast<CCNode *>(item);
            int j = i - 1;
            while (j >= 0) {
                CCNode *other = static_cast<CCNode *>(items[j]);
                // Lower z order goes first, then the earlier arrival. Take siblings with z 0 and
                // 1, both with arrival 0 after a visit, and a new child with z 0 and arrival 9: it
                // passes the one with z 1, stops at the other since 9 < 0 is false, and lands
                // between them.
                bool smaller = moving->m_nZOrder < other->m_nZOrder ||
                               (moving->m_nZOrder == other->m_nZOrder &&
                                moving->m_uOrderOfArrival < other->m_uOrderOfArrival);
                if (!smaller) {
                    break;
                }
                // The slots are overwritten directly, so no reference counts change; item holds
                // the displaced pointer until it is put back below.
                items[j + 1] = items[j];
                --j;
            }
            items[j + 1] = item;
        }
    }
    m_bReorderChildDirty = false;
}

// --- Script handler ------------------------------------------------------------------------------------------

void CCNode::registerScriptHandler(int handler)
{
    // The former handler is given back first, because overwriting its id would leave nothing to
    // release it by.
    unregisterScriptHandler();
    m_nScriptHandler = handler;
}

void CCNode::unregisterScriptHandler()
{
    releaseScriptHandler(m_nScriptHandler);
}

void CCNode::sendScriptNodeEvent(int event)
{
    if (m_eScriptType == kScriptTypeNone) {
        return;
    }
    // The engine may have been removed since this node was made.
    if (CCScriptEngineProtocol *engine = scriptEngine()) {
        engine->executeNodeEvent(this, event);
    }
}

// --- Life cycle ----------------------------------------------------------------------------------------------

void CCNode::onEnter()
{
    // Set before the script event, so a child added by the handler is entered by addChild straight
    // away. The isRunning test in the loop below then keeps it from being entered twice.
    m_bRunning = true;
    sendScriptNodeEvent(kCCNodeOnEnter);
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode *child = childAt(m_pChildren, i);
            if (!child->isRunning()) {
                child->onEnter();
            }
        }
    }
    // Lifts the pause under which runAction and the schedule methods place work on a node that is
    // not running.
    resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish()
{
    sendScriptNodeEvent(kCCNodeOnEnterTransitionDidFinish);
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            childAt(m_pChildren, i)->onEnterTransitionDidFinish();
        }
    }
}

void CCNode::onExitTransitionDidStart()
{
    // Children hear of the exit before the node's own script event, the reverse of the order in
    // onEnterTransitionDidFinish.
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode *child = childAt(m_pChildren, i);
            child->retain(); // as in cleanup
            child->onExitTransitionDidStart();
            child->release();
        }
    }
    sendScriptNodeEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit()
{
    // Pausing instead of removing lets a later onEnter pick the work up again. m_bRunning falls
    // before the children exit, so a child added from one of their handlers is not entered by this
    // node.
    pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode *child = childAt(m_pChildren, i);
            child->retain(); // as in cleanup
            child->onExit();
            child->release();
        }
    }
    sendScriptNodeEvent(kCCNodeOnExit);
}

void CCNode::cleanup()
{
    // Removes the node's actions and timers for good, where onExit merely pauses them, and then
    // does the same down the whole subtree.
    stopAllActions();
    unscheduleAllSelectors();
    sendScriptNodeEvent(kCCNodeOnCleanup);
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            // A script handler of the child may take it out of this node (and drop its last reference)
            // while its own cleanup is still running.
            CCNode *child = childAt(m_pChildren, i);
            child->retain();
            child->cleanup();
            child->release();
        }
    }
}

// --- Drawing -------------------------------------------------------------------------------------------------

void CCNode::draw() {}

void CCNode::visit()
{
    // Returning here skips the children as well, so hiding a node hides everything below it.
    if (!m_bVisible) {
        return;
    }
    // Paired with the pop at the end of the method. A return placed between the two would leave
    // the matrix stack unbalanced for the nodes drawn next.
    kmGLPushMatrix();
    // An active grid captures everything drawn from here to afterDraw.
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        grid->retain();
        grid->beforeDraw();
    }
    transform();

    if (m_pChildren && m_pChildren->count() > 0) {
        // Must precede the loops, which take the first child with z order 0 or more as the
        // dividing line.
        sortAllChildren();
        // One index serves both loops. With z orders -2, -1, 0 and 3 the first loop visits two
        // children and stops at 0, the node draws itself, and the second loop visits 0 and 3 on
        // top of it. The count is read afresh each time because a visit may change the list.
        unsigned int i = 0;
        for (; i < m_pChildren->count(); ++i) {
            CCNode *child = childAt(m_pChildren, i);
            if (child->m_nZOrder >= 0) {
                break;
            }
            child->visit();
        }
        draw();
        for (; i < m_pChildren->count(); ++i) {
            childAt(m_pChildren, i)->visit();
        }
    } else {
        draw();
    }

    // Sorted now: equal z orders keep their places from here on, and later arrivals go after them.
    m_uOrderOfArrival = 0;
    // The grid as it was at beforeDraw: a child that replaced or deactivated it still gets its capture
    // ended.
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
}

CCRect CCNode::boundingBox()
{
    // Covers the node's own content size, not its children, and the result is in the parent's
    // coordinates.
    CCRect rect(0.0f, 0.0f, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

// --- Actions and scheduling ----------------------------------------------------------------------------------

void CCNode::setActionManager(CCActionManager *actionManager)
{
    // Setting the current manager again must not stop anything, so it returns before
    // stopAllActions.
    if (actionManager == m_pActionManager) {
        return;
    }
    if (!actionManager) {
        CCLog("CCNode::setActionManager: the action manager is null");
        return;
    }
    // Has to happen while m_pActionManager is still the old manager: later calls go to the new one
    // and could no longer reach these actions.
    stopAllActions();
    actionManager->retain();
    m_pActionManager->release();
    m_pActionManager = actionManager;
}

CCActionManager *CCNode::getActionManager()
{
    return m_pActionManager;
}

void CCNode::setScheduler(CCScheduler *scheduler)
{
    if (scheduler == m_pScheduler) {
        return;
    }
    if (!scheduler) {
        CCLog("CCNode::setScheduler: the scheduler is null");
        return;
    }
    // Timers are registered with the old scheduler, so they are dropped while it can still be
    // reached. They are not carried over; the caller schedules them again.
    unscheduleAllSelectors();
    scheduler->retain();
    m_pScheduler->release();
    m_pScheduler = scheduler;
}

CCScheduler *CCNode::getScheduler()
{
    return m_pScheduler;
}

CCAction *CCNode::runAction(CCAction *action)
{
    if (!action) {
        CCLog("CCNode::runAction: the action is null");
        return nullptr;
    }
    // The last argument is the paused state: an action given to a node that is not running waits
    // for onEnter.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAllActions()
{
    m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction *action)
{
    m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag)
{
    m_pActionManager->removeActionByTag(tag, this);
}

CCAction *CCNode::getActionByTag(int tag)
{
    return m_pActionManager->getActionByTag(tag, this);
}

unsigned int CCNode::numberOfRunningActions()
{
    return m_pActionManager->numberOfRunningActionsInTarget(this);
}

void CCNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority)
{
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    // Gives back the previous script handler before its id is overwritten. The scheduler calls
    // update as usual, and update forwards to the new handler.
    unscheduleUpdate();
    m_nUpdateScriptHandler = handler;
    m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
}

void CCNode::unscheduleUpdate()
{
    m_pScheduler->unscheduleUpdateForTarget(this);
    releaseScriptHandler(m_nUpdateScriptHandler);
}

void CCNode::schedule(SEL_SCHEDULE selector)
{
    // The shorter overloads fill in endless repetition and no delay, and end in the four-argument
    // form, where null is checked.
    schedule(selector, 0.0f, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (!selector) {
        CCLog("CCNode::schedule: the selector is null");
        return;
    }
    m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector)
{
    if (!selector) {
        return;
    }
    m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors()
{
    m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions()
{
    m_pScheduler->resumeTarget(this);
    m_pActionManager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions()
{
    m_pScheduler->pauseTarget(this);
    m_pActionManager->pauseTarget(this);
}

void CCNode::update(float dt)
{
    // One scheduled update serves both the script handler and the components, in that order. With
    // neither present the call does nothing, so a subclass that overrides this without calling it
    // cuts off both.
    if (m_nUpdateScriptHandler) {
        if (CCScriptEngineProtocol *engine = scriptEngine()) {
            engine->executeSchedule(m_nUpdateScriptHandler, dt, this);
        }
    }
    if (!m_pComponentContainer->isEmpty()) {
        m_pComponentContainer->visit(dt);
    }
}

// --- Components ----------------------------------------------------------------------------------------------

CCComponent *CCNode::getComponent(const char *name) const
{
    return m_pComponentContainer->get(name);
}

bool CCNode::addComponent(CCComponent *component)
{
    return m_pComponentContainer->add(component);
}

bool CCNode::removeComponent(const char *name)
{
    return m_pComponentContainer->remove(name);
}

bool CCNode::removeComponent(CCComponent *component)
{
    return m_pComponentContainer->remove(component);
}

void CCNode::removeAllComponents()
{
    m_pComponentContainer->removeAll();
}

// --- Transforms ----------------------------------------------------------------------------------------------

void CCNode::transform()
{
    kmMat4 matrix;
    CCAffineTransform t = nodeToParentTransform();
    CGAffineToGL(&t, matrix.mat);
    // Element 14 of the column-major matrix is the translation in z, which a 2D affine transform
    // cannot supply, so it is written after the conversion.
    matrix.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&matrix);

    // The camera looks from the anchor point, not from the node's origin. An active grid applies it
    // when it draws its mesh instead.
    if (m_pCamera && !(m_pGrid && m_pGrid->isActive())) {
        const CCPoint &anchor = m_obAnchorPointInPoints;
        bool translate = anchor.x != 0.0f || anchor.y != 0.0f;
        if (translate) {
            kmGLTranslatef(anchor.x, anchor.y, 0.0f);
        }
        m_pCamera->locate();
        // Moves back by the same amount, so the content drawn after the camera keeps its
        // coordinates.
        if (translate) {
            kmGLTranslatef(-anchor.x, -anchor.y, 0.0f);
        }
    }
}

void CCNode::transformAncestors()
{
    // The recursion reaches the root before anything is multiplied, so the matrices go on from the
    // root down to the parent. The node's own transform is left out.
    if (m_pParent) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void CCNode::updateTransform()
{
    if (!m_pChildren) {
        return;
    }
    // Nothing is done for the node itself; the call is passed down so that descendants overriding
    // it are reached.
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        childAt(m_pChildren, i)->updateTransform();
    }
}

CCAffineTransform CCNode::nodeToParentTransform()
{
    return refreshedTransform();
}

// Builds the matrix that takes a point of this node to its parent. In effect a point is shifted by
// minus the anchor, skewed, scaled, rotated, moved to the position, and finally put through the
// additional transform if one was set.
void CCNode::refreshTransform()
{
    float x = m_obPosition.x;
    float y = m_obPosition.y;
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    const bool hasAnchor = ax != 0.0f || ay != 0.0f;
    // Adding the anchor here cancels its subtraction further down, so the position names the
    // node's origin instead of its anchor: at scale 1 without rotation, position (10, 10) and
    // anchor (50, 50) give (60, 60) and then (10, 10) again. Scaling and rotation still act about
    // the anchor.
    if (m_bIgnoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }

    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    // The Y angle turns the node's x axis and the X angle its y axis, so unequal angles leave the
    // axes no longer perpendicular. With both at zero the presets stand and the trigonometry is
    // skipped.
    if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
        // Negated so that positive degrees turn clockwise when y points up: 90 gives cosine 0 and
        // sine -1, which sends (1, 0) to (0, -1).
        float radiansX = -m_fRotationX * kDegreesToRadians;
        float radiansY = -m_fRotationY * kDegreesToRadians;
        cx = cosf(radiansX);
        sx = sinf(radiansX);
        cy = cosf(radiansY);
        sy = sinf(radiansY);
    }

    const bool needsSkew = m_fSkewX != 0.0f || m_fSkewY != 0.0f;
    // Without skew the anchor offset folds into the translation directly.
    if (!needsSkew && hasAnchor) {
        // Subtracts the scaled and rotated anchor so that it lands on the position. With position
        // (100, 100), anchor (50, 20), scale 2 and no rotation the translation becomes (0, 60),
        // and the anchor maps to 50 * 2 + 0 = 100 and 20 * 2 + 60 = 100.
        x += -cy * ax * m_fScaleX + sx * ay * m_fScaleY;
        y += -sy * ax * m_fScaleX - cx * ay * m_fScaleY;
    }

    m_sTransform = CCAffineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

    if (needsSkew) {
        // A skewX of 45 has tangent 1 and moves (0, 10) to (10, 10). The tangent grows without
        // bound as the angle nears 90.
        CCAffineTransform skew = CCAffineTransformMake(1.0f, tanf(m_fSkewY * kDegreesToRadians),
                                                       tanf(m_fSkewX * kDegreesToRadians), 1.0f, 0.0f, 0.0f);
        // The first argument acts first, so skew comes before scale and rotation. The anchor shift
        // has to come before the skew in turn, which is why it is applied separately below and not
        // folded into x and y.
        m_sTransform = CCAffineTransformConcat(skew, m_sTransform);
        if (hasAnchor) {
            m_sTransform = CCAffineTransformTranslate(m_sTransform, -ax, -ay);
        }
    }

    // Kept for every recomputation: a node moved after its additional transform was set keeps it.
    if (m_bAdditionalTransformDirty) {
        // As the second argument the additional transform acts last, in the parent's coordinates.
        m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
    }

    m_bTransformDirty = false;
}

CCAffineTransform CCNode::parentToNodeTransform()
{
    // The inverse has a dirty flag of its own because it is computed on demand. A change to the
    // matrix has to raise this flag too, or touch and point conversion would use a stale inverse.
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform()
{
    CCAffineTransform t = nodeToParentTransform();
    // Goes from the node outwards, the innermost transform acting first. For a node at (10, 0) in
    // a parent at (100, 50), both unrotated and unscaled with zero anchors, the point (5, 5)
    // becomes (15, 5) and then (115, 55).
    for (CCNode *p = m_pParent; p; p = p->getParent()) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform()
{
    // The whole chain is multiplied and inverted on each call, with no caching, so code converting
    // many points should keep the matrix.
    return CCAffineTransformInvert(nodeToWorldTransform());
}

void CCNode::setAdditionalTransform(const CCAffineTransform &additionalTransform)
{
    m_sAdditionalTransform = additionalTransform;
    // Stays raised through later rebuilds. To cancel the effect, set the identity transform.
    m_bAdditionalTransformDirty = true;
    markTransformDirty();
}

CCPoint CCNode::convertToNodeSpace(const CCPoint &worldPoint)
{
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint &nodePoint)
{
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint &worldPoint)
{
    // Measured from the anchor: a world point that maps to (30, 40) in a node whose anchor is at
    // (10, 10) gives (20, 30).
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint &nodePoint)
{
    // The anchor is added before the conversion because it is in the node's own units; added
    // afterwards it would miss the scale and rotation.
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch *touch)
{
    // A null touch yields a default point, which callers cannot tell from a real touch at that
    // place. convertTouchToNodeSpaceAR does the same.
    return touch ? convertToNodeSpace(touch->getLocation()) : CCPoint();
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch *touch)
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : CCPoint();
}

} // namespace tern2d
