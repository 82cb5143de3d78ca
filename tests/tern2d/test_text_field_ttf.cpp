// The engine's text field: typing through the IME dispatcher, the delegate's vetoes, UTF-8 counting and
// deletion, secure entry, the placeholder and its colour on screen.
#include "text_input_node/CCIMEDispatcher.h"
#include "text_input_node/CCTextFieldTTF.h"

#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/EngineRef.h"
#include "support/HeadlessDirector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using namespace tern2d;

namespace {

// One more reference to an autoreleased object, for the test to hold.
template <class T>
testsupport::Ref<T> hold(T *object)
{
    // Null passes through unretained, so a test can check the returned reference itself.
    if (object) {
        object->retain();
    }
    return testsupport::Ref<T>(object);
}

const char *const kZhong = "\xE4\xB8\xAD"; // 中
const char *const kBullet = "\xE2\x80\xA2";

// Returning true from a callback refuses the action. Inserts and deletes are recorded before the
// answer is given, so refused ones appear in the lists too.
class RecordingFieldDelegate : public CCTextFieldDelegate
{
public:
    bool onTextFieldAttachWithIME(CCTextFieldTTF *) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(CCTextFieldTTF *) override { return refuseDetach; }
    bool onTextFieldInsertText(CCTextFieldTTF *, const char *text, int len) override
    {
        // The length is given separately, so the text is taken by count and not up to a
        // terminator.
        inserts.push_back(std::string(text, len));
        // A line break arrives as a call of its own with the text "\n", which lets a test refuse
        // it apart from ordinary text.
        return std::string(text, len) == "\n" ? refuseNewline : refuseInsert;
    }
    bool onTextFieldDeleteBackward(CCTextFieldTTF *, const char *text, int len) override
    {
        deletes.push_back(std::string(text, len));
        return refuseDelete;
    }
    bool onDraw(CCTextFieldTTF *) override { return refuseDraw; }

    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    bool refuseNewline = false;
    bool refuseDelete = false;
    bool refuseDraw = false;
    std::vector<std::string> inserts;
    std::vector<std::string> deletes;
};

class TextFieldTTFTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {160, 64}; }

    void TearDown() override
    {
        // The dispatcher is shared between tests. The field is detached while it still exists, so
        // the dispatcher is not left pointing to it.
        if (field && CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == field.get()) {
            field->detachWithIME();
        }
        field = testsupport::Ref<CCTextFieldTTF>();
        HeadlessDirectorTest::TearDown();
    }

    // The returned pointer stays valid as long as `field` holds the object. A second call in the
    // same test would replace it.
    CCTextFieldTTF *makeField(const char *placeholder = "Name")
    {
        field = hold(CCTextFieldTTF::textFieldWithPlaceHolder(placeholder, "Helvetica", 20));
        return field.get();
    }
    // Goes through the dispatcher, not the field, so the text reaches whichever field is attached.
    // The length is in bytes, not characters.
    static void type(const char *text)
    {
        CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, static_cast<int>(std::strlen(text)));
    }
    static bool attached(CCTextFieldTTF *f)
    {
        return CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == f;
    }
    // What the label shows, as opposed to the typed text.
    static std::string shown(CCTextFieldTTF *f) { return f->CCLabelTTF::getString(); }

    testsupport::Ref<CCTextFieldTTF> field;
};

TEST_F(TextFieldTTFTest, ALineBreakEndsTheInsertAndDetachesUnlessVetoed)
{
    CCTextFieldTTF *f = makeField();
    ASSERT_TRUE(f->attachWithIME());
    // Only the part before the break is inserted; "cd" after it is dropped.
    type("ab\ncd");
    EXPECT_STREQ(f->getString(), "ab");
    EXPECT_EQ(f->getCharCount(), 2);
    EXPECT_FALSE(attached(f)) << "the return key closes the keyboard";

    ASSERT_TRUE(f->attachWithIME());
    type("\n");
    EXPECT_STREQ(f->getString(), "ab") << "nothing inserted";
    EXPECT_FALSE(attached(f));

    RecordingFieldDelegate delegate;
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());
    delegate.refuseNewline = true;
    // The delegate is asked twice, first for "c" and then for "\n". Refusing the second keeps the
    // field attached.
    type("c\n");
    EXPECT_STREQ(f->getString(), "abc");
    EXPECT_TRUE(attached(f)) << "the delegate kept the keyboard";

    // A refused insert drops its line break too.
    delegate.refuseNewline = false;
    delegate.refuseInsert = true;
    type("xy\nz");
    EXPECT_STREQ(f->getString(), "abc");
    EXPECT_TRUE(attached(f));
    // There is no second "\n": once "xy" was refused, the delegate was not asked about the break
    // behind it.
    EXPECT_EQ(delegate.inserts, (std::vector<std::string>{"c", "\n", "xy"}));
    // The field outlives this local delegate, so the pointer is cleared before the delegate goes
    // out of scope.
    f->setDelegate(nullptr);
}

