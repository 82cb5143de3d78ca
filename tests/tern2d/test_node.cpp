// The node tree: children, tags and user objects, z order and visiting, transforms and conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "kazmath/GL/matrix.h"

using namespace tern2d;

namespace {

// Shared by all traced nodes and emptied in SetUp. Tests clear it again after building and
// entering their trees, so that an exact comparison sees only the calls under test.
std::vector<std::string> g_trace;

// Records its draws and life-cycle calls in g_trace, and the model-view matrix it was drawn with.
class TracedNode : public CCNode
{
public:
    explicit TracedNode(std::string name) : name(std::move(name)) {}
    // A node destroyed in the middle of a test would leave this entry in the trace, so the exact
    // comparisons also show that nodes were not destroyed early.
    ~TracedNode() override { g_trace.push_back(name + ":destroyed"); }

    // The node is autoreleased and stays alive until the fixture pops the pool, so tests can hold
    // plain pointers, even to nodes already removed from their parent.
    static TracedNode *make(const std::string &name)
    {
        TracedNode *node = new TracedNode(name);
        node->autorelease();
        return node;
    }

    void draw() override
    {
        g_trace.push_back(name);
        // Copies the current model-view matrix, which during a visit already includes the node's
        // own transform and those of its ancestors. Until the first draw the copy holds no
        // meaningful value.
        kmGLGetMatrix(KM_GL_MODELVIEW, &drawnWith);
    }
    // This and the other life-cycle overrides add their entry before calling the base class. The
    // base call passes the event on to the children, so a parent's entry comes before those of its
    // children.
    void onEnter() override
    {
        g_trace.push_back(name + ":enter");
        CCNode::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        g_trace.push_back(name + ":entered");
        CCNode::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        g_trace.push_back(name + ":exiting");
        CCNode::onExitTransitionDidStart();
    }
    void onExit() override
    {
        g_trace.push_back(name + ":exit");
        CCNode::onExit();
    }
    void cleanup() override
    {
        g_trace.push_back(name + ":cleanup");
        CCNode::cleanup();
    }

    // The two protected cache flags are made readable here, so that a test can tell a refreshed
    // transform from one that is still to be computed.
    bool transformDirty() const { return m_bTransformDirty; }
    bool inverseDirty() const { return m_bInverseDirty; }

    std::string name;
    kmMat4 drawnWith;
};

class NodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nodes take their scheduler and action manager from the shared director, so it is brought
        // into being before a test creates any node.
        CCDirector::sharedDirector();
        g_trace.clear();
        // The matrix stack is global state. Starting from identity lets the visit tests compare a
        // drawn matrix with the node's world transform directly.
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
    }
    // Releases the autoreleased nodes of the test. Nodes destroyed here still write to the trace,
    // which the next SetUp clears.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    // Lists the children in array order. The parent must already have had a child, since the array
    // is null before that, and the cast requires each child to be a TracedNode.
    static std::vector<std::string> childNames(CCNode *parent)
    {
        std::vector<std::string> names;
        for (CCObject *child : *parent->getChildren()) {
            names.push_back(static_cast<TracedNode *>(child)->name);
        }
        return names;
    }
};

// An absolute limit. Near 400, the largest coordinate used below, neighbouring floats are about
// 3e-5 apart, so this leaves room for only a few rounding steps there.
const float kTolerance = 1e-4f;

void expectPoint(const CCPoint &expected, const CCPoint &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
}

void expectTransform(const CCAffineTransform &expected, const CCAffineTransform &actual)
{
    EXPECT_NEAR(expected.a, actual.a, kTolerance);
    EXPECT_NEAR(expected.b, actual.b, kTolerance);
    EXPECT_NEAR(expected.c, actual.c, kTolerance);
    EXPECT_NEAR(expected.d, actual.d, kTolerance);
    EXPECT_NEAR(expected.tx, actual.tx, kTolerance);
    EXPECT_NEAR(expected.ty, actual.ty, kTolerance);
}

// --- Children, tags and user objects ----------------------------------------------------------------------

