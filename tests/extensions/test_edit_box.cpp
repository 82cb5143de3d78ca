// Edit boxes over the host view tree: a tap opens the native field and the keyboard lifts the GL view just
// enough; typing and pasting within the maximum length in UTF-16 units; the order of the delegate's and the
// script's news for every way editing ends; the idle labels; what reaches the field; refusals of null input;
// script handler ownership; a box dying while edited.
#include "GUI/CCEditBox/CCEditBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "dispatch/MainQueue.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCEGLView.h"
#include "platform/linux/CCFontRegistry.h"
#include "cocoa/CCArray.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"
#include "support/PasteThroughKeys.h"
#include "support/RecordingScriptEngine.h"
#include "ui/CustomUITextField.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace tern2d;
using namespace tern2d::extension;
using host::ui::CustomUITextField;
using host::ui::Keyboard;
using host::ui::Window;

namespace {

// Writes the delegate's news into a shared timeline.
class LoggingDelegate : public CCEditBoxDelegate
{
public:
    // Keeps a reference, not a copy, so the log must outlive the delegate.
    explicit LoggingDelegate(std::vector<std::string> &log)
        : log(log)
    {
    }
    void editBoxEditingDidBegin(CCEditBox *) override { log.push_back("began"); }
    void editBoxEditingDidEnd(CCEditBox *) override { log.push_back("ended"); }
    void editBoxTextChanged(CCEditBox *, const std::string &text) override { log.push_back("changed " + text); }
    void editBoxReturn(CCEditBox *) override { log.push_back("return"); }

private:
    std::vector<std::string> &log;
};

// Runs each edit box test on a 320 x 480 surface inside the main window. The delegate writes its
// news straight into `timeline`, and the recording engine adds the script's news with the prefix
// "script ", so one vector shows the order between the two listeners.
class EditBoxTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {320, 480}; }

    void SetUp() override
    {
        // These layouts are in points of a scale-1 screen; the device profile's default is scale 2.
        host::ui::Screen::setMainScale(1.0f);
        HeadlessDirectorTest::SetUp();
        host::MainQueue::shared().clear();
        placeViewInWindow();
        scene = CCScene::create();
        runScene(scene);
        // The arguments are the handler, the event name, the box and a type name. The name goes
        // into the timeline, and the fourth argument is expected to be null on each call.
        engine->onCall("executeEvent", [this](const testsupport::ScriptCall &call) {
            EXPECT_EQ(call.pointerArg(3), nullptr) << "no type name";
            timeline.push_back("script " + call.textArg(1));
            return 0;
        });
    }

    void TearDown() override
    {
        // The boxes go first, while the window, the keyboard and the engine still exist, because
        // removing a box that is being edited ends its editing and sends news.
        scene->removeAllChildrenWithCleanup(true);
        // Each pass removes the last subview, so the list shrinks until it is empty. The main
        // window is shared between tests, and a view left here would show up in the next one.
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        // Opening a box while the keyboard is up can leave a posted will-show behind; it must not
        // run in a later test.
        host::MainQueue::shared().clear();
        host::ui::Screen::setMainScale(1.0f);
        HeadlessDirectorTest::TearDown();
    }

    // The director's view as the app's content, spanning the main window.
    void placeViewInWindow()
    {
        // The window takes the view's own frame, so points in the window and in the unlifted view
        // agree. Tests that replace the director's view must call this again.
        Window::main().setFrame(eagl().frame());
        Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
    }
    EAGLView &eagl() { return *director->getOpenGLView()->getEAGLView(); }

    // A box in the scene, centred on `position`, reporting to the timeline.
    CCEditBox *addBox(const CCPoint &position, const CCSize &size = CCSize(200, 40))
    {
        CCEditBox *box = CCEditBox::create(size, CCScale9Sprite::create());
        EXPECT_NE(box, nullptr);
        box->setPosition(position);
        box->setDelegate(&delegate);
        // Each box gets its own handler number, starting at 1. Zero is what a box without a
        // handler reports.
        box->registerScriptEditBoxHandler(++lastHandler);
        scene->addChild(box);
        return box;
    }

    CustomUITextField *editedField()
    {
        // The class is checked before the cast, so a missing responder or one of another kind
        // gives null. Tests use null to mean that nothing is being edited.
        host::ui::View *responder = Window::main().firstResponder();
        return responder && responder->isKindOfClass("CustomUITextField") ? static_cast<CustomUITextField *>(responder)
                                                                             : nullptr;
    }

    // The native fields laid over the GL view.
    std::vector<CustomUITextField *> fieldsOverTheGame()
    {
        // Hidden fields are listed too. An empty result therefore means that no field is attached,
        // not just that none is showing.
        std::vector<CustomUITextField *> fields;
        for (const auto &view : eagl().subviews()) {
            if (view->isKindOfClass("CustomUITextField")) {
                fields.push_back(static_cast<CustomUITextField *>(view.get()));
            }
        }
        return fields;
    }

    // The text label and the placeholder label of an idle box.
    static CCLabelTTF *textLabel(CCEditBox *box) { return idleLabels(box).at(0); }
    static CCLabelTTF *placeholderLabel(CCEditBox *box) { return idleLabels(box).at(1); }
    static std::vector<CCLabelTTF *> idleLabels(CCEditBox *box)
    {
        // The two labels are told apart from the box's other children by their z order of 9999,
        // and from each other by position: the text label comes first, the placeholder second.
        // Changing that z order or the order in which they are added breaks the callers, whose
        // `at` throws when a label is missing.
        std::vector<CCLabelTTF *> labels;
        for (CCObject *child : *box->getChildren()) {
            CCNode *node = static_cast<CCNode *>(child);
            if (node->getZOrder() == 9999) {
                labels.push_back(dynamic_cast<CCLabelTTF *>(node));
            }
        }
        return labels;
    }

    testsupport::ScopedRecordingEngine engine;
    // Must stay declared before `delegate`, which binds a reference to it; members are built in
    // declaration order and destroyed in reverse.
    std::vector<std::string> timeline;
    LoggingDelegate delegate{timeline};
    CCScene *scene = nullptr;
    int lastHandler = 0;
};

