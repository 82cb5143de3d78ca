// CSV tables: the accepted format case by case (each case read from a file in a scratch search path),
// descrambling, failed loads and out-of-range reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "DataFileTestSupport.h"
#include "TableFile.h"
#include "platform/CCFileUtils.h"

using tern2d::CCDirector;
using tern2d::CCFileUtils;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The director's encryption switch and the file utilities are shared by the whole process, so both
// are reset before and after each test. A test that leaves the switch on, or stops halfway, cannot
// change how the next one reads its files.
class TableFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCFileUtils::purgeFileUtils();
        CCFileUtils::sharedFileUtils()->setSearchPaths({scratch.dir()});
    }
    void TearDown() override
    {
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCFileUtils::purgeFileUtils();
    }

    // The content is a std::string, so zero bytes inside it reach the file. The name may contain a
    // directory, which one test uses to create a directory with a .csv name.
    void put(const std::string &name, const std::string &bytes)
    {
        ASSERT_TRUE(datafiletest::writeFile(scratch.path(name), bytes)) << name;
    }

    // Every expected cell reads back, the cell after each row's last reads "", and so does the row after.
    static void expectRows(const TableFile &table, const Rows &rows)
    {
        // A wrong height ends the comparison here, since the rows could no longer be matched by
        // index.
        ASSERT_EQ(table.GetHeight(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c)
                EXPECT_EQ(std::string(table.GetString(r, c)), rows[r][c]) << "row " << r << " column " << c;
            // Reading one cell too far catches a row that has more cells than expected, as long as
            // the extra one is not empty.
            EXPECT_STREQ(table.GetString(r, rows[r].size()), "") << "past row " << r;
        }
        EXPECT_STREQ(table.GetString(rows.size(), 0), "");
    }

    // As a member it exists before SetUp asks for its path and is destroyed after TearDown has
    // dropped the file utilities.
    datafiletest::ScratchDir scratch;
};