TEST_F(TextFieldTTFTest, AttachAndDetachFollowTheDelegatesVetoes)
{
    RecordingFieldDelegate delegate;
    CCTextFieldTTF *f = makeField();
    f->setDelegate(&delegate);
    delegate.refuseAttach = true;
    EXPECT_FALSE(f->attachWithIME());
    EXPECT_FALSE(attached(f));
    delegate.refuseAttach = false;
    ASSERT_TRUE(f->attachWithIME());

    delegate.refuseDetach = true;
    EXPECT_FALSE(f->detachWithIME());
    CCTextFieldTTF *other = CCTextFieldTTF::textFieldWithPlaceHolder("Other", "Helvetica", 20);
    // Attaching a field first asks the current one to detach, so the first field's veto makes this
    // call fail.
    EXPECT_FALSE(other->attachWithIME()) << "the attached field refuses to let go";
    delegate.refuseDetach = false;
    EXPECT_TRUE(other->attachWithIME()) << "and then lets go";
    EXPECT_TRUE(attached(other));
    type("q");
    EXPECT_STREQ(other->getString(), "q");
    EXPECT_STREQ(f->getString(), "");
    // TearDown looks only at `field`, so this second field has to be detached here.
    EXPECT_TRUE(other->detachWithIME());
    f->setDelegate(nullptr);
}

TEST_F(TextFieldTTFTest, CountsAndDeletesWholeUtf8Characters)
{
    RecordingFieldDelegate delegate;
    CCTextFieldTTF *f = makeField("Name");
    f->setDelegate(&delegate);
    ASSERT_TRUE(f->attachWithIME());
    type("a");
    type(kZhong);
    EXPECT_EQ(f->getCharCount(), 2) << "中 is one character";
    EXPECT_EQ(shown(f), std::string("a") + kZhong);

    f->setSecureTextEntry(true);
    // Secure entry counts bytes, unlike getCharCount: 1 for "a" and 3 for the other character make
    // 4 bullets for 2 characters.
    EXPECT_EQ(shown(f), std::string(kBullet) + kBullet + kBullet + kBullet) << "one bullet per byte";
    EXPECT_EQ(std::string(f->getString()), std::string("a") + kZhong) << "the text itself stays";
    f->setSecureTextEntry(false);

    delegate.refuseDelete = true;
    f->deleteBackward();
    EXPECT_EQ(f->getCharCount(), 2);
    delegate.refuseDelete = false;
    // One call removes all three bytes of the last character.
    f->deleteBackward();
    EXPECT_STREQ(f->getString(), "a");
    EXPECT_EQ(f->getCharCount(), 1);
    f->deleteBackward();
    EXPECT_STREQ(f->getString(), "");
    EXPECT_EQ(f->getCharCount(), 0);
    EXPECT_EQ(shown(f), "Name") << "the placeholder is back";
    f->deleteBackward();
    // Four calls lead to three questions: the refused one, the same character again, then "a". The
    // fourth call finds no text and does not ask.
    EXPECT_EQ(delegate.deletes, (std::vector<std::string>{kZhong, kZhong, "a"})) << "nothing asked when empty";
    f->setDelegate(nullptr);
}

TEST_F(TextFieldTTFTest, DeletingStrayContinuationBytesStopsAtTheStart)
{
    // Deleting steps back over continuation bytes until it meets another kind of byte or the
    // start. In "a\x80\x80" it reaches the "a" and removes all three; with "b" at the end only
    // that goes. The literal is split there because the hex escape would otherwise take in the
    // "b".
    struct Case
    {
        const char *text;
        const char *afterOne;
    } cases[] = {
        {"\x80\xBF", ""},
        {"\xB8\xAD" "b", "\xB8\xAD"},
        {"a\x80\x80", ""},
    };
    CCTextFieldTTF *f = makeField();
    for (const Case &c : cases) {
        f->setString(c.text);
        f->deleteBackward();
        EXPECT_STREQ(f->getString(), c.afterOne) << c.text;
        // Continuation bytes do not count as characters, so the two left over in the second case
        // still give 0.
        EXPECT_EQ(f->getCharCount(), 0) << c.text;
    }
    f->deleteBackward();
    f->deleteBackward();
    EXPECT_STREQ(f->getString(), "");
}