TEST_F(NodeTest, FreshNodeHasDefaultsAndNoChildArray)
{
    CCNode *node = CCNode::create();
    ASSERT_NE(node, nullptr);
    // The child array is made when the first child is added, so callers of getChildren must expect
    // null on a node that never had one.
    EXPECT_EQ(node->getChildren(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(node->getTag(), kCCNodeTagInvalid);
    EXPECT_EQ(node->getZOrder(), 0);
    EXPECT_FALSE(node->isRunning());
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getScheduler(), CCDirector::sharedDirector()->getScheduler());
    EXPECT_EQ(node->getActionManager(), CCDirector::sharedDirector()->getActionManager());
    EXPECT_EQ(node->description(), "<CCNode | Tag = -1>");
    expectTransform(CCAffineTransformIdentity, node->nodeToParentTransform());
}

TEST_F(NodeTest, AddChildFormsTakeMissingValuesFromTheChild)
{
    CCNode *parent = CCNode::create();
    CCNode *a = CCNode::create();
    a->setTag(7);
    // The z value is set before there is a parent, so that the one-argument addChild has something
    // other than the default to pick up.
    a->_setZOrder(3);
    CCNode *b = CCNode::create();
    b->setTag(8);
    CCNode *c = CCNode::create();

    // The three forms in turn: z and tag both from the child, z given and tag from the child, and
    // both given.
    parent->addChild(a);
    parent->addChild(b, -2);
    parent->addChild(c, 5, 9);

    EXPECT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(a->getZOrder(), 3);
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_EQ(b->getZOrder(), -2);
    EXPECT_EQ(b->getTag(), 8);
    EXPECT_EQ(c->getZOrder(), 5);
    EXPECT_EQ(c->getTag(), 9);
    for (CCNode *child : {a, b, c}) {
        EXPECT_EQ(child->getParent(), parent);
    }
    // Each arrival is later than the one before.
    EXPECT_LT(a->getOrderOfArrival(), b->getOrderOfArrival());
    EXPECT_LT(b->getOrderOfArrival(), c->getOrderOfArrival());
    // Stored in arrival order until the next sort.
    EXPECT_EQ(parent->getChildren()->objectAtIndex(0), a);
    // Sorted by z the array would be b (-2), a (3), c (5). Finding a first is what proves that
    // adding does not sort.
    EXPECT_EQ(parent->getChildren()->objectAtIndex(2), c);
}

TEST_F(NodeTest, ChildrenAreRetainedAndReleasedOnRemoval)
{
    CCNode *parent = CCNode::create();
    CCNode *child = CCNode::create();
    // Counts are compared with this baseline and not with a fixed number. After the removal the
    // child is still alive, because the pool holds the reference from its creation.
    unsigned int before = child->retainCount();
    parent->addChild(child);
    EXPECT_EQ(child->retainCount(), before + 1);
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->retainCount(), before);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, GetChildByTagFindsTheFirstInArrayOrder)
{
    CCNode *parent = CCNode::create();
    CCNode *first = CCNode::create();
    CCNode *second = CCNode::create();
    parent->addChild(first, 0, 4);
    // The second child has the lower z but comes later in the unsorted array, so the lookup shows
    // that array order decides and not z.
    parent->addChild(second, -1, 4);
    EXPECT_EQ(parent->getChildByTag(4), first);
    EXPECT_EQ(parent->getChildByTag(5), nullptr);

    // Only the first match is removed. The other child with tag 4 stays and is found next.
    parent->removeChildByTag(4);
    EXPECT_EQ(parent->getChildByTag(4), second);
    EXPECT_EQ(first->getParent(), nullptr);
}

TEST_F(NodeTest, RemovingANodeThatIsNotAChildChangesNothing)
{
    CCNode *parent = CCNode::create();
    CCNode *child = CCNode::create();
    parent->addChild(child, 0, 1);
    CCNode *otherParent = CCNode::create();
    CCNode *stranger = CCNode::create();
    otherParent->addChild(stranger, 0, 2);
    // A removal that failed to check membership could release a node this parent never retained.
    // The count would show that even if the parent pointers still looked right.
    unsigned int strangerRefs = stranger->retainCount();

    // The attempts are a child of another parent, null, a tag that exists only under the other
    // parent, an unknown tag, and a node whose child array was never made.
    parent->removeChild(stranger);
    parent->removeChild(nullptr);
    parent->removeChildByTag(2);
    parent->removeChildByTag(12345);
    CCNode::create()->removeChild(child); // no child array at all

    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(stranger->getParent(), otherParent);
    EXPECT_EQ(stranger->retainCount(), strangerRefs);
    EXPECT_EQ(otherParent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, BadChildrenAreRefused)
{
    CCNode *root = CCNode::create();
    CCNode *parent = CCNode::create();
    CCNode *child = CCNode::create();
    root->addChild(parent);
    parent->addChild(child, 1, 1);
    // Taken after the one valid add, so a refused add that had already retained the child would
    // show up as a higher count.
    unsigned int childRefs = child->retainCount();

    root->addChild(nullptr);
    root->addChild(nullptr, 2);
    root->addChild(nullptr, 2, 3);
    // Already has a parent: it would sit in two child lists.
    root->addChild(child);
    // The z and tag given here must not reach the child: a refusal has to come before any field is
    // written, which is why 1 and 1 are checked below.
    root->addChild(child, 4, 5);
    // A node under itself or under its own descendant.
    parent->addChild(parent);
    // Adding this node below child would close the loop orphanRoot, root, parent, child. It has no
    // parent of its own, so the refusal cannot come from the check for an existing parent and has
    // to come from walking the ancestors.
    CCNode *orphanRoot = CCNode::create();
    orphanRoot->addChild(root);
    child->addChild(orphanRoot);

    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getZOrder(), 1);
    EXPECT_EQ(child->getTag(), 1);
    EXPECT_EQ(child->retainCount(), childRefs);
    EXPECT_EQ(orphanRoot->getParent(), nullptr);
}

