// CCSAXParser: whole-document parse, then start, text and end events in document order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CCDirector.h"
#include "platform/CCSAXParser.h"

using namespace tern2d;

namespace {

// Records every event as one line of text: "<name a=1 b=2", "text[len]", "/name".
class Recorder : public CCSAXDelegator
{
public:
    void startElement(void *ctx, const char *name, const char **attributes) override
    {
        contexts.push_back(ctx);
        std::string line = std::string("<") + name;
        // Names and values alternate and one null ends the list, hence the step of two. An element
        // without attributes gets a list holding only that null and is recorded as "<a".
        for (const char **a = attributes; *a != nullptr; a += 2) {
            line += std::string(" ") + a[0] + "=" + a[1];
        }
        events.push_back(line);
    }
    void endElement(void *ctx, const char *name) override
    {
        contexts.push_back(ctx);
        events.push_back(std::string("/") + name);
    }
    void textHandler(void *ctx, const char *s, int len) override
    {
        contexts.push_back(ctx);
        // The text is taken by its length, without relying on a terminating null. The length
        // counts bytes, so one three-byte UTF-8 character is recorded with [3].
        events.push_back(std::string(s, len) + "[" + std::to_string(len) + "]");
    }

    std::vector<std::string> events;
    // The first argument of every event, kept apart from the event text so that parseText can
    // check it is the parser itself.
    std::vector<void *> contexts;
};

using Events = std::vector<std::string>;

struct Parsed {
    bool ok;
    Events events;
};

Parsed parseText(const std::string &xml)
{
    CCSAXParser parser;
    Recorder recorder;
    EXPECT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&recorder);
    // The size is passed along, so the empty document arrives as zero bytes.
    bool ok = parser.parse(xml.data(), static_cast<unsigned int>(xml.size()));
    for (void *ctx : recorder.contexts) {
        EXPECT_EQ(&parser, ctx);
    }
    return {ok, recorder.events};
}

} // namespace

TEST(SAXParser, ReportsElementsAttributesAndTextInOrder)
{
    struct Case {
        const char *xml;
        // Text around entities arrives joined: the third document gives the single event "x & y
        // <A>", 9 bytes long. The comment, the XML declaration and the DOCTYPE give no event,
        // CDATA counts as text, and spaces at the ends are kept.
        Events events;
    } cases[] = {
        {"<a x=\"1\" y=\"2\">hi</a>", {"<a x=1 y=2", "hi[2]", "/a"}},
        {"<a/>", {"<a", "/a"}},
        {"<t>x &amp; y &lt;&#65;&gt;</t>", {"<t", "x & y <A>[9]", "/t"}},
        {"<r><a/><!-- note --><b/></r>", {"<r", "<a", "/a", "<b", "/b", "/r"}},
        {"<?xml version=\"1.0\"?><!DOCTYPE m><m><![CDATA[<raw>]]></m>", {"<m", "<raw>[5]", "/m"}},
        {"<m>\xE4\xB8\xAD</m>", {"<m", "\xE4\xB8\xAD[3]", "/m"}},
        {"<map v=\"1.0\"><layer name=\"g\"><data encoding=\"base64\">  eJw=  </data></layer></map>",
         {"<map v=1.0", "<layer name=g", "<data encoding=base64", "  eJw=  [8]", "/data", "/layer", "/map"}},
    };
    for (const auto &c : cases) {
        Parsed p = parseText(c.xml);
        EXPECT_TRUE(p.ok) << c.xml;
        EXPECT_EQ(c.events, p.events) << c.xml;
    }
}

TEST(SAXParser, MalformedTextGivesFalseAndNoEventsAtAll)
{
    const char *cases[] = {
        "<a><b>text</a>",     // mismatched end tag after complete elements
        "<a x=\"1\"><b/>",    // unclosed root
        "<a x=1/>",           // unquoted attribute
        "<a x=\"1\" x=\"2\"/>", // repeated attribute
        "",                   // nothing at all
        "just text",
    };
    for (const char *xml : cases) {
        Parsed p = parseText(xml);
        EXPECT_FALSE(p.ok) << xml;
        // A parser that reported while reading would already have sent "<a", "<b" and "text[4]"
        // before meeting the wrong end tag of the first case.
        EXPECT_TRUE(p.events.empty()) << xml;
    }
}

TEST(SAXParser, ParserWithoutDelegateRefusesToRun)
{
    CCSAXParser parser;
    // The document is well formed and 4 is its full length, so the input is not the reason for the
    // refusal.
    EXPECT_FALSE(parser.parse("<a/>", 4));
}

class SAXParserFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("tern2d_sax_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The switch belongs to the shared director and would outlive the test, so it is turned
        // off here, where a failed assertion cannot skip it.
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        std::filesystem::remove_all(dir);
    }
    std::string write(const std::string &name, const std::string &text)
    {
        std::string path = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Calls the overload that takes a path, and without the init() that parseText makes first.
    Parsed parseFile(const std::string &path)
    {
        CCSAXParser parser;
        Recorder recorder;
        parser.setDelegator(&recorder);
        bool ok = parser.parse(path.c_str());
        return {ok, recorder.events};
    }

    std::filesystem::path dir;
};

TEST_F(SAXParserFiles, FilesArriveAsStoredEvenWithDescramblingOn)
{
    std::string path = write("map.tmx", "<map w=\"3\"><tile gid=\"7\"/></map>");
    Events expected = {"<map w=3", "<tile gid=7", "/tile", "/map"};

    // Parsing once with the switch still off shows the file is good, so a difference below could
    // only come from the switch.
    EXPECT_EQ(expected, parseFile(path).events);
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    Parsed p = parseFile(path);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(expected, p.events);
}

TEST_F(SAXParserFiles, MissingEmptyOrBrokenFilesGiveFalse)
{
    // The list is built before the loop starts, so both write() calls are done before the first
    // parse. The last entry is the directory itself, a path that exists but is not a file.
    for (const std::string &path : {(dir / "none.tmx").string(), write("empty.tmx", ""),
                                    write("cut.tmx", "<map><layer>"), dir.string()}) {
        Parsed p = parseFile(path);
        EXPECT_FALSE(p.ok) << path;
        EXPECT_TRUE(p.events.empty()) << path;
    }
}
