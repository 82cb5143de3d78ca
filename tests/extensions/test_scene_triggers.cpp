// Trigger lists of editor scenes, JSON and binary, with a recording script engine and without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Studio/Json/StudioLoader.h"
#include "Studio/Trigger/CompactJsonWriter.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "Studio/Trigger/TriggerMng.h"
#include "Studio/Trigger/TriggerObj.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script_support/CCScriptSupport.h"
#include "support/RecordingScriptEngine.h"
#include "support/StudioWriter.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Conditions answer what the test sets and log what they are asked; actions log what they run.
std::vector<std::string> *g_log = nullptr;

// Both serialize overloads boil the data items down to one answer, so a test picks a condition's
// result through its items alone. detect and removeAll write through g_log, which is set only
// while a SceneTriggerTest runs.
class TestCondition : public BaseTriggerCondition
{
public:
    static CCObject *make() { return new TestCondition(); }
    void serialize(const rapidjson::Value &value) override
    {
        auto it = value.FindMember("dataitems");
        // The order of the checks matters: the end iterator must not be dereferenced, and
        // rapidjson asserts when Empty is asked of a value that is not an array.
        answer = it != value.MemberEnd() && it->value.IsArray() && !it->value.Empty();
    }
    // Here any non-null items pointer means yes; the nodes themselves are not looked at.
    void serialize(StudioLoader *, stExpStudioNode *items) override { answer = items != nullptr; }
    bool detect() override
    {
        g_log->push_back(std::string("detect ") + (answer ? "yes" : "no"));
        return answer;
    }
    void removeAll() override { g_log->push_back("condition removeAll"); }
    bool answer = false;
};

class TestAction : public BaseTriggerAction
{
public:
    static CCObject *make() { return new TestAction(); }
    void done() override { g_log->push_back("done"); }
};

// Registered under a trigger class name but neither kind: the trigger must let it go.
class Stranger : public CCObject
{
public:
    static CCObject *make() { return new Stranger(); }
    ~Stranger() override { ++destroyed; }
    // Counts over the whole process and is not reset, so a test compares it with a value taken
    // beforehand.
    static int destroyed;
};
int Stranger::destroyed = 0;

// These namespace-scope objects exist before any test body runs. The names must match the
// classname strings in the test data; "Missing" and "Nope" are left without an entry on purpose.
ObjectFactory::TInfo conditionType("SampleCondition", &TestCondition::make);
ObjectFactory::TInfo actionType("SampleAction", &TestAction::make);
ObjectFactory::TInfo strangerType("SampleStranger", &Stranger::make);

// A binary scene root whose child 13 is the trigger list; children 0 to 12 are padding members.
std::string sceneWithTriggers(const std::string &triggers)
{
    // The padding fixes the position: m0 to m12 take indexes 0 to 12, which puts "Triggers" at
    // index 13. The comma after each padding member is valid because "Triggers" follows.
    std::string json = "{";
    for (int i = 0; i < 13; ++i)
        json += "\"m" + std::to_string(i) + "\": 0, ";
    return json + "\"Triggers\": " + triggers + "}";
}

// Turns JSON text into the binary form and keeps container, loader and root children together, so
// a test can hand them to parse after construction. Keep the object in scope until parse returns.
class Binary
{
public:
    explicit Binary(const std::string &json)
    {
        container = testsupport::StudioWriter().write(json);
        // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
        // do not compile in a constructor.
        EXPECT_TRUE(loader.ReadStudioBinBuff(container.data(), container.size()));
        stExpStudioNode *root = loader.GetRootNode();
        children = root->GetChildArray(&loader);
        count = root->GetChildNum();
    }
    testsupport::StudioContainer container;
    StudioLoader loader;
    stExpStudioNode *children = nullptr;
    int count = 0;
};

class SceneTriggerTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override
    {
        // g_log is cleared last because a condition called during teardown would write through it.
        // Purging the script manager keeps one test's engine from reaching the tests that need
        // none.
        TriggerMng::destroyInstance();
        CCScriptEngineManager::purgeSharedManager();
        CCPoolManager::sharedPoolManager()->pop();
        g_log = nullptr;
    }
    // Call this before parse: with an engine present the list goes to parseConfig, without one it
    // is filed natively. The returned pointer is for reading the recorded calls, and the tests do
    // not delete it.
    testsupport::RecordingScriptEngine *installEngine()
    {
        auto *engine = new testsupport::RecordingScriptEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        return engine;
    }
    std::string parsedJson(const std::string &json)
    {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        EXPECT_FALSE(doc.HasParseError());
        return writeCompactJson(doc);
    }
    CCArray *filed(unsigned int event)
    {
        // Null means either that nothing is filed for the event or that the result is not a
        // CCArray.
        return dynamic_cast<CCArray *>(TriggerMng::getInstance()->getTriggersForEvent(event));
    }
    std::vector<std::string> log;
};