TEST_F(NodeTest, RemoveAllChildrenExitsEachAndKeepsTheArray)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *a = TracedNode::make("a");
    TracedNode *b = TracedNode::make("b");
    parent->addChild(a);
    parent->addChild(b);
    // Calling onEnter by hand makes the node running without a scene. The matching onExit at the
    // end is then the test's duty too.
    parent->onEnter();
    g_trace.clear();

    // With cleanup off the trace has no cleanup entries. Each child goes through both of its exit
    // calls before the next child starts.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exiting", "a:exit", "b:exiting", "b:exit"}));
    // The emptied array is kept, unlike on a fresh node, where getChildren is null.
    EXPECT_NE(parent->getChildren(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->onExit();
}

// An exit call that removes an earlier sibling shifts the array under the walk.
TEST_F(NodeTest, RemoveAllChildrenSurvivesASiblingRemovedDuringTheWalk)
{
    // Removes its sibling from inside its own exit call, that is, while the parent is still busy
    // removing children.
    struct Remover : public TracedNode {
        Remover() : TracedNode("remover") {}
        void onExit() override
        {
            TracedNode::onExit();
            getParent()->removeChild(victim, false);
        }
        // Not retained here. The pointer stays valid because the pool holds the node until
        // TearDown.
        CCNode *victim = nullptr;
    };
    CCNode *parent = CCNode::create();
    TracedNode *victim = TracedNode::make("victim");
    Remover *remover = new Remover();
    remover->victim = victim;
    remover->autorelease();
    TracedNode *last = TracedNode::make("last");
    parent->addChild(victim);
    parent->addChild(remover);
    // The array is victim, remover, last. A plain index walk would stand at 1 when remover exits;
    // taking out victim moves last from 2 to 1, and the step to 2 would miss it.
    parent->addChild(last);
    parent->onEnter();

    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(remover->getParent(), nullptr);
    // This node is the one a shifted walk would skip, leaving it with a parent that no longer
    // lists it.
    EXPECT_EQ(last->getParent(), nullptr);
}

// A node that leaves its parent from its own exit or cleanup call is removed once.
TEST_F(NodeTest, NodeRemovingItselfDuringItsRemovalIsRemovedOnce)
{
    // Asks for its own removal from both callbacks, so the parent's removeChild is entered again
    // while the outer call is still running.
    struct Leaver : public TracedNode {
        Leaver() : TracedNode("leaver") {}
        void onExit() override
        {
            // Counted before the nested request, so a second exit would be seen even if it came
            // from inside the first.
            ++exits;
            TracedNode::onExit();
            removeFromParentAndCleanup(true);
        }
        void cleanup() override
        {
            // The same check for the cleanup step: removeFromParent here must find the removal
            // already under way or done.
            ++cleanups;
            TracedNode::cleanup();
            removeFromParent();
        }
        int exits = 0;
        int cleanups = 0;
    };
    CCNode *parent = CCNode::create();
    Leaver *leaver = new Leaver();
    leaver->autorelease();
    parent->addChild(leaver);
    parent->onEnter();

    parent->removeChild(leaver, true);
    // If the nested requests were not ignored, the callbacks would run again, giving counts above
    // 1 or a recursion without end.
    EXPECT_EQ(leaver->exits, 1);
    EXPECT_EQ(leaver->cleanups, 1);
    EXPECT_EQ(leaver->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, UserObjectIsRetainedAndUserDataOnlyStored)
{
    // These objects are created without autorelease, so their counts start at exactly 1 and the
    // test can check absolute numbers. It has to release them itself.
    CCNode *node = new CCNode();
    CCObject *first = new CCObject();
    CCObject *second = new CCObject();
    int data = 5;

    node->setUserObject(first);
    // The node stores this as a bare pointer, here to a local variable. Keeping the target alive
    // is up to the caller.
    node->setUserData(&data);
    EXPECT_EQ(first->retainCount(), 2u);
    // Replacing the object gives up the node's reference to the old one, so its count goes from 2
    // back to 1.
    node->setUserObject(second);
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(second->retainCount(), 2u);
    EXPECT_EQ(node->getUserObject(), second);
    EXPECT_EQ(node->getUserData(), &data);

    // Drops the last reference and destroys the node, which gives back its hold on the user
    // object.
    node->release();
    EXPECT_EQ(second->retainCount(), 1u);
    first->release();
    second->release();
}

TEST_F(NodeTest, DestroyedParentLeavesChildrenWithoutParentOrExitCalls)
{
    // Created without autorelease, so that the release below is the one that destroys it, at a
    // point the test controls.
    CCNode *parent = new CCNode();
    TracedNode *child = TracedNode::make("child");
    // An extra reference held by the test while the parent goes away, given back at the end.
    child->retain();
    parent->addChild(child);
    parent->onEnter();
    g_trace.clear();

    parent->release();
    // The child outlives its parent, so the pointer back to it has to be cleared or it would
    // dangle.
    EXPECT_EQ(child->getParent(), nullptr);
    // Destroying a running parent does not send exit or cleanup calls to its children. Code that
    // needs them must remove the children or exit the parent first. The empty trace also shows
    // that the child was not destroyed.
    EXPECT_TRUE(g_trace.empty());
    child->release();
}

// --- Life cycle through the tree ------------------------------------------------------------------------------

TEST_F(NodeTest, AddingToARunningNodeEntersTheChild)
{
    TracedNode *parent = TracedNode::make("parent");
    parent->onEnter();
    TracedNode *child = TracedNode::make("child");
    // The grandchild is attached while child is idle, so it does not enter yet. It enters later,
    // when the whole subtree joins the running parent.
    child->addChild(TracedNode::make("grandchild"));
    g_trace.clear();

    parent->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // The first phase runs through the whole subtree before the second one starts, and in both the
    // parent comes before its child.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"child:enter", "grandchild:enter", "child:entered",
                                                 "grandchild:entered"}));
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, OnEnterSkipsChildrenThatAreAlreadyRunning)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *running = TracedNode::make("running");
    TracedNode *idle = TracedNode::make("idle");
    parent->addChild(running);
    parent->addChild(idle);
    // The child is put into the running state on its own, ahead of its parent.
    running->onEnter();
    g_trace.clear();

    parent->onEnter();
    // There is no second entry for the running child. Entering it twice would repeat its enter
    // work with only one exit to match.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"parent:enter", "idle:enter"}));
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, RemovingFromARunningNodeExitsAndCleansUp)
{
    struct Case {
        bool cleanup;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"child:exiting", "child:exit", "child:cleanup"}},
        {false, {"child:exiting", "child:exit"}},
    };
    for (const Case &c : cases) {
        TracedNode *parent = TracedNode::make("parent");
        TracedNode *child = TracedNode::make("child");
        parent->addChild(child);
        parent->onEnter();
        g_trace.clear();
        // Holds the child through the removal, so that its state can be read afterwards.
        child->retain();

        // Leaving the tree always exits a running child, while the flag decides only whether
        // cleanup follows. Pass false for a node that is to be added again with its actions and
        // timers kept.
        parent->removeChild(child, c.cleanup);
        EXPECT_EQ(g_trace, c.expected) << "cleanup " << c.cleanup;
        EXPECT_FALSE(child->isRunning());
        child->release();
        parent->onExit();
        parent->cleanup();
    }
}

