// What the native screens look like: each kind of view drawn alone and compared with its golden PNG
// under tests/fixtures/ui/. Text is rasterised by Pango on this machine's fonts, so each channel may
// differ by up to kTolerance; solid colours are probed exactly elsewhere.
#include "support/ImageCompare.h"

#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "text/TextDrawing.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Compositor.h"
#include "ui/ImageView.h"
#include "ui/ProgressIndicator.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <array>

using namespace host::ui;

namespace {

const int kTolerance = 24;

class ViewGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Spinners turn with the clock: a manual one at a whole second shows them unturned.
        host::Clock::setCurrent(&clock);
        host::DeviceProfile::reset();
        clearWindow();
        // The phone: 320 x 480 points at scale 2.
        Window::main().setFrame(Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        clearWindow();
        Window::main().setRootViewController(nullptr);
        host::DeviceProfile::reset();
        host::Clock::setCurrent(nullptr);
    }
    host::ManualClock clock;
    static void clearWindow()
    {
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
    // A white card the size of `size` points holding `content` at its origin, drawn at scale 2.
    static host::RgbaImage onCard(const std::shared_ptr<View> &content, float width, float height)
    {
        auto card = View::create(Rect{0, 0, width, height});
        card->setBackgroundColor(Color::white());
        card->addSubview(content);
        return Compositor::renderTree(*card, static_cast<int>(width * 2), static_cast<int>(height * 2), 2);
    }
    static host::RgbaImage windowImage()
    {
        Window &window = Window::main();
        return Compositor::renderTree(window, static_cast<int>(window.frame().width * 2),
                                      static_cast<int>(window.frame().height * 2), 2);
    }
};

TEST_F(ViewGoldenTest, Label)
{
    auto label = Label::create("网络连接 Network", Rect{10, 10, 180, 30});
    label->setTextColor(Color{0.1f, 0.2f, 0.6f, 1});
    label->setAlignment(Label::Alignment::Center);
    label->setBorder(1, Color{0.5f, 0.5f, 0.5f, 1});
    label->setCornerRadius(6);
    EXPECT_TRUE(testsupport::matchesGolden(onCard(label, 200, 50), "ui/label.png", kTolerance));
}

TEST_F(ViewGoldenTest, ButtonsEnabledHighlightedAndDisabled)
{
    auto row = View::create(Rect{0, 0, 300, 50});
    auto enabled = Button::create("确定", Rect{5, 5, 90, 40});
    enabled->setBorder(1, Color{0, 0.478f, 1, 1});
    enabled->setCornerRadius(5);
    auto highlighted = Button::create("确定", Rect{105, 5, 90, 40});
    highlighted->setHighlighted(true);
    auto disabled = Button::create("确定", Rect{205, 5, 90, 40});
    disabled->setEnabled(false);
    row->addSubview(enabled);
    row->addSubview(highlighted);
    row->addSubview(disabled);
    EXPECT_TRUE(testsupport::matchesGolden(onCard(row, 300, 50), "ui/button.png", kTolerance));
}

TEST_F(ViewGoldenTest, ImageView)
{
    auto image = ImageView::create(Rect{10, 10, 40, 40});
    ASSERT_TRUE(image->setImagePath(testsupport::fixturePath("ui/swatch.png")));
    image->setCornerRadius(8);
    image->setClipsToBounds(true);
    EXPECT_TRUE(testsupport::matchesGolden(onCard(image, 60, 60), "ui/image_view.png", kTolerance));
}

TEST_F(ViewGoldenTest, FieldsWithPlaceholderAndSecureText)
{
    auto column = View::create(Rect{0, 0, 220, 90});
    auto plain = TextField::create(Rect{10, 5, 200, 36});
    plain->setPlaceholder("请输入帐号");
    plain->setBorder(1, Color{0.8f, 0.8f, 0.8f, 1});
    auto secure = TextField::create(Rect{10, 48, 200, 36});
    secure->setSecureTextEntry(true);
    secure->setText("secret");
    secure->setBorder(1, Color{0.8f, 0.8f, 0.8f, 1});
    column->addSubview(plain);
    column->addSubview(secure);
    EXPECT_TRUE(testsupport::matchesGolden(onCard(column, 220, 90), "ui/text_fields.png", kTolerance));
}

TEST_F(ViewGoldenTest, AFieldBeingEditedShowsACaretAfterItsTextAndKeepsItsEndInView)
{
    const auto pixel = [](const host::RgbaImage &image, float xPoints, float yPoints) {
        const int x = static_cast<int>(xPoints * 2), y = static_cast<int>(yPoints * 2);
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> tint{0, 122, 255}, white{255, 255, 255};
    auto empty = TextField::create(Rect{10, 10, 120, 30});
    auto wide = TextField::create(Rect{10, 60, 120, 30});
    wide->setText("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const auto &field : {empty, wide}) {
        field->setBackgroundColor(Color::white());
        Window::main().addSubview(field);
    }
    // The text box starts 4 points in: an empty field's caret stands there, 2 points wide.
    EXPECT_EQ(pixel(windowImage(), 15, 25), white);
    ASSERT_TRUE(empty->becomeFirstResponder());
    EXPECT_EQ(pixel(windowImage(), 15, 25), tint);
    // A text wider than the field slides left: its caret stands at the right end of the box, not cut off
    // behind an ellipsis.
    ASSERT_TRUE(wide->becomeFirstResponder());
    const host::RgbaImage editing = windowImage();
    EXPECT_EQ(pixel(editing, 15, 25), white) << "the caret leaves the field that lost the keys";
    EXPECT_EQ(pixel(editing, 125, 75), tint);
}

TEST_F(ViewGoldenTest, AlertWithoutTitle)
{
    auto alert = AlertView::create(std::nullopt, std::string("网络连接错误"), std::string("退出"), {"重试"});
    ASSERT_TRUE(alert->show());
    EXPECT_TRUE(testsupport::matchesGolden(windowImage(), "ui/alert.png", kTolerance));
}

TEST_F(ViewGoldenTest, ActionSheetWithThreeButtonsAndCancel)
{
    auto sheet = ActionSheet::create(std::string("分享到："), {"微信", "微博", "QQ"}, std::string("取消"));
    ASSERT_TRUE(sheet->show());
    EXPECT_TRUE(testsupport::matchesGolden(windowImage(), "ui/action_sheet.png", kTolerance));
}

TEST_F(ViewGoldenTest, ProgressIndicatorBothModes)
{
    auto spinner = ProgressIndicator::create("加载中...");
    ASSERT_TRUE(spinner->show(false));
    EXPECT_TRUE(testsupport::matchesGolden(windowImage(), "ui/progress_spinner.png", kTolerance));
    spinner->hide(false);
    auto textOnly = ProgressIndicator::create("已保存", ProgressIndicator::Mode::TextOnly);
    ASSERT_TRUE(textOnly->show(false));
    EXPECT_TRUE(testsupport::matchesGolden(windowImage(), "ui/progress_text.png", kTolerance));
    textOnly->hide(false);
}

TEST_F(ViewGoldenTest, FormSheetOverAFullScreenScreen)
{
    // The tablet, where a form sheet is a centred sheet; drawn at half its points to keep the golden small.
    host::DeviceProfile pad = host::DeviceProfile::pad();
    ASSERT_TRUE(host::DeviceProfile::set(pad));
    Window::main().setFrame(Rect{0, 0, 768, 1024});
    auto root = ViewController::create();
    root->view()->setBackgroundColor(Color{0.2f, 0.5f, 0.3f, 1});
    root->view()->addSubview(Label::create("全屏", Rect{20, 40, 200, 40}));
    Window::main().setRootViewController(root);
    auto sheet = ViewController::create();
    sheet->setModalPresentationStyle(ViewController::PresentationStyle::FormSheet);
    sheet->view()->addSubview(Label::create("表单", Rect{20, 20, 200, 40}));
    ASSERT_TRUE(root->presentViewController(sheet, false));
    EXPECT_TRUE(testsupport::matchesGolden(Compositor::renderTree(Window::main(), 384, 512, 0.5f),
                                           "ui/form_sheet.png", kTolerance));
    root->dismissViewController(false);
}

TEST(TextDrawingTest, ChineseTextHasGlyphsAndInvalidUtf8IsReplaced)
{
    host::text::TextStyle style;
    for (const char *text : {"网络连接错误", "退出", "重试", "分享到：", "取消", "加载中..."})
        EXPECT_EQ(host::text::unknownGlyphCount(text, style), 0) << text;

    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xE7\xBD\x91", "\xE7\xBD\x91"},              // 网
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // a byte that starts nothing
        {"\xE7\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // truncated sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"}, // NUL would cut the text
    };
    for (const Case &c : cases)
        EXPECT_EQ(host::text::sanitizeUtf8(c.in), c.out);

    // Drawn, not handed raw to Pango: the label shows something and nothing breaks.
    auto label = Label::create("bad \xFF\xFE text", Rect{0, 0, 100, 20});
    const host::RgbaImage image = Compositor::renderTree(*label, 200, 40, 2);
    bool inked = false;
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        inked = inked || image.pixels[i] != 0;
    EXPECT_TRUE(inked);
}

} // namespace
