// Emoji in the native screens' text: drawn from the colour emoji font in its own colours, in a label and in a
// field, at rest and while it has the keys.
#include "dispatch/Clock.h"
#include "ui/Compositor.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace host::ui;

namespace {

// The pixels of the text's box (10, 10, 100 x 40 points, at scale 2) that `counts` accepts.
int count(const host::RgbaImage &image, const std::function<bool(const uint8_t *)> &counts)
{
    int found = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 220; ++x)
            found += counts(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4]);
    return found;
}

bool yellow(const uint8_t *p)
{
    return p[0] > 200 && p[1] > 150 && p[2] < 90;
}
bool red(const uint8_t *p)
{
    return p[0] > 180 && p[1] < 80 && p[2] < 90;
}
// Neither white nor the text colours the cases draw in (black and blue): the emoji's own.
bool ownColour(const uint8_t *p)
{
    const bool white = p[0] > 240 && p[1] > 240 && p[2] > 240;
    const bool blueish = p[2] > p[0] + 60 && p[2] > p[1] + 60;
    const bool black = p[0] < 16 && p[1] < 16 && p[2] < 16;
    return !white && !blueish && !black;
}

} // namespace

TEST(EmojiColoursTest, ALabelAndAFieldDrawEmojiInTheFontsOwnColours)
{
    struct Case
    {
        const char *what;
        std::string text;
        bool (*colour)(const uint8_t *);
    };
    const Case cases[] = {
        {"a smiling face", "\xF0\x9F\x98\x80", yellow},
        {"a red heart", "\xE2\x9D\xA4\xEF\xB8\x8F", red},
        {"a flag", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", red},
        {"a family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", ownColour},
    };
    // The caret stands still on a clock that does not move.
    host::ManualClock clock;
    host::Clock::setCurrent(&clock);
    // Each drawn twice on white, in black and in blue text: what the emoji font draws is the same both times.
    const auto drawn = [](const std::string &kind, const std::string &text, const Color &colour) {
        Window::main().setFrame(Rect{0, 0, 320, 480});
        auto card = View::create(Rect{0, 0, 120, 60});
        card->setBackgroundColor(Color::white());
        Window::main().addSubview(card);
        if (kind == "label") {
            auto label = Label::create(text, Rect{10, 10, 100, 40});
            label->setFont("", 28);
            label->setTextColor(colour);
            card->addSubview(label);
        } else {
            auto field = TextField::create(Rect{10, 10, 100, 40});
            field->setFont("", 28);
            field->setTextColor(colour);
            field->setText(text);
            card->addSubview(field);
            if (kind == "field with the keys") {
                EXPECT_TRUE(field->becomeFirstResponder());
            }
        }
        host::RgbaImage image = Compositor::renderTree(Window::main(), 640, 960, 2);
        card->removeFromSuperview();
        return image;
    };
    for (const std::string kind : {"label", "field at rest", "field with the keys"}) {
        for (const Case &c : cases) {
            const host::RgbaImage black = drawn(kind, c.text, Color::black());
            const host::RgbaImage blue = drawn(kind, c.text, Color{0, 0, 1, 1});
            EXPECT_GT(count(black, c.colour), 60) << c.what << " in a " << kind;
            EXPECT_GT(count(black, ownColour), 60) << c.what << " in a " << kind;
            EXPECT_EQ(count(black, ownColour), count(blue, ownColour)) << c.what << " in a " << kind;
        }
    }
    host::Clock::setCurrent(nullptr);
}
