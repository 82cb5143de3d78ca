// What the editing tests share: a field's handlers' ears, a key as the window hands it to the keyboard,
// the caret and ink found in a rendered picture, the same words short and long, and a screen to put
// fields on.
#pragma once

#include "dispatch/Clock.h"
#include "dispatch/NotificationCenter.h"
#include "gl/GLSurface.h"
#include "gl/KeyAction.h"
#include "text/ParagraphDirection.h"
#include "text/TextBoundaries.h"
#include "text/TextDrawing.h"
#include "ui/AlertView.h"
#include "ui/Compositor.h"
#include "ui/FormattedTextField.h"
#include "ui/Keyboard.h"
#include "ui/LaidOutText.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

#include <GLFW/glfw3.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>



// Shared by several test files; the helpers are inline so that a file using only some of them builds
// clean alone and in a unity batch.
namespace texttest {

using namespace host::ui;
using host::KeyAction;


// A range as gtest prints it.
inline std::pair<size_t, size_t> span(const TextRange &range)
{
    return {range.location, range.length};
}

// One should-change call: the range it replaces (a text view's handler hears no range: there, where the
// caret or the selection stood) and the text it puts in.
struct Heard
{
    TextRange range;
    std::string replacement;
    bool operator==(const Heard &other) const { return range == other.range && replacement == other.replacement; }
};

inline std::ostream &operator<<(std::ostream &out, const Heard &heard)
{
    return out << "{" << heard.range.location << ", " << heard.range.length << "} \"" << heard.replacement << "\"";
}

// What a field's handlers heard: the should-change calls, and the change handler's runs and did-change
// notifications (a text view has only the notification).
struct Ears
{
    std::vector<Heard> heard;
    int changes = 0;
    int notifications = 0;
};

// The registration's password field: its edit menu offers neither paste nor selection.
class NoPasteField : public TextField
{
public:
    static std::shared_ptr<NoPasteField> create(const Rect &frame)
    {
        return std::shared_ptr<NoPasteField>(new NoPasteField(frame));
    }
    bool canPerformAction(const std::string &action) const override
    {
        if (action == "paste:" || action == "select:" || action == "selectAll:") {
            return false;
        }
        return TextField::canPerformAction(action);
    }

private:
    explicit NoPasteField(const Rect &frame) : TextField(frame) {}
};

// The left edge of the caret drawn on row `y` of an image rendered at scale 2, in points; -1 where none is.
inline float caretAt(const host::RgbaImage &image, float y)
{
    for (int x = 0; x < image.width; ++x) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y * 2) * image.width + x) * 4];
        if (p[0] == 0 && p[1] == 122 && p[2] == 255)
            return x / 2.0f;
    }
    return -1.0f;
}

// Whether a pixel shows the selection's tint over white.
inline bool isTint(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] > 180 && p[0] < 200 && p[1] > 212 && p[1] < 230 && p[2] > 245;
}

inline GroupedPattern cardPattern()
{
    return GroupedPattern{};
}

// A key as the window hands it to the keyboard: "Left", "S-Left" (with Shift), "Home", "End", "Right",
// "Del", "BS", "^A", "^C", "^X", "^V"; anything else is typed.
inline bool press(const std::string &key)
{
    Keyboard &keyboard = Keyboard::shared();
    static const std::map<std::string, std::function<bool(Keyboard &)>> keys = {
        {"Left", [](Keyboard &k) { return k.moveCaret(CaretMove::Left, false); }},
        {"Right", [](Keyboard &k) { return k.moveCaret(CaretMove::Right, false); }},
        {"Home", [](Keyboard &k) { return k.moveCaret(CaretMove::Home, false); }},
        {"End", [](Keyboard &k) { return k.moveCaret(CaretMove::End, false); }},
        {"S-Left", [](Keyboard &k) { return k.moveCaret(CaretMove::Left, true); }},
        {"S-Right", [](Keyboard &k) { return k.moveCaret(CaretMove::Right, true); }},
        {"S-Home", [](Keyboard &k) { return k.moveCaret(CaretMove::Home, true); }},
        {"S-End", [](Keyboard &k) { return k.moveCaret(CaretMove::End, true); }},
        {"Del", [](Keyboard &k) { return k.deleteForward(); }},
        {"BS", [](Keyboard &k) { return k.deleteBackward(); }},
        {"^A", [](Keyboard &k) { return k.selectAll(); }},
        {"^C", [](Keyboard &k) { return k.copy(); }},
        {"^X", [](Keyboard &k) { return k.cut(); }},
        {"^V", [](Keyboard &k) { return k.paste(); }},
    };
    const auto found = keys.find(key);
    return found != keys.end() ? found->second(keyboard) : keyboard.insertText(key);
}

class TextEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        Window::main().setFrame(Rect{0, 0, 320, 480});
        screen = View::create(Rect{0, 0, 320, 480});
        screen->setBackgroundColor(Color::white());
        Window::main().addSubview(screen);
        Pasteboard::general().setStore(nullptr);
        Pasteboard::general().setString("before");
    }
    void TearDown() override
    {
        for (const auto &[object, id] : observers) {
            host::NotificationCenter::defaultCenter().removeObserver(id);
        }
        host::Clock::setCurrent(nullptr);
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        Pasteboard::general().clear();
    }

    // Records what `field`'s handlers hear. With a limit the should-change handler cuts an edit that would
    // pass it and refuses the edit, as the login's fields do.
    void listen(TextField &field, Ears &ears, std::optional<size_t> limit = std::nullopt)
    {
        field.setShouldChangeHandler([&ears, limit](TextField &f, size_t location, size_t length,
                                                    const std::string &replacement) {
            ears.heard.push_back(Heard{TextRange{location, length}, replacement});
            const std::optional<std::string> text = TextField::replacedText(f.text(), location, length, replacement);
            if (limit && text && TextField::utf16Length(*text) > *limit) {
                f.setText(TextField::prefixOfUnits(*text, *limit));
                return false;
            }
            return true;
        });
        field.setChangeHandler([&ears](TextField &) { ++ears.changes; });
        observe(host::UITextFieldTextDidChangeNotification, &field, ears);
    }
    void listen(TextView &view, Ears &ears)
    {
        view.setShouldChangeHandler([&ears](TextView &v, const std::string &replacement) {
            ears.heard.push_back(Heard{v.selectedRange(), replacement});
            return true;
        });
        observe(host::UITextViewTextDidChangeNotification, &view, ears);
    }

    template <class Field> std::shared_ptr<Field> add(std::shared_ptr<Field> field)
    {
        field->setBackgroundColor(Color::white());
        screen->addSubview(field);
        return field;
    }

    // The did-change notifications of `object` counted in `ears`, in place of any counted before.
    void observe(const char *name, const void *object, Ears &ears)
    {
        host::NotificationCenter &center = host::NotificationCenter::defaultCenter();
        if (const auto old = observers.find(object); old != observers.end()) {
            center.removeObserver(old->second);
        }
        observers[object] = center.addObserver(name, object, [&ears](const host::Notification &) { ++ears.notifications; });
    }

    host::ManualClock clock;
    std::shared_ptr<View> screen;
    std::map<const void *, int> observers;
};

// `repeats` times the same words, then "end": a short and a long one end alike and begin alike.
inline std::string sameWords(size_t repeats)
{
    std::string text;
    for (size_t i = 0; i < repeats; ++i)
        text += "lorem ipsum dolor sit amet ";
    return text + "end";
}
inline const std::string kShortWords = sameWords(111); // 3,000 characters
inline const std::string kLongWords = sameWords(38836); // 1 MB

inline bool isInk(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

// Where the words begin in a box of the image (pixels from its left): ink after a gap of 5 pixels or more.
inline std::vector<int> wordStarts(const host::RgbaImage &image, int left, int top, int right, int bottom)
{
    std::vector<int> starts;
    int gap = 5;
    for (int x = left; x < right; ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = isInk(image, x, y);
        if (ink && gap >= 5)
            starts.push_back(x - left);
        gap = ink ? 0 : gap + 1;
    }
    return starts;
}

inline void expectSameWords(const std::vector<int> &seen, const std::vector<int> &expected, const char *what)
{
    EXPECT_GE(expected.size(), 5u) << what << ": words in view";
    ASSERT_EQ(seen.size(), expected.size()) << what;
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 2) << what << ", word " << i;
}


} // namespace texttest
