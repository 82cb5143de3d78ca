// The developer's web pages over real HTTP: the announcement with its style sheet, picture and title
// script, and the member pages' session kept in a cookie.
#include "DeveloperStandIn.h"

#include "image/PngFile.h"
#include "support/ImageCompare.h"
#include "tools/PageChecks.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <regex>

using devserver::DeveloperPages;
using devserver::DeveloperServer;
using devserver::DeveloperStandIn;

namespace {

class DeveloperPagesTest : public ::testing::Test
{
protected:
    httplib::Result get(const std::string &target, const httplib::Headers &headers = {})
    {
        return pagechecks::fetch(server.baseUrl() + target, headers);
    }

    DeveloperServer server;
    DeveloperStandIn standIn{server};
};

// The declarations of the style sheet's rules whose selector names `element`.
std::string declarationsFor(const std::string &css, const std::string &element)
{
    std::string found;
    const std::regex rule("([^{}]*)\\{([^}]*)\\}");
    const std::regex named("(^|[\\s,])" + element + "($|[\\s,])");
    for (auto it = std::sregex_iterator(css.begin(), css.end(), rule); it != std::sregex_iterator(); ++it)
        if (std::regex_search((*it)[1].str(), named))
            found += (*it)[2].str();
    return found;
}

TEST_F(DeveloperPagesTest, TheAnnouncementIsStyledHasItsPictureAndNamesItselfByScript)
{
    const struct
    {
        const char *query;
        const char *text;
        const char *title;
    } cases[] = {
        // As the developer layer asks for the notices, and for the events.
        {"gameCode=vt&site=cn01&area=1&channel=appstore&announceType=1",
         "Welcome to the sample server. The demo account is demo, password demo.", DeveloperPages::kNoticesTitle},
        {"gameCode=vt&area=1&announceType=2", "Double gems on every purchase this week.", DeveloperPages::kEventsTitle},
        {"", "Welcome to the sample server.", DeveloperPages::kNoticesTitle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        const std::string url = server.baseUrl() + "/game/announce" + (*c.query ? "?" : "") + c.query;
        const httplib::Result page = pagechecks::fetch(url);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(page->body.find(c.text), std::string::npos) << page->body;
        EXPECT_NE(page->body.find("<script>document.title = '" + std::string(c.title) + "';</script>"),
                  std::string::npos)
            << page->body;
        EXPECT_EQ(pagechecks::attributeValues(page->body, "href", "link"), std::vector<std::string>{"announce.css"});
        EXPECT_EQ(pagechecks::attributeValues(page->body, "src", "img"), std::vector<std::string>{"announce.png"});
        pagechecks::expectReferencesServed(url, page->body);
    }

    // The block and the picture where the page's readers probe them; no background under the content, so
    // the game shows through the panel.
    const httplib::Result css = get("/game/announce.css");
    ASSERT_TRUE(css);
    EXPECT_NE(declarationsFor(css->body, "#mark").find("background: #d64030"), std::string::npos) << css->body;
    EXPECT_EQ(DeveloperPages::kMarkColour, 0xd64030u);
    for (const char *element : {"#mark", "#picture"}) {
        const std::string declarations = declarationsFor(css->body, element);
        EXPECT_NE(declarations.find("position: absolute"), std::string::npos) << element;
        EXPECT_NE(declarations.find("top: 8px"), std::string::npos) << element;
        EXPECT_NE(declarations.find("width: 24px; height: 24px"), std::string::npos) << element;
    }
    for (const char *element : {"html", "body"})
        EXPECT_EQ(declarationsFor(css->body, element).find("background"), std::string::npos) << element;

    const httplib::Result picture = get("/game/announce.png");
    ASSERT_TRUE(picture);
    const std::string file = testsupport::outputDir() + "/announce.png";
    std::ofstream(file, std::ios::binary) << picture->body;
    host::RgbaImage image;
    std::string error;
    ASSERT_TRUE(host::readPng(file, image, &error)) << error;
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 24);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const uint32_t colour = image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2];
        ASSERT_EQ(colour, DeveloperPages::kPictureColour) << "pixel " << i / 4;
    }
    EXPECT_EQ(image.pixels[3], 255);
}

TEST_F(DeveloperPagesTest, TheMemberPagesKeepASessionInACookie)
{
    // The member page as openWebpage opens it, the player's parameters appended.
    const httplib::Result home =
        get("/member/home?accessToken=t%26k&roleId=r7&roleName=%E8%8B%B1%E9%9B%84%3Cb%3E&gameCode=vt&area=3");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    EXPECT_EQ(home->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(home->body.find("Welcome, 英雄&lt;b&gt;."), std::string::npos) << home->body;
    pagechecks::expectReferencesServed(server.baseUrl() + "/member/home", home->body);
    std::smatch cookie;
    const std::string setCookie = home->get_header_value("Set-Cookie");
    ASSERT_TRUE(std::regex_match(setCookie, cookie, std::regex("vantor_session=([0-9a-f]{32}); Path=/; HttpOnly")))
        << setCookie;
    const std::string session = cookie[1];

    // The cookie sent back, as a browser sends it among others: that session, and its role.
    const httplib::Result mine = get("/member/session", {{"Cookie", "theme=dark; vantor_session=" + session}});
    ASSERT_TRUE(mine);
    EXPECT_NE(mine->body.find("<title>Session " + session + "</title>"), std::string::npos) << mine->body;
    EXPECT_NE(mine->body.find("Role: 英雄&lt;b&gt;"), std::string::npos) << mine->body;

    // Each visit starts a session of its own; the first stays.
    const httplib::Result again = get("/member/home");
    ASSERT_TRUE(again);
    EXPECT_NE(again->get_header_value("Set-Cookie").find("vantor_session="), std::string::npos);
    EXPECT_EQ(again->get_header_value("Set-Cookie").find(session), std::string::npos);
    EXPECT_NE(get("/member/session", {{"Cookie", "vantor_session=" + session}})->body.find("Session " + session),
              std::string::npos);

    // No cookie, or a session this server never started: no session.
    for (const httplib::Headers &headers : std::vector<httplib::Headers>{
             {}, {{"Cookie", "vantor_session=0123456789abcdef0123456789abcdef"}}, {{"Cookie", "vantor_session="}},
             {{"Cookie", "other_session=" + session}}}) {
        const httplib::Result none = get("/member/session", headers);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->status, 200);
        EXPECT_NE(none->body.find("<title>No session</title>"), std::string::npos) << none->body;
    }
}

} // namespace