TEST_F(NodeTest, ExitCallsReachChildrenBeforeTheParentFinishes)
{
    TracedNode *parent = TracedNode::make("parent");
    parent->addChild(TracedNode::make("a"));
    parent->addChild(TracedNode::make("b"));
    parent->onEnter();
    // Entering has two phases, and calling both gives the exit phases below a fully entered tree
    // to undo.
    parent->onEnterTransitionDidFinish();
    g_trace.clear();

    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();
    // Within each phase the parent is traced first and its children follow in array order. The
    // phases do not mix, because each call goes through the whole tree before the next is made.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"parent:exiting", "a:exiting", "b:exiting", "parent:exit",
                                                 "a:exit", "b:exit", "parent:cleanup", "a:cleanup",
                                                 "b:cleanup"}));
}

// --- Z order and visiting -------------------------------------------------------------------------------------

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenSelfThenTheRest)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *first = TracedNode::make("first0");
    parent->addChild(first, 0);
    parent->addChild(TracedNode::make("minus1"), -1);
    parent->addChild(TracedNode::make("second0"), 0);
    // Z is compared among siblings only. At -3 this node is lower than minus1, yet it is drawn
    // after parent, just before its own parent first0.
    first->addChild(TracedNode::make("under-first"), -3);
    first->addChild(TracedNode::make("over-first"), 2);

    parent->visit();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"minus1", "parent", "under-first", "first0", "over-first",
                                                 "second0"}));
    // Visiting sorted the array and reset the visited nodes' arrival orders.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"minus1", "first0", "second0"}));
    // The sorted array now carries the order itself, so the arrival number can go back to 0.
    EXPECT_EQ(first->getOrderOfArrival(), 0u);
}

TEST_F(NodeTest, InvisibleNodeDrawsNothingAndKeepsItsArrival)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *hidden = TracedNode::make("hidden");
    parent->addChild(hidden);
    hidden->addChild(TracedNode::make("under-hidden"), -1);
    // Saved to show that the visit leaves a hidden node untouched, in contrast to the reset to 0
    // that a visited node gets.
    unsigned int arrival = hidden->getOrderOfArrival();
    hidden->setVisible(false);

    parent->visit();
    // The child of the hidden node is missing too: visibility cuts off the whole subtree, even
    // though the child itself is visible.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"parent"}));
    EXPECT_EQ(hidden->getOrderOfArrival(), arrival);
}

TEST_F(NodeTest, ReorderChildMovesItAfterItsEquals)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *a = TracedNode::make("a");
    TracedNode *b = TracedNode::make("b");
    TracedNode *c = TracedNode::make("c");
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);

    // The z value stays 0, but the call gives the node a new, later arrival, which moves it behind
    // b and c.
    parent->reorderChild(a, 0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "c", "a"}));

    // setZOrder goes through the parent's reorderChild.
    c->setZOrder(-5);
    EXPECT_EQ(c->getZOrder(), -5);
    parent->sortAllChildren();
    // Only c changed its z. The order of b and a from the previous sort is kept, as their arrivals
    // did not change.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c", "b", "a"}));

    // Not a child, or null: refused.
    TracedNode *stranger = TracedNode::make("stranger");
    // The refusal must come before z is written, otherwise a foreign node would change its order
    // without its real parent knowing.
    parent->reorderChild(stranger, -10);
    parent->reorderChild(nullptr, -10);
    EXPECT_EQ(stranger->getZOrder(), 0);
}