const char *kTwoTriggers = R"([
  {"id": 1, "events": [{"id": 5}, {"id": -1}],
   "conditions": [{"classname": "SampleCondition", "dataitems": [{"key": "hp", "value": 2.5}]}],
   "actions": [{"classname": "SampleAction", "dataitems": []}, {"classname": "Missing", "dataitems": []}]},
  {"id": 2, "events": [{"id": 5}, {"id": 9}], "conditions": [], "actions": [{"classname": "SampleAction"}],
   "note": "caf\u00e9 \"q\" \\ \n", "big": 1e300, "tiny": 0.000001, "neg": -7}
])";

TEST_F(SceneTriggerTest, JsonListReachesTheScriptsOnceAsCompactText)
{
    auto *engine = installEngine();
    rapidjson::Document root;
    root.Parse((std::string(R"({"name": "scene", "Triggers": )") + kTwoTriggers + "}").c_str());
    TriggerMng::getInstance()->parse(root);
    ASSERT_EQ(engine->count("parseConfig"), 1u);
    const auto call = engine->callsNamed("parseConfig")[0];
    EXPECT_EQ(call.intArg(0), 1);
    EXPECT_EQ(call.textArg(1),
              R"([{"id":1,"events":[{"id":5},{"id":-1}],"conditions":[{"classname":"SampleCondition","dataitems":)"
              R"([{"key":"hp","value":2.5}]}],"actions":[{"classname":"SampleAction","dataitems":[]},{"classname":)"
              R"("Missing","dataitems":[]}]},{"id":2,"events":[{"id":5},{"id":9}],"conditions":[],"actions":)"
              R"([{"classname":"SampleAction"}],"note":"caf)" "\xC3\xA9" R"( \"q\" \\ \n","big":1e+300,"tiny":1e-06,"neg":-7}])");
    // Nothing is filed natively while scripts take the list.
    EXPECT_EQ(filed(5), nullptr);
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerObj(1), nullptr);
}

TEST_F(SceneTriggerTest, EmptyOrAbsentListsDoNothing)
{
    auto *engine = installEngine();
    // In turn: no member, an empty list, null, a number, and a root that is not an object.
    for (const char *json : {R"({})", R"({"Triggers": []})", R"({"Triggers": null})", R"({"Triggers": 4})", "[]"}) {
        rapidjson::Document root;
        root.Parse(json);
        TriggerMng::getInstance()->parse(root);
        EXPECT_EQ(engine->count("parseConfig"), 0u) << json;
    }
    Binary empty(sceneWithTriggers("[]"));
    TriggerMng::getInstance()->parse(&empty.loader, empty.children, empty.count);
    // With two children there is no index 13, so parse has to check the count before it reaches
    // for the list.
    Binary shortRoot(R"({"a": 1, "b": 2})");
    TriggerMng::getInstance()->parse(&shortRoot.loader, shortRoot.children, shortRoot.count);
    EXPECT_EQ(engine->count("parseConfig"), 0u);
}

TEST_F(SceneTriggerTest, BinaryListBecomesJsonInStoredOrder)
{
    auto *engine = installEngine();
    Binary scene(sceneWithTriggers(R"([
      {"id": 4, "comment": "ignored", "events": [{"id": 3}, {"id": 7}, {"other": 1}],
       "conditions": [{"classname": "SampleCondition", "dataitems": [
          {"key": "a", "value": 2}, {"key": "b", "value": 2.5}, {"key": "c", "value": 0.1},
          {"key": "d", "value": "text"}, {"key": "e", "value": true}]}],
       "actions": [{"classname": "SampleAction", "dataitems": []}]},
      {"actions": [], "id": 8}])"));
    TriggerMng::getInstance()->parse(&scene.loader, scene.children, scene.count);
    ASSERT_EQ(engine->count("parseConfig"), 1u);
    const auto call = engine->callsNamed("parseConfig")[0];
    EXPECT_EQ(call.intArg(0), 1);
    // Unlike the JSON route, this one drops what it does not know: "comment", the event without an
    // id, and the boolean value, which leaves only "key":"e". The second trigger keeps "actions"
    // ahead of "id", as stored.
    EXPECT_EQ(call.textArg(1),
              R"([{"id":4,"events":[{"id":3},{"id":7}],"conditions":[{"classname":"SampleCondition","dataitems":[)"
              R"({"key":"a","value":2},{"key":"b","value":2.5},{"key":"c","value":0.1},{"key":"d","value":"text"},)"
              R"({"key":"e"}]}],"actions":[{"classname":"SampleAction","dataitems":[]}]},{"actions":[],"id":8}])");
}