TEST_F(TextFieldTTFTest, NullAndEmptyTextsAndPlaceholdersAreHarmless)
{
    testsupport::Ref<CCTextFieldTTF> bare = hold(CCTextFieldTTF::textFieldWithPlaceHolder(nullptr, nullptr, 12));
    ASSERT_TRUE(bare);
    EXPECT_STREQ(bare->getPlaceHolder(), "");
    testsupport::Ref<CCTextFieldTTF> boxed =
        hold(CCTextFieldTTF::textFieldWithPlaceHolder(nullptr, CCSize(100, 30), kCCTextAlignmentLeft, nullptr, 12));
    ASSERT_TRUE(boxed);

    bare->setString(nullptr);
    bare->setPlaceHolder(nullptr);
    // Null text with a positive length, and real text with a length of 0 or -1, are all ignored.
    bare->insertText(nullptr, 4);
    bare->insertText("abc", 0);
    bare->insertText("abc", -1);
    EXPECT_STREQ(bare->getString(), "");
    EXPECT_STREQ(bare->getContentText(), "");
    EXPECT_EQ(shown(bare.get()), "");

    // Initialising with a placeholder only shows it: nothing counts as typed.
    CCTextFieldTTF *direct = new CCTextFieldTTF();
    ASSERT_TRUE(direct->initWithPlaceHolder("Name", CCSize(0, 0), kCCTextAlignmentLeft, "Helvetica", 12));
    EXPECT_STREQ(direct->getString(), "");
    EXPECT_EQ(direct->getCharCount(), 0);
    EXPECT_EQ(shown(direct), "Name");
    // Made with new and never put in a pool, so the test gives up the reference itself.
    direct->release();

    CCScene *scene = CCScene::create();
    scene->addChild(bare.get());
    scene->addChild(boxed.get());
    runScene(scene);
    // Draws one frame, so the fields with null placeholder and font also go through rendering.
    frame();
}

// The brightest red and green of the frame.
std::pair<int, int> maxRedAndGreen(const host::RgbaImage &image)
{
    int red = 0, green = 0;
    // Each pixel takes four bytes, with red first and green second. The bound i + 3 skips an
    // incomplete last pixel, and an image without pixels gives 0 for both.
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        red = std::max(red, static_cast<int>(image.pixels[i]));
        green = std::max(green, static_cast<int>(image.pixels[i + 1]));
    }
    return {red, green};
}

TEST_F(TextFieldTTFTest, ThePlaceholderDrawsInItsOwnColour)
{
    CCTextFieldTTF *f = makeField("MMM");
    // The two colours share no channel, so the brightest red and green tell which of them was
    // drawn.
    f->setColor(ccc3(0, 255, 0));
    f->setColorSpaceHolder(ccc3(255, 0, 0));
    f->setPosition(CCPoint(80, 32));
    CCScene *scene = CCScene::create();
    scene->addChild(f);
    runScene(scene);

    auto [red, green] = maxRedAndGreen(capture());
    EXPECT_GT(red, 200) << "the placeholder in red";
    EXPECT_LT(green, 30);
    EXPECT_EQ(f->getColor().g, 255) << "the field keeps its own colour";
    EXPECT_EQ(f->getColor().r, 0);

    // Typing the same letters as the placeholder leaves the colour as the only difference on
    // screen.
    f->setString("MMM");
    frame();
    std::tie(red, green) = maxRedAndGreen(capture());
    EXPECT_GT(green, 200) << "typed text in the field's colour";
    EXPECT_LT(red, 30);

    RecordingFieldDelegate delegate;
    delegate.refuseDraw = true;
    f->setDelegate(&delegate);
    frame();
    std::tie(red, green) = maxRedAndGreen(capture());
    // The text is still set, so the missing green shows that drawing was skipped.
    EXPECT_LT(green, 30) << "the delegate kept it from drawing";
    f->setDelegate(nullptr);
}

} // namespace
