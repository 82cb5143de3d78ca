/*
 * Gives each animation test a clean engine state whose file lookups go to a scratch directory, and
 * takes it down again in TearDown. Tests write animations and images there by name, load them
 * through the engine, and search the main window for alerts.
 */
#include "KeyAnimTestFixture.h"

#include "KeyAnimDefMgr.h"
#include "KeyAnimSprite.h"
#include "dispatch/MainQueue.h"
#include "platform/CCFileUtils.h"
#include "ui/Window.h"

using namespace tern2d;

namespace datafiletest {

void KeyAnimTest::SetUp()
{
    HeadlessDirectorTest::SetUp();
    host::MainQueue::shared().bindToCurrentThread();
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    director->setNeedEncrypt(false);
    CCFileUtils::purgeFileUtils();
    CCFileUtils::sharedFileUtils()->setSearchPaths({scratch.dir()});
}

void KeyAnimTest::TearDown()
{
    // The definitions go first, then the count shows sprites still held, so a leak is reported in
    // the test that caused it.
    KeyAnim::KeyAnimDefMgr::GetInstance()->UnloadAllKeyAnim();
    EXPECT_EQ(KeyAnim::KeyAnimSpriteMgr::GetInstance()->GetSpriteCount(), 0u) << "a sprite outlived its holders";
    // Each removal changes the list, so it is fetched anew instead of iterated.
    while (!host::ui::Window::main().subviews().empty())
        host::ui::Window::main().subviews().back()->removeFromSuperview();
    director->setNeedEncrypt(false);
    CCFileUtils::purgeFileUtils();
    HeadlessDirectorTest::TearDown();
}

void KeyAnimTest::anim(const std::string &name, const std::string &json)
{
    const std::string error = writeKeyAnim(json, scratch.path(name));
    // A failed ASSERT leaves just this helper; the calling test carries on, already marked as
    // failed.
    ASSERT_EQ(error, "");
}

void KeyAnimTest::image(const std::string &name, int width, int height)
{
    ASSERT_TRUE(writeSolidPng(scratch.path(name), width, height)) << name;
}

std::vector<std::shared_ptr<host::ui::AlertView>> KeyAnimTest::alertsSaying(const std::string &message)
{
    std::vector<std::shared_ptr<host::ui::AlertView>> found;
    for (const auto &view : host::ui::Window::main().subviews()) {
        // Subviews of other kinds give null here and are skipped.
        auto alert = std::dynamic_pointer_cast<host::ui::AlertView>(view);
        if (alert && alert->message() == message)
            found.push_back(alert);
    }
    return found;
}

} // namespace datafiletest