// ---- Opening, typing and the lifted view -------------------------------------------------------------

TEST_F(EditBoxTest, ATapEditsInANativeFieldOverTheBoxWithTheViewLiftedAboveTheKeyboard)
{
    // The box's bottom (y 186) lies 30 points below the keyboard's top (216 tall in a 480-point window).
    CCEditBox *box = addBox(CCPoint(160, 206));
    box->setPlaceHolder("Name");
    EXPECT_TRUE(fieldsOverTheGame().empty()) << "no field before the tap";

    // Window points run downwards from the top while the scene's y runs upwards, so the box's
    // centre at 206 is tapped at 480 - 206 = 274.
    ASSERT_TRUE(Window::main().tapAt(host::ui::Point{160, 480 - 206}));
    CustomUITextField *field = editedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(fieldsOverTheGame(), std::vector<CustomUITextField *>{field});
    EXPECT_FALSE(field->isHidden());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    // Laid over the box: its top-left is (60, 226) in design points, y down in the view.
    EXPECT_FLOAT_EQ(field->frame().x, 60);
    // The box is 40 tall around y 206, so its top is at 226 and the field starts 480 - 226 = 254
    // points down.
    EXPECT_FLOAT_EQ(field->frame().y, 480 - 226);
    EXPECT_FLOAT_EQ(field->frame().width, 200);
    EXPECT_FLOAT_EQ(field->frame().height, 40);
    // The keyboard's top is at 216 and the box's bottom at 186, so 30 points are covered; with the
    // gap of 4 the view moves up by 34.
    EXPECT_FLOAT_EQ(eagl().frame().y, -34) << "4 points above the keyboard";
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());

    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'a'));
    // A character of three UTF-8 bytes. The next call must delete it whole, which the timeline
    // below confirms by going back to "changed a".
    EXPECT_TRUE(Keyboard::shared().typeCharacter(0x4E2D));
    EXPECT_TRUE(Keyboard::shared().deleteBackward());
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'b'));
    EXPECT_STREQ(box->getText(), "ab");

    EXPECT_TRUE(Keyboard::shared().pressReturn());
    EXPECT_EQ(editedField(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // Closing hides the field but keeps it, so the pointer taken before the return key can still
    // be read here.
    EXPECT_TRUE(field->isHidden());
    EXPECT_EQ(field->text(), "ab") << "the return key inserts nothing";
    EXPECT_FLOAT_EQ(eagl().frame().y, 0) << "hiding returns the view";
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_STREQ(textLabel(box)->getString(), "ab");
    EXPECT_FALSE(placeholderLabel(box)->isVisible());

    // While typing, the delegate hears each change just before the script does. At the end the
    // order differs: the delegate gets both "ended" and "return" before the script gets either.
    // Deleting counts as a change like typing.
    EXPECT_EQ(timeline, (std::vector<std::string>{"began", "script began", "changed a", "script changed",
                                                  "changed a\xE4\xB8\xAD", "script changed", "changed a",
                                                  "script changed", "changed ab", "script changed", "ended",
                                                  "return", "script ended", "script return"}));
    for (const testsupport::ScriptCall &call : engine->callsNamed("executeEvent")) {
        EXPECT_EQ(call.intArg(0), box->getScriptEditBoxHandler());
        EXPECT_EQ(call.pointerArg(2), static_cast<CCObject *>(box));
    }
}

TEST_F(EditBoxTest, TypingKeepsWithinTheMaximumLengthCountedInUtf16Units)
{
    // Marks the case that never calls setMaxLength, so that the box's own default is tested. Zero
    // cannot serve as the mark because it is a real limit, tested below.
    const int kNeverSet = INT_MIN;
    struct Case
    {
        const char *name;
        int maxLength;
        const char *text;
        size_t location, length; // UTF-16 units
        const char *replacement;
        const char *result; // null: refused
    } cases[] = {
        {"no limit unless set", kNeverSet, "abcdefgh", 8, 0, "ij", "abcdefghij"},
        {"a sixth character", 5, "abcde", 5, 0, "f", nullptr},
        {"a fifth character", 5, "abcd", 4, 0, "e", "abcde"},
        {"3 pasted over 2 in 5", 5, "abcde", 3, 2, "xyz", nullptr},
        {"2 pasted over 2 in 5", 5, "abcde", 3, 2, "xy", "abcxy"},
        {"an astral character counts two", 5, "abcd", 4, 0, "\xF0\x9F\x98\x80", nullptr},
        {"and fits in two", 5, "abc", 3, 0, "\xF0\x9F\x98\x80", "abc\xF0\x9F\x98\x80"},
        {"a CJK character counts one", 2, "\xE4\xB8\xAD", 1, 0, "\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"0 refuses every character", 0, "", 0, 0, "a", nullptr},
        {"a text over the limit still shortens", 3, "abcdef", 5, 1, "", "abcde"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        CCEditBox *box = addBox(CCPoint(160, 400));
        if (c.maxLength != kNeverSet) {
            box->setMaxLength(c.maxLength);
        }
        // The limit does not cut a text set from code: with a maximum of 3, "abcdef" stays six
        // units long, which the last case needs for its starting point.
        box->setText(c.text);
        // Called directly instead of tapping, so the test depends neither on hit testing nor on
        // where the box lies.
        box->touchDownAction(nullptr, CCControlEventTouchUpInside);
        CustomUITextField *field = editedField();
        ASSERT_NE(field, nullptr);
        // The length that counts is the one after the replacement. Three units over two in "abcde"
        // would give 5 - 2 + 3 = 6 and are refused; two over two give 5 and pass. The astral
        // character adds two units, so it makes 6 after "abcd" but 5 after "abc". Deleting one of
        // six units is accepted under a limit of 3, although the remaining 5 are still over it.
        EXPECT_EQ(field->replaceCharacters(c.location, c.length, c.replacement), c.result != nullptr);
        EXPECT_STREQ(box->getText(), c.result ? c.result : c.text);
        EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "script changed"), c.result ? 1 : 0)
            << "a refused change is no change";
        // Removing the box also ends its editing, so the next case starts without an open field.
        // The news this sends is dropped by the clear at the top of the loop.
        box->removeFromParentAndCleanup(true);
    }

    // Typed one character at a time through the keyboard.
    CCEditBox *box = addBox(CCPoint(160, 400));
    box->setMaxLength(5);
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    // The first five characters fill the limit and the sixth, "f", is refused, leaving "abcde".
    for (char32_t c : std::u32string(U"abcdef")) {
        Keyboard::shared().typeCharacter(c);
    }
    EXPECT_STREQ(box->getText(), "abcde");
    EXPECT_EQ(box->getMaxLength(), 5);
}

// Ctrl+V in the box's native field is one change: past the maximum (counted with the selection it
// replaces) it is refused whole and the script hears no "changed"; within it, it is taken and heard once.
TEST_F(EditBoxTest, APastePastTheMaximumIsRefusedWholeAndOneWithinIsHeardOnce)
{
    struct Case
    {
        const char *name;
        int maxLength;
        const char *text;
        bool selectAll;
        const char *pasted;
        const char *result; // null: refused
    } cases[] = {
        {"past the maximum", 5, "abc", false, "defg", nullptr},
        {"up to the maximum", 5, "abc", false, "de", "abcde"},
        {"over the whole text", 5, "abcde", true, "vwxyz", "vwxyz"},
        {"over the whole text and past", 5, "abcde", true, "uvwxyz", nullptr},
        {"no limit unless set", -1, "abc", false, "defghijkl", "abcdefghijkl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        CCEditBox *box = addBox(CCPoint(160, 400));
        // A negative length in the table means that the limit is left unset; it is not passed to
        // the box.
        if (c.maxLength >= 0) {
            box->setMaxLength(c.maxLength);
        }
        box->setText(c.text);
        box->touchDownAction(nullptr, CCControlEventTouchUpInside);
        ASSERT_NE(editedField(), nullptr);
        if (c.selectAll) {
            // The selection decides the outcome: with all of "abcde" selected, five pasted
            // characters give 5 - 5 + 5 = 5 and fit, while six do not.
            ASSERT_TRUE(Keyboard::shared().selectAll());
        }
        testsupport::pasteThroughKeys(c.pasted);
        // A refused paste leaves the old text complete. For "abc" with four characters pasted the
        // total would be 7, and no part of the paste is used to fill the two free places.
        EXPECT_STREQ(box->getText(), c.result ? c.result : c.text);
        EXPECT_EQ(std::count(timeline.begin(), timeline.end(), "script changed"), c.result ? 1 : 0);
        box->removeFromParentAndCleanup(true);
    }
}

TEST_F(EditBoxTest, EveryEndOfEditingReportsEndedThenReturnAndLowersTheView)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing; what they act on
        // is passed in or shared.
        void (*end)(EditBoxTest &, CCEditBox *);
    } cases[] = {
        {"return key", [](EditBoxTest &, CCEditBox *) { Keyboard::shared().pressReturn(); }},
        // A touch on the game while the keyboard is up closes it and reaches no control.
        {"touch on the game", [](EditBoxTest &, CCEditBox *) { Window::main().tapAt(host::ui::Point{160, 20}); }},
        {"leaving the scene", [](EditBoxTest &, CCEditBox *box) { box->removeFromParentAndCleanup(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCEditBox *box = addBox(CCPoint(160, 206));
        box->touchDownAction(nullptr, CCControlEventTouchUpInside);
        ASSERT_NE(editedField(), nullptr);
        // Checks that the view really is lifted first; otherwise the later check for 0 would pass
        // without anything having been lowered.
        ASSERT_FLOAT_EQ(eagl().frame().y, -34);
        // Drops the news of opening, so the comparison below sees only what ending the edit sends.
        timeline.clear();

        // The last case takes the box out of its scene here, so the box is not touched again after
        // this call.
        c.end(*this, box);
        EXPECT_EQ(timeline, (std::vector<std::string>{"ended", "return", "script ended", "script return"}));
        EXPECT_EQ(editedField(), nullptr);
        EXPECT_FALSE(Keyboard::shared().isVisible());
        EXPECT_FLOAT_EQ(eagl().frame().y, 0);
        // After the return key and the touch the box is still in the scene. It must go before the
        // next case adds another at the same place.
        scene->removeAllChildrenWithCleanup(true);
    }
}

TEST_F(EditBoxTest, OnlyTheEditedBoxLiftsTheViewAndAnotherBoxOpenedLiftsItAgain)
{
    CCEditBox *high = addBox(CCPoint(160, 400));   // wholly above the keyboard
    CCEditBox *middle = addBox(CCPoint(160, 206)); // needs 34
    CCEditBox *low = addBox(CCPoint(160, 100));    // needs 140

    high->touchDownAction(nullptr, CCControlEventTouchUpInside);
    EXPECT_TRUE(Keyboard::shared().isVisible());
    // Both lower boxes would need a lift, by 34 and by 140, so a view still at 0 shows that they
    // ignored the keyboard's news.
    EXPECT_FLOAT_EQ(eagl().frame().y, 0) << "the boxes under the keyboard are not being edited";

    // Another box opened while the keyboard is up: the keyboard stays, and the kept will-show is posted
    // again at the run loop's next pass, for the newly edited box.
    timeline.clear();
    middle->touchDownAction(nullptr, CCControlEventTouchUpInside);
    // The new box begins before the old one ends. A listener shared by both boxes must not take
    // the later "ended" to mean that nothing is being edited.
    EXPECT_EQ(timeline, (std::vector<std::string>{"began", "script began", "ended", "return", "script ended",
                                                  "script return"}));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
    // The lift for the new box depends on this pass of the queue; until then the view stays at 0
    // although the keyboard is up.
    host::MainQueue::shared().drain();
    EXPECT_FLOAT_EQ(eagl().frame().y, -34);

    low->touchDownAction(nullptr, CCControlEventTouchUpInside);
    host::MainQueue::shared().drain();
    // The lift is measured from the unlifted position and does not add up. The box's bottom is at
    // 80, so 216 - 80 + 4 = 140, not 140 on top of the earlier 34.
    EXPECT_FLOAT_EQ(eagl().frame().y, -140);

    Keyboard::shared().pressReturn();
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
    EXPECT_STREQ(low->getText(), "");
}

TEST_F(EditBoxTest, OnADoubleDensityScreenTheFieldAndTheLiftAreInPoints)
{
    // Must come before the new view is made, because the view's size in points and its content
    // scale follow from it.
    host::ui::Screen::setMainScale(2.0f);
    director->setOpenGLView(new CCEGLView(&surface())); // 160 x 240 points, 320 x 480 pixels, GL scale 1
    // The fixture's SetUp placed the earlier view. The new one has its own frame, so the window
    // has to be fitted to it again.
    placeViewInWindow();
    ASSERT_FLOAT_EQ(eagl().contentScaleFactor(), 2.0f);

    // The keyboard's 216 points are 432 design units; the box's bottom (400) lies 32 below its top.
    CCEditBox *box = addBox(CCPoint(160, 420), CCSize(100, 40));
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    CustomUITextField *field = editedField();
    ASSERT_NE(field, nullptr);
    // The box's left edge is at 160 - 50 = 110 design units, which is 55 points; the other sides
    // are halved in the same way.
    EXPECT_FLOAT_EQ(field->frame().x, 55);
    EXPECT_FLOAT_EQ(field->frame().y, (480 - 440) / 2.0f);
    EXPECT_FLOAT_EQ(field->frame().width, 50);
    EXPECT_FLOAT_EQ(field->frame().height, 20);
    // The covered 32 design units plus the gap of 4 make 36, or 18 points. The gap is therefore
    // counted in design units, before the halving.
    EXPECT_FLOAT_EQ(eagl().frame().y, -18) << "36 design units, halved into points";
    box->setFont("DejaVu Sans", 10);
    // The field draws in points and gets half the size, while the label belongs to the scene and
    // keeps the 10 it was given.
    EXPECT_FLOAT_EQ(field->fontSize(), 5);
    EXPECT_FLOAT_EQ(textLabel(box)->getFontSize(), 10);
    Keyboard::shared().pressReturn();
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
}

// ---- Idle labels ---------------------------------------------------------------------------------------

TEST_F(EditBoxTest, IdleLabelsShowTheTextOrThePlaceholderBulletsForPasswordsAndClipAtTheRight)
{
    CCEditBox *box = addBox(CCPoint(160, 400), CCSize(120, 30));
    box->setPlaceHolder("Account");
    EXPECT_TRUE(placeholderLabel(box)->isVisible());
    EXPECT_STREQ(placeholderLabel(box)->getString(), "Account");
    EXPECT_FALSE(textLabel(box)->isVisible());
    // The text starts 5 in from the left edge at half of the box's height of 30. With the anchor
    // at the label's left middle, longer texts grow to the right only.
    EXPECT_TRUE(textLabel(box)->getPosition().equals(CCPoint(5, 15)));
    EXPECT_TRUE(textLabel(box)->getAnchorPoint().equals(CCPoint(0, 0.5f)));

    box->setText("abc");
    EXPECT_TRUE(textLabel(box)->isVisible());
    EXPECT_FALSE(placeholderLabel(box)->isVisible());
    EXPECT_STREQ(textLabel(box)->getString(), "abc");
    box->setText("");
    EXPECT_FALSE(textLabel(box)->isVisible());
    EXPECT_TRUE(placeholderLabel(box)->isVisible());

    // One bullet per byte of the password's UTF-8.
    box->setInputFlag(kEditBoxInputFlagPassword);
    struct Case
    {
        const char *text;
        // The first text has two characters of three bytes each, hence 6 bullets; "abcd" has one
        // byte per character and gets 4.
        size_t bullets;
    } cases[] = {{"\xE4\xB8\xAD\xE6\x96\x87", 6}, {"abcd", 4}};
    for (const Case &c : cases) {
        box->setText(c.text);
        std::string expected;
        for (size_t i = 0; i < c.bullets; ++i) {
            expected += "\xE2\x97\x8F";
        }
        EXPECT_EQ(std::string(textLabel(box)->getString()), expected) << c.text;
    }

    // A text wider than the box less 10 shows only that much, from its left.
    CCEditBox *narrow = addBox(CCPoint(160, 300), CCSize(60, 30));
    narrow->setText("a rather long line of text");
    // The box is 60 wide, so 60 - 10 = 50 remain for the text.
    EXPECT_FLOAT_EQ(textLabel(narrow)->getTextureRect().size.width, 50);
    EXPECT_FLOAT_EQ(textLabel(narrow)->getTextureRect().origin.x, 0);
    narrow->setText("ab");
    // The clipping is worked out afresh for each text; a short text after a long one must not keep
    // the old width of 50.
    EXPECT_LT(textLabel(narrow)->getTextureRect().size.width, 50);
}

TEST_F(EditBoxTest, ColoursReachTheirLabelsAndOnlyTheTextColourReachesTheField)
{
    CCEditBox *box = addBox(CCPoint(160, 400));
    EXPECT_EQ(textLabel(box)->getColor().r, 255);
    EXPECT_EQ(placeholderLabel(box)->getColor().r, 166);
    // Set before the box is tapped, so the checks further down also show that the field has the
    // colour when editing opens.
    box->setFontColor(ccc3(255, 0, 51));
    box->setPlaceholderFontColor(ccc3(1, 2, 3));
    EXPECT_EQ(textLabel(box)->getColor().g, 0);
    EXPECT_EQ(placeholderLabel(box)->getColor().b, 3);
    EXPECT_EQ(textLabel(box)->getColor().b, 51) << "the placeholder colour changes the placeholder only";

    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    ASSERT_NE(editedField(), nullptr);
    const CustomUITextField::Color colour = editedField()->textColor();
    EXPECT_FLOAT_EQ(colour.r, 1);
    EXPECT_FLOAT_EQ(colour.g, 0);
    // The field takes its colour parts from 0 to 1: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(colour.b, 0.2f);
    EXPECT_FLOAT_EQ(colour.a, 1);
}

// ---- What reaches the native field ---------------------------------------------------------------------

TEST_F(EditBoxTest, FontsReachTheFieldOnlyWithBothANameAndASize)
{
    CCEditBox *box = addBox(CCPoint(160, 400), CCSize(200, 30));
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    CustomUITextField *field = editedField();
    ASSERT_NE(field, nullptr);
    // At first the system font at two thirds of the height, on the field and both labels.
    EXPECT_EQ(field->fontName(), fonts::kFallbackFamily);
    // Two thirds of the box's height of 30.
    EXPECT_FLOAT_EQ(field->fontSize(), 20);
    for (CCLabelTTF *label : idleLabels(box)) {
        EXPECT_STREQ(label->getFontName(), fonts::kFallbackFamily);
        EXPECT_FLOAT_EQ(label->getFontSize(), 20);
    }

    // The size is kept although it cannot be applied yet: once the name arrives below, the field
    // takes 14 without being told again.
    box->setFontSize(14);
    EXPECT_FLOAT_EQ(field->fontSize(), 20) << "no name yet";
    box->setFontName("DejaVu Sans");
    EXPECT_EQ(field->fontName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(field->fontSize(), 14);
    for (CCLabelTTF *label : idleLabels(box)) {
        EXPECT_STREQ(label->getFontName(), "DejaVu Sans");
        EXPECT_FLOAT_EQ(label->getFontSize(), 14);
    }

    // An unknown font is the system font on the field; the labels keep the name as given.
    box->setFont("No Such Font", 16);
    EXPECT_EQ(field->fontName(), fonts::kFallbackFamily);
    EXPECT_FLOAT_EQ(field->fontSize(), 16);
    EXPECT_STREQ(textLabel(box)->getFontName(), "No Such Font");

    // The placeholder's own font goes nowhere.
    box->setPlaceholderFont("DejaVu Sans", 30);
    box->setPlaceholderFontName("DejaVu Serif");
    box->setPlaceholderFontSize(31);
    // Both labels share the box's main font, so the placeholder label still shows the name from
    // the last setFont call.
    EXPECT_STREQ(placeholderLabel(box)->getFontName(), "No Such Font");
    EXPECT_FLOAT_EQ(field->fontSize(), 16);
}

TEST_F(EditBoxTest, InputModeFlagsAndReturnTypeSetTheFieldsKeyboard)
{
    CCEditBox *box = addBox(CCPoint(160, 400));
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    CustomUITextField *field = editedField();
    ASSERT_NE(field, nullptr);
    // Nothing is forwarded at creation.
    EXPECT_EQ(field->keyboardType(), 0);
    EXPECT_EQ(field->returnKeyType(), 0);
    EXPECT_EQ(field->autocapitalizationType(), 0);
    EXPECT_EQ(field->autocorrectionType(), 0);
    EXPECT_FALSE(field->isSecureTextEntry());

    // Pairs of input mode and expected keyboard type. Modes 6, 7 and -1 are expected to give
    // keyboard type 0.
    const int keyboards[][2] = {{0, 0}, {1, 7}, {2, 2}, {3, 5}, {4, 3}, {5, 8}, {6, 0}, {7, 0}, {-1, 0}};
    for (const auto &k : keyboards) {
        // A value no mode maps to is put in first. Without it, a mode that should give 0 would
        // pass even if the call had written nothing.
        field->setKeyboardType(99);
        box->setInputMode(static_cast<EditBoxInputMode>(k[0]));
        EXPECT_EQ(field->keyboardType(), k[1]) << "mode " << k[0];
    }
    // Pairs of return type and expected return key, checked with the same marker value of 99 so
    // that an expected 0 must really be written.
    const int returnKeys[][2] = {{0, 0}, {1, 9}, {2, 7}, {3, 6}, {4, 1}, {5, 0}};
    for (const auto &r : returnKeys) {
        field->setReturnKeyType(99);
        box->setReturnType(static_cast<KeyboardReturnType>(r[0]));
        EXPECT_EQ(field->returnKeyType(), r[1]) << "return type " << r[0];
    }

    // Flags switch settings on and never off; the capitalisation flags replace one another.
    box->setInputFlag(kEditBoxInputFlagInitialCapsWord);
    EXPECT_EQ(field->autocapitalizationType(), 1);
    // This flag sets the autocorrection value and leaves the capitalisation chosen just before at
    // 1; the two are independent settings.
    box->setInputFlag(kEditBoxInputFlagSensitive);
    EXPECT_EQ(field->autocorrectionType(), 1);
    EXPECT_EQ(field->autocapitalizationType(), 1);
    box->setInputFlag(kEditBoxInputFlagInitialCapsSentence);
    EXPECT_EQ(field->autocapitalizationType(), 2);
    box->setInputFlag(kEditBoxInputFlagInitialCapsAllCharacters);
    EXPECT_EQ(field->autocapitalizationType(), 3);
    box->setInputFlag(kEditBoxInputFlagPassword);
    // A flag value of 5 must pass without effect: the secure entry, autocorrection and
    // capitalisation set so far are all still there afterwards.
    box->setInputFlag(static_cast<EditBoxInputFlag>(5));
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->autocorrectionType(), 1);
    EXPECT_EQ(field->autocapitalizationType(), 3);
}

// ---- Bad input, ownership and destruction --------------------------------------------------------------

TEST_F(EditBoxTest, NullInputIsIgnoredAndABoxWithoutItsPlatformBoxReadsEmpty)
{
    EXPECT_EQ(CCEditBox::create(CCSize(100, 30), nullptr), nullptr) << "no background";

    CCEditBox *box = addBox(CCPoint(160, 400), CCSize(200, 30));
    box->setText("kept");
    box->setPlaceHolder("hint");
    box->setFont("DejaVu Sans", 12);
    box->setText(nullptr);
    box->setPlaceHolder(nullptr);
    // A null name drops the whole call, size included: the label stays at 12 and does not take the
    // 40.
    box->setFont(nullptr, 40);
    box->setFontName(nullptr);
    box->setPlaceholderFont(nullptr, 40);
    box->setPlaceholderFontName(nullptr);
    EXPECT_STREQ(box->getText(), "kept");
    EXPECT_STREQ(box->getPlaceHolder(), "hint");
    EXPECT_STREQ(textLabel(box)->getFontName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(textLabel(box)->getFontSize(), 12);

    // Never initialised: nothing to forward to, and the keyboard's news moves nothing.
    testsupport::Ref<CCEditBox> bare(new CCEditBox());
    bare->setText("lost");
    bare->setPlaceHolder("lost");
    bare->setFont("DejaVu Sans", 12);
    bare->setFontColor(ccc3(1, 2, 3));
    bare->setInputMode(kEditBoxInputModeUrl);
    bare->setInputFlag(kEditBoxInputFlagPassword);
    bare->setReturnType(kKeyboardReturnTypeGo);
    bare->setMaxLength(3);
    bare->setDelegate(&delegate);
    bare->touchDownAction(nullptr, CCControlEventTouchUpInside);
    EXPECT_STREQ(bare->getText(), "");
    // The maximum length is held by the box itself and so survives, while the text is lost and
    // reads as empty.
    EXPECT_EQ(bare->getMaxLength(), 3);
    // A keyboard 216 tall, which would lift the view for an edited box low enough to be covered.
    // This box is not being edited, so the view must stay at 0.
    CCIMEKeyboardNotificationInfo info{CCRect(0, 0, 320, 216), CCRect(0, 0, 320, 216), 0.25f};
    bare->keyboardWillShow(info);
    bare->keyboardWillHide(info);
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
    EXPECT_EQ(editedField(), nullptr);
    EXPECT_TRUE(timeline.empty());
}

TEST_F(EditBoxTest, AScriptHandlerReplacedRemovedOrHeldByADyingBoxIsGivenBack)
{
    testsupport::Ref<CCEditBox> box(CCEditBox::create(CCSize(100, 30), CCScale9Sprite::create()));
    // Keeps the box alive past the pool's own release, so that the reset below leaves the pool
    // holding the last reference.
    box->retain();
    engine->clear();
    box->registerScriptEditBoxHandler(7);
    box->registerScriptEditBoxHandler(8);
    box->registerScriptEditBoxHandler(8); // already held: kept, not given back
    box->unregisterScriptEditBoxHandler();
    // Nothing is held any more, so this second call must not give handler 8 back again.
    box->unregisterScriptEditBoxHandler();
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);
    box->registerScriptEditBoxHandler(9);
    box.reset();
    frame(); // drains the pool: the box dies
    // Handler 7 is given back when 8 replaces it, 8 when it is unregistered, and 9 when the box
    // dies. Each appears once; giving one back twice could remove a handler that is no longer this
    // box's.
    EXPECT_EQ(engine->log("removeScriptHandler"),
              (std::vector<std::string>{"removeScriptHandler(7)", "removeScriptHandler(8)", "removeScriptHandler(9)"}));
}

TEST_F(EditBoxTest, ABoxDyingWhileEditedClosesItsFieldQuietlyAndReturnsTheView)
{
    // Not in the scene, so only its holder keeps it.
    CCEditBox *box = CCEditBox::create(CCSize(200, 40), CCScale9Sprite::create());
    // Without this the pool would drop the box at the next drain; the matching release comes after
    // the setup.
    box->retain();
    box->setPosition(CCPoint(160, 206));
    box->setDelegate(&delegate);
    box->registerScriptEditBoxHandler(5);
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    ASSERT_NE(editedField(), nullptr);
    ASSERT_FLOAT_EQ(eagl().frame().y, -34);
    timeline.clear();
    engine->clear();

    // Gives up the test's own reference; the drain in the next frame then destroys the box with
    // its field still open.
    box->release();
    frame();
    // This differs from leaving the scene, where a box still alive reports all four events. During
    // destruction a listener would be handed a box that is already going away.
    EXPECT_TRUE(timeline.empty()) << "nobody hears from a dying box";
    EXPECT_EQ(engine->log("removeScriptHandler"), std::vector<std::string>{"removeScriptHandler(5)"});
    EXPECT_EQ(editedField(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // The field is taken off the view here, not just hidden as after the return key, since no box
    // is left to show it again.
    EXPECT_TRUE(fieldsOverTheGame().empty());
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
    EXPECT_FALSE(Keyboard::shared().insertText("x")) << "the keyboard is gone with the field";
}

// A delegate that lets go of the box while hearing news: the rest of the news still arrives.
TEST_F(EditBoxTest, ADelegateDroppingTheBoxMidEditingDoesNotCutTheNewsShort)
{
    // Logs the event first and then removes the box from inside the callback, at the earliest of
    // the four pieces of closing news.
    struct Dropping : LoggingDelegate
    {
        using LoggingDelegate::LoggingDelegate;
        void editBoxEditingDidEnd(CCEditBox *box) override
        {
            LoggingDelegate::editBoxEditingDidEnd(box);
            box->removeFromParentAndCleanup(true);
        }
    } dropping(timeline);
    CCEditBox *box = addBox(CCPoint(160, 206));
    // Replaces the fixture's delegate that addBox set. The new one is local to the test, and the
    // box is gone from the scene before it goes out of scope.
    box->setDelegate(&dropping);
    // Without this drain the pool would still hold the box, and the removal in the callback would
    // not drop its last outside reference, which is the case under test.
    frame(); // the scene holds the only reference
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    timeline.clear();
    Keyboard::shared().pressReturn();
    // Three events follow the one in which the box was dropped, so the box has to stay alive until
    // the script has heard "return".
    EXPECT_EQ(timeline, (std::vector<std::string>{"ended", "return", "script ended", "script return"}));
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FLOAT_EQ(eagl().frame().y, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace

namespace {

// The native field's replacement by UTF-16 ranges, which the maximum length relies on.
TEST(EditBoxNativeFieldTest, RangesOutsideTheTextOrInsideACharacterAreRefused)
{
    auto field = CustomUITextField::create();
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows; joined, the last escape would swallow the letter.
    field->setText("a\xF0\x9F\x98\x80" "b"); // a, an astral character (two units), b
    EXPECT_EQ(host::ui::TextField::utf16Length(field->text()), 4u);
    // A stray continuation byte and a three-byte character cut off after two bytes: 1 + 2 = 3
    // units.
    EXPECT_EQ(host::ui::TextField::utf16Length("\x80\xE4\xB8"), 3u) << "each broken byte counts one";
    // The units are a at 0, the astral character at 1 and 2, and b at 3. A range starting at 2
    // would cut the character in half and leave broken UTF-8.
    EXPECT_FALSE(field->replaceCharacters(2, 1, "x")) << "inside the astral character";
    EXPECT_FALSE(field->replaceCharacters(4, 1, "x")) << "past the end";
    // Adding the two numbers wraps around to 1, which would look like a range within the four
    // units. The check must therefore not rely on a plain sum of location and length.
    EXPECT_FALSE(field->replaceCharacters(SIZE_MAX, 2, "x"));
    EXPECT_EQ(field->text(), "a\xF0\x9F\x98\x80" "b");

    std::vector<size_t> asked;
    // The handler is asked before the change is made, and returning true lets it go ahead. It
    // records the range it was given for the check below.
    field->setShouldChangeHandler([&](host::ui::TextField &, size_t location, size_t length, const std::string &) {
        asked = {location, length};
        return true;
    });
    EXPECT_TRUE(field->replaceCharacters(1, 2, "-"));
    EXPECT_EQ(field->text(), "a-b");
    // The handler gets the range in UTF-16 units as passed in, 1 and 2, not as the four bytes the
    // character takes in the text. A length limit counted in units depends on that.
    EXPECT_EQ(asked, (std::vector<size_t>{1, 2}));
}

} // namespace