TEST_F(NodeTest, SortRunsOnlyWhenAReorderIsPending)
{
    TracedNode *parent = TracedNode::make("parent");
    TracedNode *a = TracedNode::make("a");
    TracedNode *b = TracedNode::make("b");
    parent->addChild(a, 1);
    parent->addChild(b, 1);
    // Does the sort left pending by the two adds, so that the next call starts with nothing
    // pending.
    parent->sortAllChildren();

    // Arrival orders changed without a reorder: the array stays as it is.
    a->setOrderOfArrival(100);
    // By arrival b should now come first, so a sort that ran regardless would swap the two.
    // setOrderOfArrival alone does not request one.
    b->setOrderOfArrival(0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"a", "b"}));

    // reorderChild marks the sort pending (and gives `a` an arrival after b's).
    parent->reorderChild(a, 1);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "a"}));
}

TEST_F(NodeTest, SortOrdersByZThenArrival)
{
    TracedNode *parent = TracedNode::make("parent");
    // Repeated z values are spread over the list on purpose. The letter at the end of a name gives
    // the order of adding within one z, so p3a was added before p3b.
    const int zs[] = {3, -1, 0, 3, -1, 2, 0};
    const char *names[] = {"p3a", "m1a", "z0a", "p3b", "m1b", "p2", "z0b"};
    for (int i = 0; i < 7; ++i) {
        parent->addChild(TracedNode::make(names[i]), zs[i]);
    }
    // Equal z values must keep the order in which they were added. Nodes on one level would
    // otherwise change places from one sort to the next.
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent),
              (std::vector<std::string>{"m1a", "m1b", "z0a", "z0b", "p2", "p3a", "p3b"}));
}

// --- Transforms -------------------------------------------------------------------------------------------------

TEST_F(NodeTest, AnchorPointPlacesTheNodeUnlessIgnored)
{
    CCNode *node = CCNode::create();
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The size is set after the anchor, so the anchor in points has to be recomputed here: 0.5 *
    // 100 = 50 and 0.5 * 50 = 25.
    node->setContentSize(CCSize(100.0f, 50.0f));
    node->setPosition(CCPoint(10.0f, 20.0f));
    expectPoint(CCPoint(50.0f, 25.0f), node->getAnchorPointInPoints());

    CCAffineTransform t = node->nodeToParentTransform();
    // The translation places the lower left corner, not the anchor: 10 - 50 = -40 and 20 - 25 =
    // -5.
    EXPECT_FLOAT_EQ(t.tx, -40.0f);
    EXPECT_FLOAT_EQ(t.ty, -5.0f);

    node->ignoreAnchorPointForPosition(true);
    t = node->nodeToParentTransform();
    // With the anchor ignored its offset is not subtracted, and the corner itself sits on the
    // position.
    EXPECT_FLOAT_EQ(t.tx, 10.0f);
    EXPECT_FLOAT_EQ(t.ty, 20.0f);
}