TEST_F(TableFileTest, TheAcceptedFormatCaseByCase)
{
    struct Case
    {
        const char *what;
        // A std::string and not a char pointer, so that the zero-byte case can carry all 7 of its
        // bytes.
        std::string bytes;
        Rows rows;
        // The cell count of the first kept row, whatever the later rows hold: "a,b" followed by
        // "1,2,3" has width 2, and "a,b,c" followed by "1" has width 3.
        unsigned int width;
    };
    // Most cases start with a one-cell header "h" so that the row under test comes second and the
    // width stays 1. In "trimmed and seen again" the last cell loses its outer quotes and its
    // doubled quotes become single, which leaves a spaced \"q\"; trimmed, that is again a quoted
    // cell and ends as q. The mark in the first case is a literal of its own because the letters a
    // and b would otherwise be read as more hex digits of \xBF.
    const Case cases[] = {
        {"byte-order mark and header", "\xEF\xBB\xBF" "a,b", {{"a", "b"}}, 2},
        {"a blank line vanishes", "a,b\n\nc,d\n", {{"a", "b"}, {"c", "d"}}, 2},
        {"CR LF line ends", "a,b\r\nc,d\r\ne,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}, 2},
        {"LF line ends", "a,b\nc,d\ne,f", {{"a", "b"}, {"c", "d"}, {"e", "f"}}, 2},
        {"lone CR and runs of both", "a\r\r\n\rb\n\n\r\nc", {{"a"}, {"b"}, {"c"}}, 1},
        {"empty cells and comment rows are dropped", "h\n,,\n//only\n  ,  \nx", {{"h"}, {"x"}}, 1},
        {"cells are trimmed of spaces only", "h\n1,  x  ,3\n\tt\t,4", {{"h"}, {"1", "x", "3"}, {"\tt\t", "4"}}, 1},
        {"a comment cell is empty, later cells read", "h\n//c,5", {{"h"}, {"", "5"}}, 1},
        {"a quoted delimiter and line break", "h\n\"a,b\nc\",z", {{"h"}, {"a,b\nc", "z"}}, 1},
        {"doubled quotes become one", "h\n\"a\"\"b\"", {{"h"}, {"a\"b"}}, 1},
        {"an empty quoted cell and a lone final quote", "h\n\"\",x,\"", {{"h"}, {"", "x", ""}}, 1},
        {"a quoted cell is trimmed and seen again", "h\n\"  //x  \",y,\" \"\"q\"\" \"", {{"h"}, {"", "y", "q"}}, 1},
        {"quotes inside a cell keep their bytes", "h\nab\"c,d\"e,f", {{"h"}, {"ab\"c,d\"e", "f"}}, 1},
        {"an unclosed quote runs to the end", "h\n\"a,b\nc", {{"h"}, {"a,b\n"}}, 1},
        {"a zero byte ends a cell, not the row", std::string("a\0b,c\nd", 7), {{"a", "b", "c"}, {"d"}}, 3},
        {"extra cells stay readable", "a,b\n1,2,3", {{"a", "b"}, {"1", "2", "3"}}, 2},
        {"a shorter row", "a,b,c\n1", {{"a", "b", "c"}, {"1"}}, 3},
        {"comments and blank lines only", "//x\n\n//y,//z\n,\n", {}, 0},
        {"the header is the first kept row", "\n ,\n//c\nk,v\n1,2", {{"k", "v"}, {"1", "2"}}, 2},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, so no case can be served the file of another.
        const std::string name = "case" + std::to_string(index++) + ".csv";
        put(name, c.bytes);
        TableFile table;
        ASSERT_TRUE(table.Load(name.c_str(), ',', false));
        expectRows(table, c.rows);
        EXPECT_EQ(table.GetWidth(), c.width);
    }
}

TEST_F(TableFileTest, ACellOfManyNestedQuotesIsPeeledInOnePassPerLayerOfPairs)
{
    // A quoted cell of quote-space pairs peels one quote from each end per round: tens of thousands of
    // rounds, which must not each rescan the cell.
    std::string open, close;
    // The finished cell is 200,001 bytes long: 50,000 two-byte pairs on each side of the x.
    // Rescanning what is left in each of the 50,000 rounds would touch about five billion bytes.
    for (int i = 0; i < 50000; ++i) {
        open += "\" ";
        close += " \"";
    }
    // In the second row the quotes touch, so joining doubled quotes shrinks the run along with the
    // stripping. The w behind it shows that the cell ended at the right delimiter.
    put("peel.csv", "h\n" + open + "x" + close + "\n\"\"\"\"\"\"\"\"v\"\"\"\"\"\"\"\",w");
    TableFile table;
    ASSERT_TRUE(table.Load("peel.csv", ','));
    // Round by round: the pairs of the inner run halve, and the remaining quotes are stripped.
    expectRows(table, {{"h"}, {"x"}, {"v", "w"}});
}

TEST_F(TableFileTest, OutOfRangeReadsGiveTheEmptyText)
{
    // Row 1 is shorter than the header, so column 1 lies inside the table's width but outside that
    // row.
    put("t.csv", "a,b\n1\n");
    TableFile table;
    ASSERT_TRUE(table.Load("t.csv", ','));
    EXPECT_STREQ(table.GetString(0, 2), "");
    EXPECT_STREQ(table.GetString(1, 1), ""); // past the end of a shorter row
    EXPECT_STREQ(table.GetString(2, 0), "");
    // The largest values catch index arithmetic that wraps: 0xFFFFFFFF + 1 is 0 in 32 bits and
    // would pass a careless range check.
    EXPECT_STREQ(table.GetString(0xFFFFFFFFu, 0xFFFFFFFFu), "");

    // A table that was never loaded answers like an empty one.
    TableFile empty;
    EXPECT_EQ(empty.GetHeight(), 0u);
    EXPECT_EQ(empty.GetWidth(), 0u);
    EXPECT_STREQ(empty.GetString(0, 0), "");
}

TEST_F(TableFileTest, AScrambledTableReadsOnlyWhileTheDirectorsSwitchIsOn)
{
    const std::string plain = "name,level\nslime,3\n";
    put("monsters.csv", datafiletest::scrambled(plain));

    CCDirector::sharedDirector()->setNeedEncrypt(true);
    TableFile table;
    ASSERT_TRUE(table.Load("monsters.csv", ','));
    expectRows(table, {{"name", "level"}, {"slime", "3"}});

    // With the switch off the stored bytes are parsed as they are.
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    // Parsing the scrambled bytes straight from memory gives the reference that Load has to match
    // while the switch is off.
    const std::string stored = datafiletest::scrambled(plain);
    TableFile asStored;
    ASSERT_TRUE(asStored.LoadFromBuffer(reinterpret_cast<const unsigned char *>(stored.data()), stored.size(), ','));
    ASSERT_TRUE(table.Load("monsters.csv", ','));
    ASSERT_EQ(table.GetHeight(), asStored.GetHeight());
    EXPECT_EQ(table.GetWidth(), asStored.GetWidth());
    // Without this the comparison could pass on a table that had been descrambled after all.
    EXPECT_STRNE(table.GetString(0, 0), "name");
    // Eight columns are read whatever the row's length; cells past the end read as "" in both
    // tables, so rows of different length show up as well.
    for (unsigned int r = 0; r < table.GetHeight(); ++r)
        for (unsigned int c = 0; c < 8; ++c)
            EXPECT_STREQ(table.GetString(r, c), asStored.GetString(r, c));
}

TEST_F(TableFileTest, AFailedLoadKeepsWhatTheTableHeld)
{
    put("good.csv", "a,b\n1,2");
    put("empty.csv", "");
    // Creates dir.csv as a directory, for the load below that must refuse it.
    put("dir.csv/inner", "x");
    TableFile table;
    ASSERT_TRUE(table.Load("good.csv", ','));
    EXPECT_FALSE(table.Load("missing.csv", ','));
    EXPECT_FALSE(table.Load("empty.csv", ','));
    EXPECT_FALSE(table.Load("dir.csv", ',')); // a directory is not a table
    EXPECT_FALSE(table.Load("good.csv", '"')); // a quote cannot delimit
    // A line break ends a row, so it cannot separate cells too.
    EXPECT_FALSE(table.Load("good.csv", '\n'));
    EXPECT_FALSE(table.Load(nullptr, ','));
    // Checked once after six failures of different kinds: none of them may have touched the two
    // rows.
    expectRows(table, {{"a", "b"}, {"1", "2"}});

    // A successful load replaces the contents; Clear empties them.
    put("other.csv", "x;y;z");
    // The new file has one row where the old one had two, so a leftover row would show in the
    // height.
    ASSERT_TRUE(table.Load("other.csv", ';'));
    expectRows(table, {{"x", "y", "z"}});
    table.Clear();
    EXPECT_EQ(table.GetHeight(), 0u);
    EXPECT_EQ(table.GetWidth(), 0u);
    EXPECT_STREQ(table.GetString(0, 0), "");
}

} // namespace
