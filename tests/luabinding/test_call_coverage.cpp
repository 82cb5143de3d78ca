// The coverage run of each group of bindings over its classes.
#include "CallCoverage.h"
#include "CoverageGroups.h"
#include "RegistrationLog.h"
#include "LuaTestFixture.h"

#include <algorithm>
#include <set>

using luatest::LuaTest;

namespace {

using CallCoverageTest = LuaTest;

TEST_F(CallCoverageTest, NamesEveryEntryNoCallReached)
{
    // Declared outside the inner block so that the names outlive the coverage object, whose scope
    // must end before the check that the originals are back.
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
        // A call counts as soon as the entry is reached: addChild is listed although its argument
        // check fails inside pcall. The constructor call CCPoint(1, 2) is counted under the name
        // '.call', hence the two dots.
        for (const char *called :
         {"CCNode.create", "CCNode.setTag", "CCNode.getTag", "CCNode.addChild", "CCPoint..call"}) {
        EXPECT_EQ(std::count(uncalled.begin(), uncalled.end(), called), 0) << called;
    }
    // A class name without a table yields one entry of its own instead of stopping the run.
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
    // rfind with position 0 matches only at the start, so this is a prefix test. The failed script
    // has to come first, because the count below starts at the second element.
    EXPECT_EQ(problems[0].rfind("2_broken.lua: ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("broken on purpose"), std::string::npos);
    for (const char *name : {"not called: CCLayerRGBA.create", "not called: CCLayerRGBA.isOpacityModifyRGB"}) {
        EXPECT_EQ(std::count(problems.begin() + 1, problems.end(), name), 1) << name;
    }
}

// The engine's coverage runs together reach every class with function entries and every global function of
// the registration, each in one group.
TEST(EngineCoverage, GroupsTogetherAreTheWholeRegistration)
{
    std::set<std::string> registered;
    std::set<std::string> withoutEntries;
    std::string current;
    bool hasEntries = false;
    // Runs whenever a class block may have ended. With no class open it does nothing, so
    // consecutive global function lines are harmless.
    const auto closeClass = [&] {
        if (!current.empty() && !hasEntries) {
            withoutEntries.insert(current);
        }
        current.clear();
    };
    for (const std::string &line :
         luatest::readListing(std::string(VANTOR_FIXTURES_DIR) + "/luabinding/tern2d_registration.txt")) {
        if (line.rfind("class ", 0) == 0) {
            closeClass();
            // The name runs from offset 6 to the next space: in a line starting 'class CCNode '
            // the space is at 12, so 12 - 6 = 6 characters are taken. Without a space, substr
            // stops at the line's end.
            current = line.substr(6, line.find(' ', 6) - 6);
            hasEntries = false;
            registered.insert(current);
        } else if (line.rfind("  ", 0) == 0) {
            // One function, variable or array line is enough; other indented lines leave the flag
            // as it was.
            hasEntries = hasEntries || line.rfind("  function ", 0) == 0 || line.rfind("  variable ", 0) == 0 ||
                         line.rfind("  array ", 0) == 0;
        } else {
            closeClass();
            if (line.rfind("function ", 0) == 0) {
                registered.insert(line.substr(9, line.find(' ', 9) - 9));
            }
        }
    }
    // No line follows the last block to close it, so a class ending the listing is judged here.
    closeClass();
    // Classes and global functions share one set, so a name used by both would lower the total.
    ASSERT_EQ(registered.size(), 254u + 86u);
    EXPECT_EQ(withoutEntries, std::set<std::string>{"CCEvent"});

    std::set<std::string> covered;
    for (const auto &[directory, names] : luatest::engineCoverageGroups()) {
        for (const std::string &name : names) {
            // insert reports false for a name already present, which catches one listed twice,
            // even within the same group.
            EXPECT_TRUE(covered.insert(name).second) << name << " in a second group, " << directory;
            EXPECT_EQ(registered.count(name), 1u) << name << " of " << directory << " is not registered";
        }
    }
    // The reverse direction: a registered name missing from the groups fails unless its class has
    // no entries to call.
    for (const std::string &name : registered) {
        EXPECT_TRUE(covered.count(name) || withoutEntries.count(name)) << name << " has no coverage run";
    }
}

} // namespace