// An upright node's transform is settled by a shortcut; it must give the general computation's bits, signed
// zeros included (a flipped node at the origin has them).
TEST_F(NodeTest, UprightTransformsMatchTheGeneralComputationBitForBit)
{
    struct Probe : CCNode
    {
        // Marks the cache dirty and calls refreshTransform directly, which recomputes the matrix
        // in full and overwrites the cached one.
        CCAffineTransform general()
        {
            m_bTransformDirty = true;
            refreshTransform();
            return m_sTransform;
        }
    };
    struct Case {
        const char *what;
        CCPoint position, anchor;
        CCSize size;
        float scaleX, scaleY;
        bool ignoreAnchor;
    };
    const Case cases[] = {
        {"plain", CCPoint(10, 20), CCPoint(0, 0), CCSize(0, 0), 1, 1, false},
        {"centred anchor", CCPoint(10.5f, -3), CCPoint(0.5f, 0.5f), CCSize(16, 9), 1, 1, false},
        {"scaled", CCPoint(7, 7), CCPoint(0.25f, 1), CCSize(30, 12), 2.5f, 0.3f, false},
        {"flipped at the origin", CCPoint(-0.0f, 0), CCPoint(0, 0.5f), CCSize(8, 8), -1, -1, false},
        {"zero scale", CCPoint(1, 2), CCPoint(0.5f, 0.5f), CCSize(4, 4), 0, 0, false},
        {"anchor ignored", CCPoint(3, 4), CCPoint(0.5f, 0.5f), CCSize(10, 6), -2, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Probe *node = new Probe();
        // The probe is created with new and not through create, so init has to be called by hand.
        node->init();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        // Stored as a copy, because general() on the next line overwrites the node's cached
        // matrix.
        const CCAffineTransform upright = node->nodeToParentTransform();
        const CCAffineTransform general = node->general();
        // Compared as bytes, since the == operator treats 0.0 and -0.0 as equal and would hide a
        // lost sign.
        EXPECT_EQ(std::memcmp(&upright, &general, sizeof upright), 0)
            << upright.a << " " << upright.b << " " << upright.c << " " << upright.d << " " << upright.tx << " "
            << upright.ty;
        node->release();
    }
}

// The shortcut is chosen on the values' bits: either zero takes it, while a denormal or a NaN rotation, skew
// or anchor must still reach its own arithmetic.
TEST_F(NodeTest, TransformShortcutTellsZerosFromTinyValues)
{
    struct Probe : CCNode
    {
        // Serves as the reference result here as well, with the shortcut left out.
        CCAffineTransform general()
        {
            m_bTransformDirty = true;
            refreshTransform();
            return m_sTransform;
        }
    };
    // The smallest normal float is about 1.2e-38. In radians this value is about 1.7e-41, still
    // above the smallest denormal of about 1.4e-45.
    const float tiny = 1e-39f; // denormal, and still not 0 once turned into radians
    struct Case {
        const char *what;
        // The values that decide whether the shortcut applies. All but one case with a nonzero
        // value change a single field, so a missed check points to its own input.
        float rotationX, rotationY, skewX, skewY, anchorX;
    };
    const Case cases[] = {
        {"negative zeros", -0.0f, -0.0f, -0.0f, -0.0f, -0.0f},
        {"tiny rotation x", tiny, 0, 0, 0, 0},
        {"tiny rotation y", 0, -tiny, 0, 0, 0},
        {"tiny skew x", 0, 0, tiny, 0, 0},
        {"tiny skew y", 0, 0, 0, -tiny, 0},
        {"tiny anchor", 0, 0, 0, 0, tiny},
        {"NaN rotation", std::nanf(""), 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Probe *node = new Probe();
        node->init();
        // A size of 1 turns the tiny anchor fraction into an equally tiny offset in points and
        // does not scale it away.
        node->setContentSize(CCSize(1, 1));
        node->setAnchorPoint(CCPoint(c.anchorX, 0));
        node->setRotationX(c.rotationX);
        node->setRotationY(c.rotationY);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        const CCAffineTransform shortcut = node->nodeToParentTransform();
        const CCAffineTransform general = node->general();
        // A byte comparison is needed for the NaN case as well, because a NaN is not equal to
        // itself and == would fail even on identical results.
        EXPECT_EQ(std::memcmp(&shortcut, &general, sizeof shortcut), 0)
            << shortcut.a << " " << shortcut.b << " " << shortcut.c << " " << shortcut.d << " " << shortcut.tx
            << " " << shortcut.ty;
        node->release();
    }
}

TEST_F(NodeTest, TransformsMapNodePointsIntoTheParent)
{
    struct Case {
        const char *what;
        CCPoint position, anchor;
        CCSize size;
        float rotation, scaleX, scaleY, skewX, skewY;
        // A point in the node's own space and where it must land in the parent. The pair is
        // checked in both directions.
        CCPoint nodePoint, parentPoint;
    };
    // Traced for the rotation case: (20, 5) lies 10 to the right of the anchor at (10, 5), and a
    // clockwise quarter turn makes that 10 downwards, so 50 becomes 40. In the last case scaling
    // comes before rotation: (1, 0) becomes (2, 0), then (0, 2). The reverse order would give (0,
    // 1).
    const Case cases[] = {
        {"anchor lands on the position", {100, 50}, {0.5f, 0.5f}, {20, 10}, 0, 1, 1, 0, 0, {10, 5}, {100, 50}},
        {"rotation is clockwise", {100, 50}, {0.5f, 0.5f}, {20, 10}, 90, 1, 1, 0, 0, {20, 5}, {100, 40}},
        {"scale about the anchor", {0, 0}, {0.5f, 0.5f}, {10, 10}, 0, 2, 3, 0, 0, {10, 10}, {10, 15}},
        {"skew x shears along x", {0, 0}, {0, 0}, {0, 0}, 0, 1, 1, 45, 0, {0, 10}, {10, 10}},
        {"skew y shears along y", {0, 0}, {0, 0}, {0, 0}, 0, 1, 1, 0, 45, {10, 0}, {10, 10}},
        {"skewed anchor still lands on the position", {7, 9}, {0.5f, 0.5f}, {20, 20}, 0, 1, 1, 30, 10,
         {10, 10}, {7, 9}},
        {"rotation with scale", {0, 0}, {0, 0}, {0, 0}, -90, 2, 1, 0, 0, {1, 0}, {0, 2}},
    };
    for (const Case &c : cases) {
        CCNode *node = CCNode::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        node->setScale(c.scaleX, c.scaleY);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        SCOPED_TRACE(c.what);
        expectPoint(c.parentPoint, CCPointApplyAffineTransform(c.nodePoint, node->nodeToParentTransform()));
        // The inverse must bring the expected point back, which catches an inverse that does not
        // match the forward transform.
        expectPoint(c.nodePoint, CCPointApplyAffineTransform(c.parentPoint, node->parentToNodeTransform()));
    }
}

TEST_F(NodeTest, SettersMarkTheCachesDirtyOnlyOnChange)
{
    TracedNode *node = TracedNode::make("node");
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(4.0f, 4.0f));
    struct Case {
        const char *what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(CCNode *);
        bool dirties;
    };
    // The cases share one node and run in order, so each builds on the ones before. The rows named
    // same or again repeat the value of the row above and must leave the caches alone. Vertex z is
    // not part of the 2D transform, so it does not dirty them either.
    const Case cases[] = {
        {"position", [](CCNode *n) { n->setPosition(1.0f, 2.0f); }, true},
        {"position x", [](CCNode *n) { n->setPositionX(3.0f); }, true},
        {"position y", [](CCNode *n) { n->setPositionY(3.0f); }, true},
        {"rotation", [](CCNode *n) { n->setRotation(30.0f); }, true},
        {"rotation x", [](CCNode *n) { n->setRotationX(10.0f); }, true},
        {"rotation y", [](CCNode *n) { n->setRotationY(10.0f); }, true},
        {"scale", [](CCNode *n) { n->setScale(2.0f); }, true},
        {"scale x", [](CCNode *n) { n->setScaleX(2.0f); }, true},
        {"scale y", [](CCNode *n) { n->setScaleY(2.0f); }, true},
        {"skew x", [](CCNode *n) { n->setSkewX(5.0f); }, true},
        {"skew y", [](CCNode *n) { n->setSkewY(5.0f); }, true},
        {"new anchor", [](CCNode *n) { n->setAnchorPoint(CCPoint(0.0f, 1.0f)); }, true},
        {"same anchor", [](CCNode *n) { n->setAnchorPoint(CCPoint(0.0f, 1.0f)); }, false},
        {"new size", [](CCNode *n) { n->setContentSize(CCSize(8.0f, 8.0f)); }, true},
        {"same size", [](CCNode *n) { n->setContentSize(CCSize(8.0f, 8.0f)); }, false},
        {"ignore anchor", [](CCNode *n) { n->ignoreAnchorPointForPosition(true); }, true},
        {"ignore anchor again", [](CCNode *n) { n->ignoreAnchorPointForPosition(true); }, false},
        {"additional", [](CCNode *n) { n->setAdditionalTransform(CCAffineTransformIdentity); }, true},
        {"vertex z", [](CCNode *n) { n->setVertexZ(3.0f); }, false},
        {"visible", [](CCNode *n) { n->setVisible(false); }, false},
        {"tag", [](CCNode *n) { n->setTag(3); }, false},
    };
    for (const Case &c : cases) {
        node->parentToNodeTransform(); // fills both caches
        // Both flags have to be down before the change, otherwise a setter that marks nothing
        // would still seem to work.
        ASSERT_FALSE(node->transformDirty());
        ASSERT_FALSE(node->inverseDirty());
        c.change(node);
        EXPECT_EQ(node->transformDirty(), c.dirties) << c.what;
        // The inverse is derived from the transform, so the two flags have to rise together. A
        // setter that marked only one would leave a stale inverse in use.
        EXPECT_EQ(node->inverseDirty(), c.dirties) << c.what;
    }
    // The table set both rotations to 30 and then x alone to 10, so the single-axis setter must
    // have replaced the shared value.
    EXPECT_FLOAT_EQ(node->getRotationX(), 10.0f);
    // The common setter writes both axes again, whatever they were set to separately.
    node->setRotation(30.0f);
    EXPECT_FLOAT_EQ(node->getRotationX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationY(), 30.0f);
    // The size change kept the anchor point in points in step.
    expectPoint(CCPoint(0.0f, 8.0f), node->getAnchorPointInPoints());
}

TEST_F(NodeTest, CachedInverseFollowsTheNode)
{
    CCNode *node = CCNode::create();
    node->setPosition(3.0f, 4.0f);
    expectPoint(CCPoint(-3.0f, -4.0f), CCPointApplyAffineTransform(CCPointZero, node->parentToNodeTransform()));
    // The call above has filled the inverse cache, so this change has to invalidate it or the old
    // (-3, -4) would come back.
    node->setPosition(5.0f, 0.0f);
    expectPoint(CCPoint(-5.0f, 0.0f), CCPointApplyAffineTransform(CCPointZero, node->parentToNodeTransform()));
}

TEST_F(NodeTest, AdditionalTransformSurvivesLaterChanges)
{
    CCNode *node = CCNode::create();
    node->setPosition(1.0f, 1.0f);
    // A pure shift by 5 along x, so its share of tx is easy to see: 1 + 5 = 6.
    node->setAdditionalTransform(CCAffineTransformMake(1, 0, 0, 1, 5, 0));
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 6.0f);
    node->setPosition(2.0f, 2.0f);
    // The additional transform is kept and applied again at each refresh, giving 2 + 5 = 7. Had it
    // been folded into the cached matrix only once, moving the node would have lost it.
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 7.0f);
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().ty, 2.0f);
}

