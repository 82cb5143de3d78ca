// The text field: typing through the keyboard and the engine's input-method dispatcher, the limit in
// whole UTF-8 characters, the password display and its style character, events one frame later in
// their fixed order, the custom touch area, the clone, and malformed or null input.
#include "Studio/GUI/UIWidgets/TextField.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/CCEGLView.h"
#include "text_input_node/CCIMEDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"

using namespace tern2d;
using namespace tern2d::ui;
using host::ui::Keyboard;
using host::ui::Window;

namespace {

// Written as raw UTF-8 bytes, so that a count of characters and a count of bytes come out
// different: kGrin is one character but four bytes.
const char *const kZhong = "\xE4\xB8\xAD"; // three bytes each
const char *const kWen = "\xE6\x96\x87";
const char *const kEAcute = "\xC3\xA9";        // two bytes
const char *const kGrin = "\xF0\x9F\x98\x80"; // four bytes

// The field takes its listener as an object plus a member selector, hence the CCObject base.
// Events stay in order of arrival, so comparing the whole vector also catches a surplus or a
// missing one.
class EventLog : public CCObject
{
public:
    void onEvent(CCObject *, TextFiledEventType type) { events.push_back(type); }
    std::vector<TextFiledEventType> events;
};

// What the keyboard told an input-method delegate.
class KeyboardNews : public CCIMEDelegate
{
public:
    // The four overrides append to one list, so a single comparison checks the order of the
    // notices as well as their number.
    void keyboardWillShow(CCIMEKeyboardNotificationInfo &) override { lines.push_back("will-show"); }
    void keyboardDidShow(CCIMEKeyboardNotificationInfo &) override { lines.push_back("did-show"); }
    void keyboardWillHide(CCIMEKeyboardNotificationInfo &) override { lines.push_back("will-hide"); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo &) override { lines.push_back("did-hide"); }
    std::vector<std::string> lines;
};

// The main window, the keyboard and the input-method dispatcher are shared objects that outlive a
// test, so whatever a test leaves attached or shown has to be undone in TearDown.
class TextFieldTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the next lines already need the director's view.
        UiSceneTest::SetUp();
        // The director's view as the app's content, so that the keyboard has a client to show for.
        Window::main().setFrame(director->getOpenGLView()->getEAGLView()->frame());
        Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
    }
    void TearDown() override
    {
        // Ends any input still open, so that the shared dispatcher does not carry this test's
        // renderer into the next one. The argument is null when the test has already ended its
        // input.
        CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(
            CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate());
        // The list is asked for again on each turn because every removal shortens it; an iterator
        // held across the removal could be left invalid.
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        UiSceneTest::TearDown();
    }

    // A running field centred in the window, logging its events.
    TextField *field()
    {
        TextField *made = TextField::create();
        made->setPosition(CCPoint(60, 40));
        // The log is a member of the fixture and not a local here, because the field reports to it
        // in later frames, long after this method has returned.
        made->addEventListenerTextField(&events, textfieldeventselector(EventLog::onEvent));
        group->addWidget(made);
        return made;
    }
    // The cast is unchecked. It holds for widgets made by TextField, whose virtual renderer is the
    // UICCTextField that talks to the input method.
    UICCTextField *rendererOf(TextField *made) { return static_cast<UICCTextField *>(made->getVirtualRenderer()); }
    // What the label shows: the placeholder, the text, or the password's style characters.
    std::string shown(TextField *made) { return rendererOf(made)->CCLabelTTF::getString(); }
    // The events of the next frame.
    std::vector<TextFiledEventType> nextFrame()
    {
        // Clearing first limits the result to what this one frame sends. Anything logged earlier
        // is dropped, so a test that cares about early events must look at the log before calling
        // this.
        events.events.clear();
        frame();
        return events.events;
    }

    EventLog events;
};

using Events = std::vector<TextFiledEventType>;

