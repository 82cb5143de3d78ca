// Components of a node: attaching by name, enter/exit hooks, per-frame updates and removal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"
#include "support/RecordingScriptEngine.h"
#include "support/component/CCComponent.h"
#include "support/component/CCComponentContainer.h"

using namespace tern2d;
using testsupport::ScopedRecordingEngine;

namespace {

// Shared by all components of a test, so the order of entries is the order of calls across them.
// SetUp clears it, and tests clear it again after attaching components to drop the enter entries.
std::vector<std::string> g_trace;

// Traces its hooks as "<name>:enter", "<name>:exit", "<name>:update"; an optional action runs in update.
class TracedComponent : public CCComponent
{
public:
    // The creator's reference goes to the autorelease pool, which TearDown pops. A component
    // therefore outlives its removal from a node and can still be inspected or added again, and an
    // attached one has a retain count of 2.
    static TracedComponent *make(const std::string &name)
    {
        TracedComponent *component = new TracedComponent();
        component->setName(name.c_str());
        component->autorelease();
        return component;
    }

    void onEnter() override { g_trace.push_back(std::string(getName()) + ":enter"); }
    void onExit() override { g_trace.push_back(std::string(getName()) + ":exit"); }
    void update(float dt) override
    {
        // The entry is written before the action runs, so whatever the action causes, such as the
        // exit of another component, follows this update in the trace.
        g_trace.push_back(std::string(getName()) + ":update");
        lastDt = dt;
        if (onUpdate) {
            // The action may detach this very component. The object and the function being
            // executed survive that because the pool still holds a reference.
            onUpdate();
        }
    }

    float lastDt = 0.0f;
    std::function<void()> onUpdate;
};

// Counts its own update steps, so an unscheduled node can be told from one without components.
class CountingNode : public CCNode
{
public:
    static CountingNode *make()
    {
        CountingNode *node = new CountingNode();
        node->autorelease();
        return node;
    }
    void update(float dt) override
    {
        ++updates;
        // The base update is what runs the script handler and the components; without this call
        // only the counter would move.
        CCNode::update(dt);
    }
    int updates = 0;
};

class ComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        g_trace.clear();
    }
    void TearDown() override
    {
        // The director's scheduler outlives the test: let go of every node it still holds.
        for (CCNode *node : running) {
            // The vector holds plain pointers without a reference, so this has to happen before
            // the pool is popped and may free the nodes. Cleanup takes the node's update off the
            // shared scheduler, which would otherwise go on calling it in later tests.
            node->onExit();
            node->cleanup();
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    // A running node with its update scheduled.
    CountingNode *scheduledNode()
    {
        CountingNode *node = CountingNode::make();
        // The node enters first, so it is already running when its update is scheduled, and it is
        // recorded in the vector so that TearDown can undo both.
        node->onEnter();
        node->scheduleUpdate();
        running.push_back(node);
        return node;
    }

    // Advances the shared scheduler by hand, without a main loop: one call is one frame for every
    // node scheduled on it.
    static void step(float dt = 0.5f) { CCDirector::sharedDirector()->getScheduler()->update(dt); }

    std::vector<CCNode *> running;
};

TEST_F(ComponentTest, FreshComponentIsDetachedNamelessAndEnabled)
{
    CCComponent *component = CCComponent::create();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_STREQ(component->getName(), "");
    EXPECT_TRUE(component->isEnabled());
    EXPECT_TRUE(component->serialize(nullptr));
    // A null name is stored as an empty one, so getName() can still be read as a string
    // afterwards.
    component->setName(nullptr);
    EXPECT_STREQ(component->getName(), "");
}

TEST_F(ComponentTest, AddAttachesAndEntersAtOnceAndRefusesATakenName)
{
    CCNode *node = CCNode::create();
    // Both lookups come before anything was added: an unknown name and a null name each give null.
    EXPECT_EQ(node->getComponent("a"), nullptr);
    EXPECT_EQ(node->getComponent(nullptr), nullptr);

    TracedComponent *first = TracedComponent::make("a");
    TracedComponent *second = TracedComponent::make("a");
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(node->getComponent("a"), first);
    EXPECT_EQ(first->retainCount(), 2u); // the creator's reference and the container's

    // The first holder of a name keeps it. The refused component stays without an owner and gets
    // no enter call, so it could still be added elsewhere.
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("a"), first);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:enter"})) << "no enter for the refused one, node not running";

    EXPECT_FALSE(node->addComponent(nullptr));
}

