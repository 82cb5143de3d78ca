// The IME dispatcher: who may attach to the keyboard, where typing goes, and who hears the keyboard.
#include "text_input_node/CCIMEDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tern2d;

namespace {

// A delegate whose answers a test sets, writing what it hears into a shared log.
class LoggingDelegate : public CCIMEDelegate
{
public:
    // Constructing a delegate is enough to register it with the dispatcher: the tests attach new
    // ones without calling addDelegate.
    LoggingDelegate(const char *name, std::vector<std::string> &log) : name(name), log(log) {}

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { log.push_back(name + " attached"); }
    void didDetachWithIME() override { log.push_back(name + " detached"); }
    // Copies exactly len characters, so the log shows whether the dispatcher passed the length on
    // unchanged.
    void insertText(const char *text, int len) override { log.push_back(name + " insert " + std::string(text, len)); }
    void deleteBackward() override { log.push_back(name + " delete"); }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo &) override { log.push_back(name + " will-show"); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo &) override { log.push_back(name + " did-hide"); }

    std::string name;
    // Held by reference, so a test must declare its log before its delegates; locals are destroyed
    // in reverse order.
    std::vector<std::string> &log;
    bool canAttach = true;
    bool canDetach = true;
};

CCIMEDispatcher *dispatcher()
{
    // One dispatcher serves all the tests here, so an attachment or registration left behind would
    // carry over into the next test.
    return CCIMEDispatcher::sharedDispatcher();
}

TEST(IMEDispatcherTest, AttachingAsksBothDelegatesAndTypingReachesOnlyTheAttachedOne)
{
    std::vector<std::string> log;
    LoggingDelegate a("a", log);
    LoggingDelegate b("b", log);
    ASSERT_EQ(dispatcher()->getAttachedDelegate(), nullptr);

    dispatcher()->dispatchInsertText("lost", 4);
    EXPECT_TRUE(log.empty()) << "nobody attached";

    a.canAttach = false;
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(&a));
    a.canAttach = true;
    EXPECT_TRUE(dispatcher()->attachDelegateWithIME(&a));

    // The attached one must agree to leave and the newcomer to come.
    a.canDetach = false;
    // The newcomer b is willing here, so the refusal can come only from a. The next attempt swaps
    // the roles.
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(&b));
    a.canDetach = true;
    b.canAttach = false;
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(&b));
    b.canAttach = true;
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), &a);
    EXPECT_TRUE(dispatcher()->attachDelegateWithIME(&b));

    // The length decides, not the terminator: 2 of the 8 characters arrive, logged as "b insert
    // hi".
    dispatcher()->dispatchInsertText("hi there", 2);
    // Null text and zero length are both dropped before they reach b, so neither leaves a log
    // entry.
    dispatcher()->dispatchInsertText(nullptr, 3);
    dispatcher()->dispatchInsertText("x", 0);
    dispatcher()->dispatchDeleteBackward();

    // a would agree to leave, so this false comes from its not being the attached one.
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(&a)) << "not attached";
    b.canDetach = false;
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(&b));
    b.canDetach = true;
    EXPECT_TRUE(dispatcher()->detachDelegateWithIME(&b));
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));

    // Comparing the whole log also proves that the refused calls notified nobody, and that a hears
    // its detach before b hears its attach.
    EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a detached", "b attached", "b insert hi", "b delete",
                                             "b detached"}));
}

TEST(IMEDispatcherTest, AttachingTheAttachedDelegateAgainDetachesItFirst)
{
    std::vector<std::string> log;
    LoggingDelegate a("a", log);
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_EQ(log, (std::vector<std::string>{"a attached", "a detached", "a attached"}));
    EXPECT_TRUE(a.detachWithIME());
}

TEST(IMEDispatcherTest, RemovedOrDestroyedDelegatesLeaveSilently)
{
    std::vector<std::string> log;
    LoggingDelegate a("a", log);
    dispatcher()->removeDelegate(&a);
    EXPECT_FALSE(dispatcher()->hasDelegate(&a));
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(&a)) << "no longer in the list";
    // Removing an absent delegate, or adding or removing null, must be harmless.
    dispatcher()->removeDelegate(&a);
    dispatcher()->removeDelegate(nullptr);
    dispatcher()->addDelegate(nullptr);
    dispatcher()->addDelegate(&a);
    dispatcher()->addDelegate(&a); // once only

    {
        // The inner scope destroys b while it is still attached.
        LoggingDelegate b("b", log);
        ASSERT_TRUE(b.attachWithIME());
    }
    EXPECT_EQ(dispatcher()->getAttachedDelegate(), nullptr) << "the attachment went with the delegate";
    EXPECT_EQ(log, (std::vector<std::string>{"b attached"})) << "without a detach call";

    CCIMEKeyboardNotificationInfo info{};
    log.clear();
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (std::vector<std::string>{"a will-show"})) << "added twice, heard once";
}

// A delegate that destroys another while it hears the keyboard.
class DestroyingDelegate : public LoggingDelegate
{
public:
    using LoggingDelegate::LoggingDelegate;
    void keyboardWillShow(CCIMEKeyboardNotificationInfo &info) override
    {
        LoggingDelegate::keyboardWillShow(info);
        // Runs while the dispatcher is still going through its delegates, so the list has to
        // survive losing an entry mid-broadcast. With no victim set, the reset does nothing.
        victim.reset();
    }
    std::unique_ptr<LoggingDelegate> victim;
};

TEST(IMEDispatcherTest, KeyboardNewsReachesEveryDelegateNewestFirst)
{
    std::vector<std::string> log;
    // On the heap, unlike the other two, so that ownership can later pass to third.
    auto first = std::make_unique<LoggingDelegate>("first", log);
    LoggingDelegate second("second", log);
    DestroyingDelegate third("third", log);
    ASSERT_TRUE(second.attachWithIME());

    CCIMEKeyboardNotificationInfo info{};
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (std::vector<std::string>{"second attached", "third did-hide", "second did-hide",
                                             "first did-hide"}))
        << "attached or not";

    // One destroyed during the news no longer hears it.
    log.clear();
    // The move keeps the object at the same address, so its registration stays valid. As the
    // newest, third hears the news before first's turn comes and destroys it in time; second, in
    // between, must still be reached.
    third.victim = std::move(first);
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(log, (std::vector<std::string>{"third will-show", "second will-show"}));
    EXPECT_TRUE(second.detachWithIME());
}

} // namespace
