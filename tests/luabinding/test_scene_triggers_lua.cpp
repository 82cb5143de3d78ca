// A scene's trigger list reaching a real Lua state through the installed engine.
#include "LuaTestFixture.h"

#include <rapidjson/document.h>

#include "Studio/Trigger/TriggerMng.h"

using namespace tern2d::extension;

namespace {

class SceneTriggersLuaTest : public luatest::LuaTest
{
protected:
    // The trigger manager is a singleton, so it is destroyed after each test to keep parsed
    // triggers out of the next one, and this happens before the base class tears down.
    void TearDown() override
    {
        TriggerMng::destroyInstance();
        LuaTest::TearDown();
    }
};

TEST_F(SceneTriggersLuaTest, OnParseConfigReceivesTheListOnce)
{
    // The callback must be a global before parse runs, since parse calls it by name.
    ASSERT_EQ(run("function __onParseConfig(kind, text) record(kind, text) end"), "");
    rapidjson::Document root;
    root.Parse(R"({"Triggers": [{"id": 1, "events": [{"id": 3}]},
                                {"id": 2, "conditions": [{"classname": "C", "dataitems": [{"key": "k", "value": 0.1}]}]}]})");
    TriggerMng::getInstance()->parse(root);
    ASSERT_EQ(records().size(), 1u);
    // Both triggers arrive in one call, as the bare array without its "Triggers" key or
    // whitespace.
    EXPECT_EQ(records()[0],
              R"(1 [{"id":1,"events":[{"id":3}]},{"id":2,"conditions":[{"classname":"C","dataitems":[{"key":"k","value":0.1}]}]}])");
}

} // namespace