TEST_F(ComponentTest, RemoveByNameExitsOnceAndReportsWhetherItFoundOne)
{
    CCNode *node = CCNode::create();
    // A name of 300 characters must be stored, found and removed exactly like a short one.
    const std::string longName(300, 'n');
    for (const std::string &name : {std::string("A"), longName}) {
        g_trace.clear();
        TracedComponent *component = TracedComponent::make(name);
        ASSERT_TRUE(node->addComponent(component));
        // With this reference the count is 3: the pool's, the container's and this one. Removal
        // must bring it down to 2.
        component->retain();

        EXPECT_TRUE(node->removeComponent(name.c_str()));
        EXPECT_EQ(g_trace, (std::vector<std::string>{name + ":enter", name + ":exit"}));
        EXPECT_EQ(component->getOwner(), nullptr);
        EXPECT_EQ(component->retainCount(), 2u) << "the container let go of it";
        // A second removal finds nothing, answers false and calls no hook, so the trace stays at
        // two entries.
        EXPECT_FALSE(node->removeComponent(name.c_str()));
        EXPECT_EQ(g_trace.size(), 2u);
        component->release();
    }
    // The cast selects the overload that takes a name; a bare nullptr would fit the one taking a
    // component just as well and not compile.
    EXPECT_FALSE(node->removeComponent(static_cast<const char *>(nullptr)));
}

TEST_F(ComponentTest, RemoveByObjectFindsItEvenWhenRenamedAndRefusesStrangers)
{
    CCNode *node = CCNode::create();
    TracedComponent *stranger = TracedComponent::make("s");
    EXPECT_FALSE(node->removeComponent(stranger)) << "nothing was ever added";

    TracedComponent *kept = TracedComponent::make("k");
    TracedComponent *renamed = TracedComponent::make("old");
    node->addComponent(kept);
    node->addComponent(renamed);
    g_trace.clear();

    // Nothing was removed, so the answer says so.
    EXPECT_FALSE(node->removeComponent(stranger));
    EXPECT_TRUE(g_trace.empty());
    EXPECT_EQ(node->getComponent("k"), kept);

    // The name changes while the component is attached, so removal by object must not depend on
    // looking up the current name. The trace shows new:exit because the hook reads the name when
    // it runs.
    renamed->setName("new");
    EXPECT_TRUE(node->removeComponent(renamed));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"new:exit"}));
    EXPECT_EQ(node->getComponent("old"), nullptr);
    EXPECT_EQ(renamed->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("k"), kept);
}

TEST_F(ComponentTest, ComponentsUpdateInInsertionOrderAfterTheScriptHandlerDisabledOnesToo)
{
    ScopedRecordingEngine engine;
    // Writes the script call into the same trace as the components, which makes their relative
    // order visible.
    engine->onCall("executeSchedule", [](const testsupport::ScriptCall &) {
        g_trace.push_back("script");
        return 0;
    });
    CountingNode *node = scheduledNode();
    // 9 is the handler's number and 0 its priority. The handler belongs to the same node, so one
    // step runs both the script and the components.
    node->scheduleUpdateWithPriorityLua(9, 0);
    TracedComponent *c = TracedComponent::make("c");
    TracedComponent *a = TracedComponent::make("a");
    TracedComponent *b = TracedComponent::make("b");
    node->addComponent(c);
    node->addComponent(a);
    node->addComponent(b);
    // The enabled flag does not keep a component from being updated: a:update is still expected in
    // its place between c and b.
    a->setEnabled(false);
    g_trace.clear();

    step(0.5f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"script", "c:update", "a:update", "b:update"}));
    EXPECT_FLOAT_EQ(b->lastDt, 0.5f);

    // The walk order stays the insertion order when one leaves and comes back.
    node->removeComponent("c");
    // Adding c again puts it at the end of the walk, behind a and b, instead of in its old place.
    // The exit and enter this causes are cleared from the trace before the next step.
    node->addComponent(c);
    g_trace.clear();
    step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"script", "a:update", "b:update", "c:update"}));
}