TEST_F(TextFieldTest, ATouchOpensTheKeyboardAndTypingArrivesAsEventsNextFrame)
{
    TextField *made = field();
    EXPECT_EQ(made->getDescription(), "TextField");
    EXPECT_TRUE(made->isTouchEnabled());
    EXPECT_EQ(shown(made), "input words here");
    // Nothing attaches this object, yet it hears the keyboard: constructing a CCIMEDelegate is
    // enough to be told, while the attached delegate is the field's renderer.
    KeyboardNews news;

    tap(CCPoint(60, 40));
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), rendererOf(made));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(news.lines, (std::vector<std::string>{"will-show", "did-show"}));
    EXPECT_TRUE(events.events.empty()) << "nothing before the next frame";
    EXPECT_EQ(nextFrame(), Events{TEXTFIELD_EVENT_ATTACH_WITH_IME});

    // Several actions in one frame: one event per kind, in the fixed order.
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'h'));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(0x4E2D));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'x'));
    // Takes back the 'x', leaving "h" and the character U+4E2D, which is kZhong. Three inserts and
    // one deletion thus give just two events.
    EXPECT_TRUE(Keyboard::shared().deleteBackward());
    EXPECT_STREQ(made->getStringValue(), (std::string("h") + kZhong).c_str());
    EXPECT_EQ(nextFrame(), (Events{TEXTFIELD_EVENT_INSERT_TEXT, TEXTFIELD_EVENT_DELETE_BACKWARD}));
    // An event is sent once: a second frame without new input must stay silent.
    EXPECT_TRUE(nextFrame().empty());
    EXPECT_TRUE(made->getSize().equals(rendererOf(made)->getContentSize())) << "refitted after the events";

    // The return key ends the input: a detach, no insert, and the keyboard goes.
    news.lines.clear();
    EXPECT_TRUE(Keyboard::shared().pressReturn());
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    EXPECT_EQ(news.lines, (std::vector<std::string>{"will-hide", "did-hide"}));
    EXPECT_EQ(nextFrame(), Events{TEXTFIELD_EVENT_DETACH_WITH_IME});
    EXPECT_STREQ(made->getStringValue(), (std::string("h") + kZhong).c_str());

    // Deleting the last character shows the placeholder again.
    made->attachWithIME();
    // The text is "h" plus a three-byte character, so two deletions empty it only if each removes
    // a whole character and not a byte.
    Keyboard::shared().deleteBackward();
    Keyboard::shared().deleteBackward();
    EXPECT_EQ(shown(made), "input words here");
    // Both deletions share one event, and the attach made in the same frame is reported ahead of
    // it.
    EXPECT_EQ(nextFrame(), (Events{TEXTFIELD_EVENT_ATTACH_WITH_IME, TEXTFIELD_EVENT_DELETE_BACKWARD}));
    made->didNotSelectSelf();
    EXPECT_EQ(nextFrame(), Events{TEXTFIELD_EVENT_DETACH_WITH_IME});
}