TEST_F(SceneTriggerTest, WithoutScriptsTriggersAreFiledByEventAndId)
{
    rapidjson::Document root;
    root.Parse((std::string(R"({"Triggers": )") + kTwoTriggers + "}").c_str());
    TriggerMng *manager = TriggerMng::getInstance();
    manager->parse(root);
    TriggerObj *first = manager->getTriggerObj(1);
    TriggerObj *second = manager->getTriggerObj(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Event -1 is dropped on the native route, and the "Missing" action is skipped below.
    EXPECT_EQ(first->getEvents(), std::vector<int>({5}));
    EXPECT_EQ(first->getConditions()->count(), 1u);
    EXPECT_EQ(first->getActions()->count(), 1u);
    CCArray *five = filed(5);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->count(), 2u);
    EXPECT_EQ(five->objectAtIndex(0), first);
    EXPECT_EQ(five->objectAtIndex(1), second);
    EXPECT_EQ(filed(9)->count(), 1u);
    // The cast wraps -1 to the largest unsigned value; nothing may be filed there either.
    EXPECT_EQ(filed(static_cast<unsigned int>(-1)), nullptr);

    // The second trigger has no conditions, so it holds without logging. The single "detect yes"
    // below comes from the first trigger, whose data items are not empty.
    EXPECT_TRUE(second->detect());
    EXPECT_TRUE(first->detect());
    first->done();
    EXPECT_EQ(log, std::vector<std::string>({"detect yes", "done"}));

    // Adding a trigger to an event that already lists it must not file it twice.
    manager->add(5, first);
    EXPECT_EQ(filed(5)->count(), 2u);

    log.clear();
    manager->removeAll();
    EXPECT_EQ(filed(5), nullptr);
    EXPECT_EQ(first->getConditions()->count(), 0u);
    EXPECT_EQ(log, std::vector<std::string>({"condition removeAll"}));
    // removeAll empties the event lists and the trigger's conditions, but the lookup by id still
    // finds the trigger, so first stays usable here.
    EXPECT_EQ(manager->getTriggerObj(1), first);
}

TEST_F(SceneTriggerTest, DetectAsksConditionsInOrderUpToTheFirstThatHolds)
{
    rapidjson::Document root;
    root.Parse(R"({"Triggers": [{"id": 3, "conditions": [
        {"classname": "SampleCondition", "dataitems": []},
        {"classname": "SampleCondition", "dataitems": [{"key": "k", "value": 1}]},
        {"classname": "SampleCondition", "dataitems": [{"key": "k", "value": 1}]}]}]})");
    TriggerMng::getInstance()->parse(root);
    // The conditions answer no, yes, yes. One yes is enough, so the third is not asked and leaves
    // no log line.
    EXPECT_TRUE(TriggerMng::getInstance()->getTriggerObj(3)->detect());
    EXPECT_EQ(log, std::vector<std::string>({"detect no", "detect yes"}));
}

TEST_F(SceneTriggerTest, BinaryTriggersWithoutScripts)
{
    Binary scene(sceneWithTriggers(R"([
      {"id": 6, "events": [{"id": 3}, {"id": -2}, {"id": 7}],
       "conditions": [{"classname": "SampleCondition", "dataitems": [{"key": "a", "value": 1}]},
                      {"classname": "SampleStranger", "dataitems": []}],
       "actions": [{"classname": "SampleAction", "dataitems": []}, {"classname": "Nope", "dataitems": []}]}])"));
    // Taken before parse, as the stranger is both created and destroyed inside it.
    const int strangersBefore = Stranger::destroyed;
    TriggerMng::getInstance()->parse(&scene.loader, scene.children, scene.count);
    TriggerObj *trigger = TriggerMng::getInstance()->getTriggerObj(6);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->getEvents(), std::vector<int>({3, 7}));
    // Two conditions are listed, but SampleStranger is created and then refused, so one remains.
    EXPECT_EQ(trigger->getConditions()->count(), 1u);
    EXPECT_EQ(trigger->getActions()->count(), 1u);
    EXPECT_EQ(filed(7)->objectAtIndex(0), trigger);
    // The object that is neither a condition nor an action is gone at once.
    EXPECT_EQ(Stranger::destroyed, strangersBefore + 1);
}

TEST_F(SceneTriggerTest, FreshTriggerHasNoIdAndDetectsTrue)
{
    TriggerObj *trigger = TriggerObj::create();
    // The unset id is the largest 32-bit unsigned value, not 0.
    EXPECT_EQ(trigger->getId(), 0xFFFFFFFFu);
    EXPECT_TRUE(trigger->detect());
    trigger->done();
    EXPECT_TRUE(log.empty());
    rapidjson::Document notAnObject;
    notAnObject.Parse("[1, 2]");
    // rapidjson asserts on a member lookup in an array, so serialize must test the type first and
    // leave the trigger unchanged.
    trigger->serialize(notAnObject);
    EXPECT_TRUE(trigger->getEvents().empty());
}

} // namespace