TEST_F(ComponentTest, AddingAComponentDoesNotScheduleTheNode)
{
    CountingNode *node = CountingNode::make();
    // The node is running but never scheduled, so a step that leaves its counter at 0 shows that
    // addComponent() did not schedule it.
    node->onEnter();
    running.push_back(node);
    node->addComponent(TracedComponent::make("a"));
    g_trace.clear();
    step();
    EXPECT_EQ(node->updates, 0);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(ComponentTest, RemoveAllExitsInOrderAndUnschedulesTheNode)
{
    ScopedRecordingEngine engine;
    CountingNode *node = scheduledNode();
    node->scheduleUpdateWithPriorityLua(42, 0);
    TracedComponent *a = TracedComponent::make("a");
    TracedComponent *b = TracedComponent::make("b");
    node->addComponent(a);
    node->addComponent(b);
    // One step beforehand proves that the node was being updated, so the counter staying at 1
    // later means that it was stopped.
    step();
    ASSERT_EQ(node->updates, 1);
    g_trace.clear();
    engine->clear();

    node->removeAllComponents();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exit", "b:exit"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(b->getOwner(), nullptr);
    EXPECT_EQ(node->getComponent("a"), nullptr);
    // Handler 42 has to be given back to the script engine as well, exactly once.
    EXPECT_EQ(engine->log("removeScriptHandler"), (std::vector<std::string>{"removeScriptHandler(42)"}));

    step();
    EXPECT_EQ(node->updates, 1) << "the node's own update is stopped too";
    EXPECT_EQ(engine->count("executeSchedule"), 0u);

    // Before any component was added it changes nothing, the schedule included.
    CountingNode *bare = scheduledNode();
    // Compare with the node above: with no component ever added, the call returns without touching
    // the schedule, and the step still raises the counter to 1.
    bare->removeAllComponents();
    step();
    EXPECT_EQ(bare->updates, 1);
}

TEST_F(ComponentTest, UpdatesMayRemoveComponentsWhileTheyAreWalked)
{
    CountingNode *node = scheduledNode();
    TracedComponent *a = TracedComponent::make("a");
    TracedComponent *b = TracedComponent::make("b");
    TracedComponent *c = TracedComponent::make("c");
    node->addComponent(a);
    node->addComponent(b);
    node->addComponent(c);
    // a drops b (which must not be updated detached) and then itself; c still runs.
    a->onUpdate = [node, a] {
        node->removeComponent("b");
        node->removeComponent(a);
    };
    g_trace.clear();
    step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:update", "b:exit", "a:exit", "c:update"}));

    // c removes everything, itself included, from inside its update.
    c->onUpdate = [node] { node->removeAllComponents(); };
    g_trace.clear();
    step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"c:update", "c:exit"}));
    EXPECT_EQ(node->getComponent("c"), nullptr);
}

TEST_F(ComponentTest, ExitHooksMayRemoveOtherComponents)
{
    CCNode *node = CCNode::create();
    TracedComponent *a = TracedComponent::make("a");
    TracedComponent *b = TracedComponent::make("b");
    node->addComponent(a);
    node->addComponent(b);

    // A component whose exit takes its partner with it.
    struct Partnered : TracedComponent
    {
        // A pointer of its own, so that the exit hook can reach the node without relying on
        // getOwner() during removal.
        CCNode *owner = nullptr;
        void onExit() override
        {
            TracedComponent::onExit();
            // Removes b while the removal of p is still in progress, so the container is changed
            // from inside its own call. As the base hook runs first, p:exit comes before b:exit.
            owner->removeComponent("b");
        }
    };
    Partnered *p = new Partnered();
    p->setName("p");
    p->owner = node;
    p->autorelease();
    node->addComponent(p);
    g_trace.clear();

    EXPECT_TRUE(node->removeComponent("p"));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"p:exit", "b:exit"}));
    EXPECT_EQ(node->getComponent("a"), a);

    // Puts b and p back, in that order, so the container again holds a, b and p.
    node->addComponent(b);
    node->addComponent(p);
    g_trace.clear();
    // Here b has already exited when the hook of p asks for its removal. That request finds
    // nothing, so b:exit appears only once.
    node->removeAllComponents();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exit", "b:exit", "p:exit"}));
}

TEST_F(ComponentTest, ADyingNodeDetachesItsComponents)
{
    TracedComponent *component = TracedComponent::make("a");
    // Keeps the component alive for the checks after the node is gone. The remaining count of 2 is
    // this reference and the pool's.
    component->retain();
    {
        CCNode *node = new CCNode();
        node->addComponent(component);
        g_trace.clear();
        // The node was not autoreleased, so this drops its only reference and destroys it on the
        // spot, and the exit hook runs from the destructor.
        node->release();
    }
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exit"}));
    EXPECT_EQ(component->getOwner(), nullptr);
    EXPECT_EQ(component->retainCount(), 2u);
    component->release();
}

TEST_F(ComponentTest, ContainerOnItsOwn)
{
    CCNode *owner = CCNode::create();
    // Works without the node's own methods: the node serves only as the owner handed to each added
    // component. The container is a local, so it is destroyed before TearDown pops the pool that
    // holds the node.
    CCComponentContainer container(owner);
    EXPECT_TRUE(container.isEmpty());
    EXPECT_EQ(container.get("x"), nullptr);
    container.visit(1.0f); // nothing to walk

    TracedComponent *x = TracedComponent::make("x");
    ASSERT_TRUE(container.add(x));
    EXPECT_FALSE(container.isEmpty());
    EXPECT_EQ(x->getOwner(), owner);
    // Removing the last component must leave the container as empty as before the first one was
    // added.
    ASSERT_TRUE(container.remove("x"));
    EXPECT_TRUE(container.isEmpty()) << "empty again once the last one left";
}

} // namespace