TEST_F(NodeTest, BoundingBoxIsTheContentInTheParent)
{
    CCNode *node = CCNode::create();
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(100.0f, 50.0f));
    node->setPosition(10.0f, 20.0f);
    // The content corners (0, 0) and (100, 50) are shifted by the position less the anchor offset,
    // which is (-40, -5).
    CCRect box = node->boundingBox();
    EXPECT_NEAR(box.origin.x, -40.0f, kTolerance);
    EXPECT_NEAR(box.origin.y, -5.0f, kTolerance);
    EXPECT_NEAR(box.size.width, 100.0f, kTolerance);
    EXPECT_NEAR(box.size.height, 50.0f, kTolerance);

    node->setRotation(90.0f);
    // A quarter turn swaps width and height. The centre stays at (10, 20), because the anchor is
    // the middle of the content and rotation leaves it in place.
    box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 50.0f, kTolerance);
    EXPECT_NEAR(box.size.height, 100.0f, kTolerance);
    EXPECT_NEAR(box.getMidX(), 10.0f, kTolerance);
    EXPECT_NEAR(box.getMidY(), 20.0f, kTolerance);
}

// Builds the chain root, middle, leaf. The transforms mix rotation, uneven scale and skew, which
// do not commute, so joining them in the wrong order gives a visibly different result.
class NodeTreeTest : public NodeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp goes first, as it prepares the director, the trace and the identity
        // matrix.
        NodeTest::SetUp();
        root = TracedNode::make("root");
        root->setPosition(100.0f, 100.0f);
        root->setScale(2.0f);
        root->setRotation(30.0f);
        middle = TracedNode::make("middle");
        middle->setPosition(10.0f, 0.0f);
        middle->setAnchorPoint(CCPoint(0.5f, 0.5f));
        middle->setContentSize(CCSize(4.0f, 6.0f));
        middle->setRotation(45.0f);
        leaf = TracedNode::make("leaf");
        leaf->setPosition(-3.0f, 7.0f);
        leaf->setScaleY(0.5f);
        leaf->setSkewX(10.0f);
        root->addChild(middle);
        middle->addChild(leaf);
    }

    // Plain pointers to autoreleased nodes. They are valid until the base TearDown pops the pool.
    TracedNode *root = nullptr;
    TracedNode *middle = nullptr;
    TracedNode *leaf = nullptr;
};