TEST_F(TextFieldTest, TheLimitCountsWholeCharacters)
{
    TextField *made = field();
    made->setMaxLengthEnabled(true);
    made->setMaxLength(5);
    made->setText("abc");
    made->attachWithIME();
    // Drains the attach event, so that the next check sees the insert alone.
    nextFrame();

    const std::string four = std::string(kZhong) + kWen + kZhong + kWen;
    // Three of five places are taken, so the first two of the four characters fit and the rest are
    // dropped. The call still reports success.
    EXPECT_TRUE(Keyboard::shared().insertText(four));
    EXPECT_EQ(std::string(made->getStringValue()), std::string("abc") + kZhong + kWen);
    EXPECT_EQ(nextFrame(), Events{TEXTFIELD_EVENT_INSERT_TEXT});
    Keyboard::shared().insertText("z");
    Keyboard::shared().typeCharacter(0x4E2D);
    EXPECT_EQ(std::string(made->getStringValue()), std::string("abc") + kZhong + kWen);
    EXPECT_TRUE(nextFrame().empty()) << "a full field takes nothing and says nothing";

    struct Case
    {
        const char *name;
        int limit;
        std::string text;
        std::string kept;
    } cases[] = {
        {"two-byte second letter", 3, std::string("a") + kEAcute + "bcd", std::string("a") + kEAcute + "b"},
        {"four-byte character kept whole", 2, std::string("a") + kGrin + "b", std::string("a") + kGrin},
        {"four-byte character left out whole", 1, std::string(kGrin) + "b", kGrin},
        {"stray continuation bytes stay with their character", 1, "a\x80\x80" "b", "a\x80\x80"},
        {"a cut-off sequence counts as one character", 3, "ab\xE4\xB8", "ab\xE4\xB8"},
        {"a zero limit keeps nothing", 0, "abc", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit has to be in place before the text, since setText cuts by the limit in force.
        // With limit 3, "a", the two-byte letter and "b" count as three characters, so four bytes
        // stay.
        made->setMaxLength(c.limit);
        made->setText(c.text);
        EXPECT_EQ(std::string(made->getStringValue()), c.kept);
    }
    EXPECT_TRUE(nextFrame().empty()) << "setText outside password mode sends nothing";

    // Typed text is cut the same way, and never read past the length the input method gives.
    made->setMaxLength(4);
    made->setText("ab");
    UICCTextField *renderer = rendererOf(made);
    // Length 8 covers exactly the two four-byte characters. With "ab" they make four characters,
    // which also fills the limit.
    renderer->insertText((std::string(kGrin) + kGrin + "zzz").c_str(), 8);
    EXPECT_EQ(std::string(made->getStringValue()), std::string("ab") + kGrin + kGrin);
    made->setText("ab");
    // Length 3 covers the two stray bytes and "c". The stray bytes join the "b" before them, so
    // the result counts as three characters; counted singly they would fill the limit of 4 and
    // shut out the "c".
    renderer->insertText("\x80\x80" "cdef", 3);
    EXPECT_EQ(std::string(made->getStringValue()), "ab\x80\x80" "c");
    // A null pointer or a zero length must leave the text as it was.
    renderer->insertText(nullptr, 3);
    renderer->insertText("x", 0);
    EXPECT_EQ(std::string(made->getStringValue()), "ab\x80\x80" "c");
}

TEST_F(TextFieldTest, PasswordModeShowsStyleCharactersAndKeepsTheText)
{
    TextField *made = field();
    made->setPasswordEnabled(true);
    made->attachWithIME();
    Keyboard::shared().insertText("ab");
    EXPECT_EQ(shown(made), "**");
    EXPECT_STREQ(made->getStringValue(), "ab");

    made->setPasswordStyleText("#");
    EXPECT_EQ(shown(made), "##");
    // Each entry is something other than one visible ASCII character. The renderer refuses them
    // all and goes on with the last style it accepted.
    for (const char *refused : {"##", " ", "", "\x7F", "\t", kEAcute}) {
        SCOPED_TRACE(refused);
        made->setPasswordStyleText(refused);
        EXPECT_STREQ(made->getPasswordStyleText(), refused) << "the widget keeps what it was given";
        EXPECT_STREQ(rendererOf(made)->getPasswordStyleText(), "#");
        EXPECT_EQ(shown(made), "##");
    }
    // Null changes nothing, so the widget still holds the last entry of the list above. Reordering
    // that list means changing the next check too.
    made->setPasswordStyleText(nullptr);
    EXPECT_STREQ(made->getPasswordStyleText(), kEAcute);
    made->setPasswordStyleText("~");
    EXPECT_EQ(shown(made), "~~");

    // setText in password mode types the text in: an insert event follows; without it, none.
    nextFrame();
    made->setText("xyz");
    EXPECT_EQ(shown(made), "~~~");
    EXPECT_EQ(nextFrame(), Events{TEXTFIELD_EVENT_INSERT_TEXT});
    made->setPasswordEnabled(false);
    EXPECT_EQ(shown(made), "xyz");
    nextFrame();
    made->setText("plain");
    EXPECT_TRUE(nextFrame().empty());
}

TEST_F(TextFieldTest, AnOverlongTextSetBeforeTheLimitShowsOnlyTheLimitInStyleCharacters)
{
    TextField *made = field();
    UICCTextField *renderer = rendererOf(made);
    made->setText("abcde");
    // Set on the renderer and after the text, so that five characters sit under a limit of three
    // without having been cut.
    renderer->setMaxLength(3);
    renderer->setMaxLengthEnabled(true);
    renderer->setPasswordEnabled(true);
    // The insert is refused because the field is over its limit, but the display afterwards shows
    // three style characters while the stored text keeps all five.
    renderer->insertText("x", 1);
    EXPECT_EQ(shown(made), "***");
    EXPECT_STREQ(made->getStringValue(), "abcde") << "a full field takes nothing";
    renderer->setPasswordText(nullptr);
    EXPECT_EQ(shown(made), "");
}

TEST_F(TextFieldTest, TheTouchAreaReplacesTheWidgetsSize)
{
    TextField *made = field();
    made->setTouchAreaEnabled(true);
    made->setTouchSize(CCSize(100, 40));
    EXPECT_TRUE(made->getTouchSize().equals(CCSize(100, 40)));
    // The area is centred on the field at (60, 40). Its half width is 50, so x = 11 is inside and
    // x = 9 outside.
    EXPECT_TRUE(made->hitTest(CCPoint(60 - 49, 40)));
    EXPECT_FALSE(made->hitTest(CCPoint(60 - 51, 40)));
    // The half height is 20, so y = 60 lies exactly on the edge, and the edge counts as inside.
    EXPECT_TRUE(made->hitTest(CCPoint(60, 40 + 20)));
    EXPECT_FALSE(made->hitTest(CCPoint(60, 40 + 21)));

    // The miss is tried first, while no delegate is attached; after a hit this check could not
    // tell the two apart.
    tap(CCPoint(60 - 51, 40));
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    tap(CCPoint(60 - 49, 40));
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), rendererOf(made));
}

TEST_F(TextFieldTest, AClonedFieldCopiesItsSettingsButNotTheListener)
{
    TextField *made = field();
    made->setPlaceHolder("name");
    made->setFontSize(30);
    made->setMaxLengthEnabled(true);
    made->setMaxLength(6);
    made->setPasswordStyleText("$");

    TextField *copy = dynamic_cast<TextField *>(made->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(shown(copy), "name") << "an empty field shows the placeholder";
    EXPECT_STREQ(copy->getPlaceHolder(), "name");
    EXPECT_EQ(copy->getFontSize(), 30);
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 6);
    EXPECT_STREQ(copy->getPasswordStyleText(), "$");

    copy->setPosition(CCPoint(60, 10));
    group->addWidget(copy);
    // In password mode setText sends an insert event to a listener, so the silent frame below
    // shows that the clone did not take one over.
    copy->setPasswordEnabled(true);
    copy->setText("secret!");
    // The text has seven characters and the copied limit is 6, hence six style characters.
    EXPECT_EQ(shown(copy), "$$$$$$");
    EXPECT_TRUE(nextFrame().empty()) << "the clone has no listener";
}

} // namespace
