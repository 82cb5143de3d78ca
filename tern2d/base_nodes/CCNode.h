// The scene-graph node: 2D transform, children sorted for drawing, tag and user data, and the node's
// timers and actions through the director's scheduler and action manager.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "CCScheduler.h"
#include "cocoa/CCAffineTransform.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "script_support/CCScriptSupport.h"
#include "shaders/ccGLStateCache.h"

namespace tern2d {

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCComponent;
class CCComponentContainer;
class CCGLProgram;
class CCGridBase;
class CCTouch;

enum {
    kCCNodeTagInvalid = -1,
};

// Main thread only. Positions, sizes and anchor points in points; angles in degrees (clockwise).
class CCNode : public CCObject
{
public:
    CCNode();
    virtual ~CCNode();

    // A new autoreleased node, or null when init() fails.
    static CCNode *create();
    virtual bool init();

    // "<CCNode | Tag = n>"
    std::string description();

    // --- Z order and properties --------------------------------------------------------------------------
    // Stores z and has the parent re-sort its children.
    virtual void setZOrder(int zOrder);
    // Stores z only.
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();

    virtual void setScaleX(float scaleX);
    virtual float getScaleX();
    virtual void setScaleY(float scaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    // The x scale.
    virtual float getScale();
    virtual void setScale(float scaleX, float scaleY);

    // This and setRotationX/Y are inline so that callers knowing the node's class keeps them can call
    // CCNode's own version directly, without the virtual call.
    virtual void setPosition(const CCPoint &position)
    {
        m_obPosition = position;
        markTransformDirty();
    }
    // Final and inline: no node class changes what it reports, so the per-frame moves read the field directly.
    virtual const CCPoint &getPosition() final { return m_obPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float *x, float *y);
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();

    virtual void setSkewX(float skewX);
    virtual float getSkewX();
    virtual void setSkewY(float skewY);
    virtual float getSkewY();

    // Normalised: (0, 0) is the bottom-left of the content, (1, 1) its top-right.
    virtual void setAnchorPoint(const CCPoint &point);
    virtual const CCPoint &getAnchorPoint();
    // anchorPoint x contentSize.
    virtual const CCPoint &getAnchorPointInPoints();
    virtual void setContentSize(const CCSize &size);
    virtual const CCSize &getContentSize();

    // An invisible node draws nothing and visits none of its children.
    virtual void setVisible(bool visible);
    virtual bool isVisible();

    // Sets both rotation axes.
    virtual void setRotation(float rotation);
    // The x rotation.
    virtual float getRotation();
    virtual void setRotationX(float rotationX)
    {
        m_fRotationX = rotationX;
        markTransformDirty();
    }
    virtual float getRotationX();
    virtual void setRotationY(float rotationY)
    {
        m_fRotationY = rotationY;
        markTransformDirty();
    }
    virtual float getRotationY();

    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival();

    // Stored for the drawing code, which reads it.
    virtual void setGLServerState(ccGLServerState glServerState);
    virtual ccGLServerState getGLServerState();

    // When set, the position places the node's origin instead of its anchor point.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // --- Children ----------------------------------------------------------------------------------------
    // A null child, a child that already has a parent, or this node or one of its ancestors is refused
    // (logged; nothing changes).
    virtual void addChild(CCNode *child);
    virtual void addChild(CCNode *child, int zOrder);
    virtual void addChild(CCNode *child, int zOrder, int tag);
    // The first child in array order with the tag, else null.
    virtual CCNode *getChildByTag(int tag);
    // Null until the first child is added.
    virtual CCArray *getChildren();
    virtual unsigned int getChildrenCount() const;
    // Stores the pointer only (the parent is not retained).
    virtual void setParent(CCNode *parent);
    virtual CCNode *getParent();

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // A node that is not a child changes nothing.
    virtual void removeChild(CCNode *child);
    virtual void removeChild(CCNode *child, bool cleanup);
    // An unknown tag changes nothing.
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child z and a new order of arrival (so it goes after its equals); sorted before the
    // next visit. A null node or one that is not a child is refused.
    virtual void reorderChild(CCNode *child, int zOrder);
    // Stable sort by z order, then order of arrival; only when a reorder is pending.
    virtual void sortAllChildren();

    // --- Grid, tag, user data, shader, camera ------------------------------------------------------------
    virtual CCGridBase *getGrid() { return m_pGrid; }
    // Retains the new grid, releases the old one; null clears. An active grid captures the node and its
    // children and draws them through its mesh.
    virtual void setGrid(CCGridBase *grid);

    virtual int getTag() const;
    virtual void setTag(int tag);
    // Not owned.
    virtual void *getUserData();
    virtual void setUserData(void *userData);
    // Retained; null clears.
    virtual CCObject *getUserObject();
    virtual void setUserObject(CCObject *userObject);

    virtual CCGLProgram *getShaderProgram() { return m_pShaderProgram; }
    // Retains the new program, releases the old one; null clears.
    virtual void setShaderProgram(CCGLProgram *shaderProgram);

    // Created on first use and owned by the node.
    virtual CCCamera *getCamera();

    // True between onEnter and onExit.
    virtual bool isRunning();

    // --- Script handler ----------------------------------------------------------------------------------
    // Replaces (and gives back) the node-event handler id.
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler();
    int getScriptHandler() const { return m_nScriptHandler; }
    // The engine's type when the node was constructed; node events reach scripts only when it is not 0.
    ccScriptType getScriptType() const { return m_eScriptType; }

    // --- Life cycle --------------------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the node's actions and schedules, then those of its children.
    virtual void cleanup();

    // --- Drawing -----------------------------------------------------------------------------------------
    // Draws the node itself, with its model-view matrix current; a plain node draws nothing.
    virtual void draw();
    // Children with z < 0, then draw(), then the rest.
    virtual void visit();
    // The content rectangle in the parent's space.
    virtual CCRect boundingBox();

    // --- Actions and scheduling ----------------------------------------------------------------------------
    // Setting another manager (or scheduler) first drops the node's actions (or timers) from the old one.
    // Null is refused.
    virtual void setActionManager(CCActionManager *actionManager);
    virtual CCActionManager *getActionManager();
    virtual void setScheduler(CCScheduler *scheduler);
    virtual CCScheduler *getScheduler();

    // Runs paused while the node is not running; returns the action.
    CCAction *runAction(CCAction *action);
    void stopAllActions();
    void stopAction(CCAction *action);
    void stopActionByTag(int tag);
    CCAction *getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // update(dt) every step, at priority 0 or the given priority.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    // The script handler is called with dt on every update step.
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    // The first call after `delay`, then every `interval`; `repeat` further calls (kCCRepeatForever: no end).
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

    // Runs the script update handler, if any, then the components' updates.
    virtual void update(float dt);

    // --- Components ----------------------------------------------------------------------------------------
    // Forwarded to the node's component container (see CCComponentContainer). Adding a component does not
    // schedule the node's update; removing them all unschedules it.
    CCComponent *getComponent(const char *name) const;
    virtual bool addComponent(CCComponent *component);
    virtual bool removeComponent(const char *name);
    virtual bool removeComponent(CCComponent *component);
    virtual void removeAllComponents();

    // --- Transforms ----------------------------------------------------------------------------------------
    // Multiplies this node's transform (and its camera) onto the current model-view matrix.
    void transform();
    // transform() of every ancestor, root first.
    void transformAncestors();
    virtual void updateTransform();
    // Cached; recomputed after a property changed.
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    // Composed after the node's own transform, in every recomputation.
    void setAdditionalTransform(const CCAffineTransform &additionalTransform);

    // World space is the scene's space, in points.
    CCPoint convertToNodeSpace(const CCPoint &worldPoint);
    CCPoint convertToWorldSpace(const CCPoint &nodePoint);
    // The same, with node points measured from the anchor point.
    CCPoint convertToNodeSpaceAR(const CCPoint &worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint &nodePoint);
    // The touch's GL location in this node's space; (0, 0) for a null touch.
    CCPoint convertTouchToNodeSpace(CCTouch *touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch *touch);

protected:
    // m_sTransform brought up to date, as nodeToParentTransform computes it, without a virtual call or a
    // copy: for callers that know the node's class keeps that computation. An upright node (no rotation,
    // skew or additional transform) is settled inline with the same arithmetic the general path uses.
    const CCAffineTransform &refreshedTransform()
    {
        if (m_bTransformDirty) {
            if (allZero(m_fRotationX, m_fRotationY, m_fSkewX, m_fSkewY) && !m_bAdditionalTransformDirty)
                refreshUprightTransform();
            else
                refreshTransform();
        }
        return m_sTransform;
    }
    // Whether every value compares equal to 0 (either sign; not NaN), tested on the bits at once rather than
    // by four branching float comparisons.
    static bool allZero(float a, float b, float c, float d)
    {
        uint32_t ia, ib, ic, id;
        std::memcpy(&ia, &a, sizeof ia);
        std::memcpy(&ib, &b, sizeof ib);
        std::memcpy(&ic, &c, sizeof ic);
        std::memcpy(&id, &d, sizeof id);
        return ((ia | ib | ic | id) << 1) == 0;
    }
    // The general computation of m_sTransform; clears m_bTransformDirty.
    void refreshTransform();
    // The general computation with no rotation, skew or additional transform, operation for operation (a
    // cosine of 1 and a sine of 0 included), so that both give the same bits.
    void refreshUprightTransform()
    {
        const float ax = m_obAnchorPointInPoints.x;
        const float ay = m_obAnchorPointInPoints.y;
        float x = m_obPosition.x;
        float y = m_obPosition.y;
        if (m_bIgnoreAnchorPointForPosition) {
            x += ax;
            y += ay;
        }
        const float cosine = 1.0f, sine = 0.0f;
        if (!allZero(ax, ay, 0.0f, 0.0f)) {
            x += -cosine * ax * m_fScaleX + sine * ay * m_fScaleY;
            y += -sine * ax * m_fScaleX - cosine * ay * m_fScaleY;
        }
        m_sTransform = CCAffineTransformMake(cosine * m_fScaleX, sine * m_fScaleX, -sine * m_fScaleY,
                                             cosine * m_fScaleY, x, y);
        m_bTransformDirty = false;
    }

    // The flags first, beside the transform's inputs: a per-frame setter then writes one cache line.
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    // Set once an additional transform was given: it is then part of every recomputation.
    bool m_bAdditionalTransformDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    // The cached transform and the tree links next: with the fields above they fill the first two cache
    // lines, all that a batched sprite's per-frame quad update reads of its node.
    CCAffineTransform m_sTransform; // node to parent, cached
    CCArray *m_pChildren;           // owned, null until the first child
    CCNode *m_pParent;              // not retained
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sAdditionalTransform;
    CCAffineTransform m_sInverse; // parent to node, cached
    CCCamera *m_pCamera;          // owned, null until getCamera()
    CCGridBase *m_pGrid;          // retained; set by the grid actions
    int m_nZOrder;
    int m_nTag;
    void *m_pUserData;
    CCObject *m_pUserObject;        // retained
    CCGLProgram *m_pShaderProgram;  // retained; set by the drawing nodes
    ccGLServerState m_eGLServerState;
    unsigned int m_uOrderOfArrival;
    CCScheduler *m_pScheduler;         // retained
    CCActionManager *m_pActionManager; // retained
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    ccScriptType m_eScriptType;
    CCComponentContainer *m_pComponentContainer; // owned

private:
    CCNode(const CCNode &) = delete;
    CCNode &operator=(const CCNode &) = delete;

    // True while the parent runs this node's exit and cleanup calls on removal.
    bool m_bDetaching = false;

    void markTransformDirty() { m_bTransformDirty = m_bInverseDirty = true; }
    void detachChild(CCNode *child, bool cleanup);
    bool refuseChild(CCNode *child, const char *operation);
    void sendScriptNodeEvent(int event);
};

} // namespace tern2d
