// The coverage run that binding issues use for their classes.
#include "CallCoverage.h"
#include "LuaTestFixture.h"

#include <algorithm>

using luatest::LuaTest;

namespace {

using CallCoverageTest = LuaTest;

TEST_F(CallCoverageTest, NamesEveryEntryNoCallReached)
{
    std::vector<std::string> uncalled;
    {
        luatest::CallCoverage coverage(L, {"CCNode", "CCPoint", "NoSuchClass"});
        // Called on the class, on an instance, through a subclass instance, and with an argument error.
        ASSERT_EQ(run("local node = CCNode:create(); node:setTag(3)\n"
                      "local layer = CCLayer:create(); layer:getTag()\n"
                      "pcall(node.addChild, node, 'not a node')\n"
                      "record(node:getTag(), CCPoint(1, 2).y)"),
                  "");
        uncalled = coverage.uncalled();
    }
    EXPECT_EQ(records(), std::vector<std::string>{"3 2"});
        for (const char *called :
         {"CCNode.create", "CCNode.setTag", "CCNode.getTag", "CCNode.addChild", "CCPoint..call"}) {
        EXPECT_EQ(std::count(uncalled.begin(), uncalled.end(), called), 0) << called;
    }
    EXPECT_EQ(std::count(uncalled.begin(), uncalled.end(), "NoSuchClass (no class table)"), 1);
    EXPECT_EQ(std::count(uncalled.begin(), uncalled.end(), "CCNode.removeChild"), 1);

    // The originals are back once the run is over.
    ASSERT_EQ(run("record(debug.getinfo(CCNode.setTag, 'S').what)"), "");
    EXPECT_EQ(records().back(), "C");
}

TEST_F(CallCoverageTest, RunReportsFailedScriptsAndUncalledNames)
{
    const std::vector<std::string> problems = coverageRun({"CCScene", "CCLayerRGBA"}, "coverage_sample");
    // The broken script, then the 20 names of CCLayerRGBA, none of which the sample calls.
    ASSERT_EQ(problems.size(), 21u);
    EXPECT_EQ(problems[0].rfind("2_broken.lua: ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("broken on purpose"), std::string::npos);
    for (const char *name : {"not called: CCLayerRGBA.create", "not called: CCLayerRGBA.isOpacityModifyRGB"}) {
        EXPECT_EQ(std::count(problems.begin() + 1, problems.end(), name), 1) << name;
    }
}

} // namespace
