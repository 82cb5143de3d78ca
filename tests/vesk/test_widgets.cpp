// The SDK's widgets: factories, bar items, the rounded button, the bundle lookups, the rounded image and
// the array description.
#include "VeskScreenTest.h"

#include "Common/TZMGArrayDescription.h"
#include "CustomUI/TZBarButtonItem.h"
#include "CustomUI/TZButton.h"
#include "CustomUI/TZMGCustomLabel.h"
#include "CustomUI/TZMGViewFactories.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"

#include <filesystem>
#include <fstream>

using host::ui::Button;
using host::ui::Image;

namespace {

// Builds the SDK's controls, images and lookups directly, with no screen around them, and reads
// back what they hold. Actions are observed through a shared int: the test hands it over as the
// target, taps the control, and looks at the number. Pictures come from files in the test's
// resource bundle, and two of the tests overwrite or delete those files to see what a later call
// returns. The two kinds of lookup behave differently: images are read again at each call, while
// the preferred language folder is remembered until forgetLookups() is called.
class WidgetTest : public VeskScreenTest
{
protected:
    // The colour of an image's top-left pixel.
    static std::array<int, 4> firstPixel(const std::shared_ptr<Image> &image)
    {
        const host::RgbaImage pixels = image->pixels();
        return {pixels.pixels[0], pixels.pixels[1], pixels.pixels[2], pixels.pixels[3]};
    }
    // Counts the calls an action makes on an int target.
    static void count(const vesk::Object &target, const vesk::Object &)
    {
        // The target arrives without its type, so the cast is unchecked: whoever passes this
        // action must pass a shared int as its target.
        ++*std::static_pointer_cast<int>(target);
    }
};

TEST_F(WidgetTest, ButtonFactoryTakesOnlyNamedImagesAndAttachesOnlyWholeTargetActions)
{
    auto target = std::make_shared<int>(0);
    // The two image names are the normal and the pressed picture, in that order. The pressed one
    // also serves the selected state, as the comparison of the two states below shows.
    auto button = TZMGButtonFactory::buttonWithTitle(std::string("确定"), std::string(""),
                                                     std::string("login_entry_bac.png"), target, count);
    EXPECT_EQ(button->title(), "确定");
    EXPECT_FALSE(button->backgroundImage(Button::State::Normal));
    ASSERT_TRUE(button->backgroundImage(Button::State::Highlighted));
    EXPECT_EQ(button->backgroundImage(Button::State::Selected), button->backgroundImage(Button::State::Highlighted));
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(*target, 1);

    // A target without an action counts as no action at all: nothing is attached, rather than an
    // entry that would have nothing to call.
    auto noAction = TZMGButtonFactory::buttonWithTitle(vesk::Text(), std::string("login_entry_bac.png"), vesk::Text(),
                                                       target, nullptr);
    EXPECT_EQ(noAction->actionCount(), 0u);
    EXPECT_TRUE(noAction->backgroundImage(Button::State::Normal));
    EXPECT_FALSE(noAction->backgroundImage(Button::State::Highlighted));
    EXPECT_EQ(noAction->title(), "");

    // A name that is not in the bundle: no image, and the button still works.
    auto missing = TZMGButtonFactory::buttonWithImageName(std::string("register_error_404.png"), vesk::Text());
    EXPECT_FALSE(missing->backgroundImage(Button::State::Normal));
}

TEST_F(WidgetTest, ButtonWithColoursAndLabels)
{
    // The arguments after the title are three colours and the corner radius. The title takes the
    // first colour; the border is 1 wide without being asked for.
    auto button = TZMGButtonFactory::buttonWithTitle(std::string("注册"), vesk::brandPurple(), host::ui::Color::white(),
                                                     vesk::lightGrey(), 4);
    // Only the red part is compared, so this tells the purple from the other colours passed but
    // does not pin the whole colour.
    EXPECT_EQ(button->titleColor(Button::State::Normal).r, vesk::brandPurple().r);
    EXPECT_EQ(button->borderWidth(), 1);
    EXPECT_EQ(button->cornerRadius(), 4);
    EXPECT_TRUE(button->showsTouchWhenHighlighted());
    auto untitled = TZMGButtonFactory::buttonWithTitle(vesk::Text(), vesk::brandPurple(), host::ui::Color::white(),
                                                       vesk::lightGrey(), 0);
    EXPECT_EQ(untitled->title(), "");

    auto label = TZMGLabelFactory::labelWithFontSize(13, host::ui::Rect{1, 2, 3, 4});
    EXPECT_EQ(label->fontFamily(), "Arial");
    EXPECT_EQ(label->fontSize(), 13);
    EXPECT_EQ(label->frame().x, 1);
    EXPECT_TRUE(label->backgroundColor().isClear());
    // The bold label goes another way than the plain one: it is marked bold and does not carry the
    // Arial family that the plain label has.
    auto bold = TZMGLabelFactory::boldLabelWithFontSize(15, host::ui::Rect());
    EXPECT_TRUE(bold->isBold());
    EXPECT_EQ(bold->fontFamily(), "");
}

TEST_F(WidgetTest, SegmentedFactorySetsTheFontForLaterControlsAndSendsValueChanges)
{
    auto target = std::make_shared<int>(0);
    // The new control starts on its first segment. tapSegment(1) moves the selection and runs the
    // action once, which takes the target from 0 to 1.
    auto control = TZMGSegmentedControlFactory::segmentedControlWithTitleArray({"账号", "手机"}, 15, target, count,
                                                                               host::ui::Rect{0, 0, 200, 30});
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(control->controlStyle(), 2);
    EXPECT_FALSE(control->isMomentary());
    EXPECT_EQ(control->tintColor().g, vesk::pressedPurple().g);
    EXPECT_TRUE(control->tapSegment(1));
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(*target, 1);
    // This control is made without the factory and is never given a font, so the 15 can only come
    // from looks that the factory set for all controls made after it. Any code that makes a
    // segmented control later is affected in the same way.
    auto later = host::ui::SegmentedControl::create({"a"});
    EXPECT_EQ(later->looks().titleAttributes.at(host::ui::kControlStateSelected).fontSize.value_or(0), 15);
}

TEST_F(WidgetTest, BarItemsKeepTheirPartsAndACustomActionReplacesTheOldOnes)
{
    auto target = std::make_shared<int>(0);
    auto item = TZBarButtonItem::barItemWithTiltle("完成", target, count);
    auto button = item->customButton();
    // The button is the item's custom view itself, not a copy, so changes made through the button
    // show in the bar.
    EXPECT_EQ(item->customView(), button);
    EXPECT_EQ(button->frame().x, 16);
    EXPECT_EQ(button->frame().width, 40);
    EXPECT_EQ(button->titleFontSize(), 16);
    EXPECT_TRUE(button->isTitleBold());
    EXPECT_EQ(button->titleColor(Button::State::Highlighted).b, vesk::pressedPurple().b);
    EXPECT_EQ(item->customTitle().value_or(""), "完成");
    EXPECT_EQ(item->customTarget(), target);

    int other = 0;
    // This action is added behind the item's back, to see that setCustomAction clears whatever the
    // button holds and not just the item's own earlier action.
    button->addAction([&other] { ++other; });
    // The new action still gets the target given at creation. One tap therefore takes the int from
    // 0 to 10; had the old count action stayed, it would be 11.
    item->setCustomAction([](const vesk::Object &t, const vesk::Object &) { *std::static_pointer_cast<int>(t) += 10; });
    EXPECT_EQ(button->actionCount(), 1u);
    EXPECT_TRUE(button->tap());
    EXPECT_EQ(*target, 10) << "only the new action runs";
    EXPECT_EQ(other, 0);

    auto image = vesk::imageNamedFromTZMGBundle("login_delete.png");
    auto pressed = vesk::imageNamedFromTZMGBundle("login_close_img.png");
    auto imageItem = TZBarButtonItem::barItemWithImage(image, pressed, target, count);
    EXPECT_EQ(imageItem->customButton()->frame().width, 20);
    EXPECT_EQ(imageItem->customButton()->image(Button::State::Normal), image);
    EXPECT_EQ(imageItem->customButton()->image(Button::State::Highlighted), pressed);
    // The two pictures change places, so each check below fails if a setter stores the picture
    // without passing it on or writes the wrong one.
    imageItem->setCustomImage(pressed);
    imageItem->setCustomSelectedImage(image);
    EXPECT_EQ(imageItem->customButton()->image(Button::State::Normal), pressed);
    EXPECT_EQ(imageItem->customSelectedImage(), image);
}

TEST_F(WidgetTest, RoundedButtonStyleAndColourImage)
{
    auto button = TZButton::initWithFrame(host::ui::Rect{0, 0, 100, 40});
    EXPECT_EQ(button->borderWidth(), 0) << "no style until asked";
    // The style is a separate step after creation: a button that never gets this call keeps a
    // border of 0.
    button->TzbuttonStyle();
    EXPECT_EQ(button->borderWidth(), 1);
    EXPECT_EQ(button->cornerRadius(), 2);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(button->titleColor(Button::State::Normal).r, 1.0f);
    // The image is as large as the button's own frame, here 100 by 40. It has to be asked for
    // after the frame is set, since an empty frame yields no image, as the last check shows.
    auto image = button->buttonImageFromColor(vesk::brandPurple());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(image->height(), 40);
    EXPECT_EQ(firstPixel(image), (std::array<int, 4>{135, 72, 155, 255}));
    EXPECT_FALSE(TZButton::initWithFrame(host::ui::Rect())->buttonImageFromColor(vesk::brandPurple()));
}

TEST_F(WidgetTest, BundleImagesAreReadFromDiskOnEveryCall)
{
    // Held until the end of the scale check below, so that one picture is seen both before and
    // after the screen's scale changes.
    auto back = vesk::imageNamedFromTZMGBundle("back_.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 24);
    EXPECT_EQ(firstPixel(back), (std::array<int, 4>{255, 204, 0, 255}));
    EXPECT_FALSE(vesk::imageNamedFromTZMGBundle("register_error_404.png"));
    EXPECT_FALSE(vesk::imageNamedFromTZMGBundle(""));
    // A name that climbs out of the bundle finds nothing, although the same picture name loads
    // through the other bundle's lookup on the next line.
    EXPECT_FALSE(vesk::imageNamedFromTZMGBundle("../TZMGUSERResources.bundle/goods_backround_img.png"));
    EXPECT_TRUE(vesk::userChangeImageNamedFromTZMGBundle("goods_backround_img.png"));
    EXPECT_FALSE(vesk::userChangeImageNamedFromTZMGBundle("back_.png"));
    // Both bundles' pictures are drawn for scale 2 and keep their points on a screen of scale 1.
    host::ui::Screen::setMainScale(1);
    // The point width is the pixel width over the picture's own scale of 2, so 24 pixels give 12
    // points, whatever the screen's scale has become since loading.
    EXPECT_EQ(back->pointWidth(), 12);
    EXPECT_EQ(vesk::userChangeImageNamedFromTZMGBundle("goods_backround_img.png")->pointWidth(), 10);

    // Another picture put in place of the file: the next call reads it.
    std::filesystem::copy_file(bundlePath() + "/login_delete.png", bundlePath() + "/back_.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The two files differ in width, 24 pixels against 20, so the width alone tells whether the
    // new file was read or an old picture came back.
    auto replaced = vesk::imageNamedFromTZMGBundle("back_.png");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->width(), 20);
    EXPECT_EQ(firstPixel(replaced), firstPixel(vesk::imageNamedFromTZMGBundle("login_delete.png")));

    // A truncated file: null, no crash.
    std::ofstream(bundlePath() + "/login_close_img.png", std::ios::binary | std::ios::trunc) << "\x89PNG\r\n";
    // What is left of the file is the first six of the eight bytes that begin every PNG, so it
    // looks like the right kind of file but has no picture to decode.
    EXPECT_FALSE(vesk::imageNamedFromTZMGBundle("login_close_img.png"));
}

TEST_F(WidgetTest, LanguageFolderChoice)
{
    const vesk::Text bundle = vesk::TZMGResourcesBundle::myResourcesBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(*bundle, bundlePath());
    EXPECT_EQ(vesk::TZMGResourcesBundle::languageBundle(bundle, "zh-Hans").value_or(""), bundlePath() + "/zh-Hans.lproj");
    // A language without a folder falls back to the bundle itself, so callers still get a place to
    // read from. Only a missing bundle gives no answer.
    EXPECT_EQ(vesk::TZMGResourcesBundle::languageBundle(bundle, "fr"), bundle);
    EXPECT_FALSE(vesk::TZMGResourcesBundle::languageBundle(vesk::Text(), "zh-Hans"));

    host::DeviceProfile profile = host::DeviceProfile::current();
    profile.languages = {"zh-Hans", "en"};
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    EXPECT_EQ(vesk::TZMGResourcesBundle::myPreferredLanguageResourcesBundle().value_or(""),
              bundlePath() + "/zh-Hans.lproj");
    // Looked up once: a later change of language is not seen.
    profile.languages = {"fr"};
    // The answer from the first lookup must survive this change. Code that switches language while
    // running has to call forgetLookups() before the new folder is used.
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    EXPECT_EQ(vesk::TZMGResourcesBundle::myPreferredLanguageResourcesBundle().value_or(""),
              bundlePath() + "/zh-Hans.lproj");
    vesk::TZMGResourcesBundle::forgetLookups();
    EXPECT_EQ(vesk::TZMGResourcesBundle::myPreferredLanguageResourcesBundle(), bundle);

    // No resource bundle in the application: nil.
    std::filesystem::remove_all(bundlePath());
    // The lookups above have filled the remembered answer again, so it must be dropped after the
    // folder is deleted or the old path would still be returned.
    vesk::TZMGResourcesBundle::forgetLookups();
    EXPECT_FALSE(vesk::TZMGResourcesBundle::myResourcesBundle());
    EXPECT_FALSE(vesk::TZMGResourcesBundle::myPreferredLanguageResourcesBundle());
}

TEST_F(WidgetTest, RoundedImageHasTransparentCornersAndKeepsItsMiddle)
{
    auto source = vesk::imageNamedFromTZMGBundle("login_entry_bac.png");
    // Sizes are cut down to whole pixels, not rounded: 200.9 becomes 200 and 120.2 becomes 120.
    auto rounded = vesk::createRoundedRectImage(source, 200.9f, 120.2f);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->width(), 200);
    EXPECT_EQ(rounded->height(), 120);
    const host::RgbaImage pixels = rounded->pixels();
    // Reads the alpha byte of a pixel, four bytes to a pixel and 200 pixels to a row. For (10, 10)
    // that is (10 * 200 + 10) * 4 + 3 = 8043.
    const auto at = [&](int x, int y) { return pixels.pixels[(static_cast<size_t>(y) * 200 + x) * 4 + 3]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(199, 119), 0);
    // A corner of radius 50 has its centre at (50, 50), about 56 away from this pixel, so the
    // pixel is cut. With a radius of 25 it would lie about 21 from the centre and be kept, so this
    // point tells the two apart.
    EXPECT_EQ(at(10, 10), 0) << "inside the 50-point corner ellipse's cut";
    EXPECT_EQ(at(100, 60), 255);
    EXPECT_EQ(at(100, 0), 255) << "the straight edge is kept";
    const host::RgbaImage src = source->pixels();
    EXPECT_EQ(pixels.pixels[(60 * 200 + 100) * 4], src.pixels[0]);
    EXPECT_FALSE(vesk::createRoundedRectImage(nullptr, 10, 10));
    // A width of 0.5 is cut down to 0, and an image without pixels is refused instead of being
    // returned empty.
    EXPECT_FALSE(vesk::createRoundedRectImage(source, 0.5f, 10));
}

TEST_F(WidgetTest, ArrayDescription)
{
    EXPECT_EQ(vesk::descriptionWithLocale({}), "(\n)");
    // Each entry stands on its own line after a tab and is followed by a comma, the last one
    // included.
    EXPECT_EQ(vesk::descriptionWithLocale({"8", "16"}), "(\n\t8,\n\t16,\n)");
}

TEST_F(WidgetTest, CustomLabelDrawsItsRunsInTheirColoursOverItsText)
{
    auto label = TZMGCustomLabel::initWithFrame(host::ui::Rect{0, 0, 200, 40});
    const auto colourCounts = [&] {
        // Drawn anew at each call, so the same lambda can measure the label before and after its
        // string is set.
        const host::RgbaImage image = host::ui::Compositor::renderTree(*label, 200, 40, 1);
        int red = 0;
        int blue = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            const uint8_t *p = &image.pixels[i];
            // A pixel counts only when it is nearly opaque and nearly pure in its colour, so the
            // soft edges of letters are left out. Each comparison adds 0 or 1.
            red += p[3] > 200 && p[0] > 200 && p[2] < 60;
            blue += p[3] > 200 && p[2] > 200 && p[0] < 60;
        }
        return std::make_pair(red, blue);
    };
    EXPECT_EQ(colourCounts(), std::make_pair(0, 0)) << "no string: nothing but the label's own text";

    host::text::TextRun red;
    red.text = "红色";
    red.style.size = 18;
    red.style.r = 1;
    host::text::TextRun blue;
    blue.text = "蓝色";
    blue.style.size = 18;
    blue.style.b = 1;
    label->setAttString(TZMGCustomLabel::AttributedString{red, blue});
    const auto counts = colourCounts();
    // A low bound, enough to show that both runs were drawn in their own colours without depending
    // on the exact shapes of the font.
    EXPECT_GT(counts.first, 20);
    EXPECT_GT(counts.second, 20);
}

} // namespace