TEST_F(NodeTreeTest, WorldTransformConcatenatesTheAncestors)
{
    // The first argument is applied first, so a point goes from the leaf through middle to root.
    // Swapping the arguments would apply the ancestors in the wrong order.
    CCAffineTransform expected = CCAffineTransformConcat(
        CCAffineTransformConcat(leaf->nodeToParentTransform(), middle->nodeToParentTransform()),
        root->nodeToParentTransform());
    expectTransform(expected, leaf->nodeToWorldTransform());
    expectTransform(CCAffineTransformInvert(expected), leaf->worldToNodeTransform());
}

TEST_F(NodeTreeTest, ConversionsRoundTrip)
{
    const CCPoint points[] = {CCPoint(0, 0), CCPoint(12.5f, -3), CCPoint(-250, 400)};
    for (const CCPoint &p : points) {
        // Both orders are checked, because each starts from a different space and uses the inverse
        // at a different end.
        expectPoint(p, leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)));
        expectPoint(p, leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)));
        expectPoint(p, middle->convertToWorldSpaceAR(middle->convertToNodeSpaceAR(p)));
        expectPoint(p, middle->convertToNodeSpaceAR(middle->convertToWorldSpaceAR(p)));
    }
    // The AR variants measure from the anchor point, which sits on the node's position in its parent.
    expectPoint(root->convertToWorldSpace(middle->getPosition()), middle->convertToWorldSpaceAR(CCPointZero));
    expectPoint(CCPointZero, middle->convertToNodeSpaceAR(root->convertToWorldSpace(middle->getPosition())));
    // The variant without AR measures from the lower left corner, so the anchor itself is at half
    // of the 4 x 6 content, which is (2, 3).
    expectPoint(CCPoint(2.0f, 3.0f), middle->convertToNodeSpace(root->convertToWorldSpace(middle->getPosition())));
    // The root's world point of its origin is its own position.
    expectPoint(CCPoint(100.0f, 100.0f), root->convertToWorldSpace(CCPointZero));
}

TEST_F(NodeTreeTest, VisitDrawsEachNodeWithItsWorldMatrix)
{
    // Vertex z does not appear in the affine world transform, so it is checked separately in the
    // matrix below.
    leaf->setVertexZ(2.5f);
    root->visit();
    CCAffineTransform world = leaf->nodeToWorldTransform();
    const float *m = leaf->drawnWith.mat;
    // The 4 x 4 matrix is stored by columns: elements 0, 1 and 4, 5 hold the linear part and 12,
    // 13 the shift. Element 14 is the shift along z.
    expectTransform(world, CCAffineTransformMake(m[0], m[1], m[4], m[5], m[12], m[13]));
    EXPECT_NEAR(m[14], 2.5f, kTolerance);
    // The stack is back where it started.
    kmMat4 top;
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    for (int i = 0; i < 16; ++i) {
        // Elements 0, 5, 10 and 15 are the diagonal, so this expects the identity loaded in SetUp.
        // A push without its pop during the visit would leave a node's matrix on top.
        EXPECT_FLOAT_EQ(top.mat[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
}

TEST_F(NodeTreeTest, UnsetCameraDrawsAsWithoutOneAndAMovedEyeChangesTheMatrix)
{
    root->visit();
    // Kept as a copy, since the next visit overwrites the matrix stored in the leaf.
    kmMat4 without = leaf->drawnWith;

    // The first request gives the node a camera, and later ones return that same object. From then
    // on a visit has to take it into account, even though its settings are untouched.
    middle->getCamera();
    EXPECT_EQ(middle->getCamera(), middle->getCamera());
    root->visit();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(leaf->drawnWith.mat[i], without.mat[i], kTolerance);
    }

    // Eye and centre no longer share the same x, so the view is slanted. The camera sits on
    // middle, yet the effect is read from leaf, which inherits the matrix.
    middle->getCamera()->setEyeXYZ(0.0f, 0.0f, 10.0f);
    middle->getCamera()->setCenterXYZ(1.0f, 0.0f, 0.0f);
    root->visit();
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        // Collects over all elements, since one clear difference is enough and many entries may
        // stay the same.
        changed = changed || std::fabs(leaf->drawnWith.mat[i] - without.mat[i]) > kTolerance;
    }
    EXPECT_TRUE(changed);
}

} // namespace
