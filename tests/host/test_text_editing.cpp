// The desktop's editing keys in the text fields and the text view: a caret and a selection on whole
// characters, every edit asked of the field's handlers with the range it replaces, copy, cut and paste
// through the general pasteboard, clicks that place the caret, the keys held by an alert or brought into
// sight as typing is, and the caret and the selection drawn where they are.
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

using namespace host::ui;
using host::KeyAction;

namespace {

// A range as gtest prints it.
std::pair<size_t, size_t> span(const TextRange &range)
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

std::ostream &operator<<(std::ostream &out, const Heard &heard)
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
float caretAt(const host::RgbaImage &image, float y)
{
    for (int x = 0; x < image.width; ++x) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y * 2) * image.width + x) * 4];
        if (p[0] == 0 && p[1] == 122 && p[2] == 255)
            return x / 2.0f;
    }
    return -1.0f;
}

// Whether a pixel shows the selection's tint over white.
bool isTint(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] > 180 && p[0] < 200 && p[1] > 212 && p[1] < 230 && p[2] > 245;
}

GroupedPattern cardPattern()
{
    return GroupedPattern{};
}

// A key as the window hands it to the keyboard: "Left", "S-Left" (with Shift), "Home", "End", "Right",
// "Del", "BS", "^A", "^C", "^X", "^V"; anything else is typed.
bool press(const std::string &key)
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

TEST_F(TextEditingTest, KeySequencesEditAtTheCaretAndTheHandlersHearEachEditsRange)
{
    enum Kind
    {
        Plain,
        Secure,
        Limited, // cuts at 5 units and refuses
        NoPaste, // the registration's password field: secure, no paste, no selection
        Formatted,
        Notes, // a text view
    };
    const struct
    {
        Kind kind;
        std::string text;
        std::vector<std::string> keys;
        std::string textAfter;
        TextRange selection;
        std::vector<Heard> heard;
        int changes; // edits taken
        std::string clipboard = "before";
        std::string clipboardAfter = "before";
    } rows[] = {
        {Plain, "hello", {"Left", "Left", "X"}, "helXlo", {4, 0}, {{{3, 0}, "X"}}, 1},
        {Plain, "hello", {"^A", "Y"}, "Y", {1, 0}, {{{0, 5}, "Y"}}, 1},
        {Plain, "hello", {"Home", "Del"}, "ello", {0, 0}, {{{0, 1}, ""}}, 1},
        {Plain, "hello", {"Del"}, "hello", {5, 0}, {}, 0},
        {Plain, "hello", {"Home", "Left", "BS"}, "hello", {0, 0}, {}, 0},
        {Plain, "hello", {"Left", "S-Left", "S-Left", "BS"}, "heo", {2, 0}, {{{2, 2}, ""}}, 1},
        {Plain, "hello", {"S-Left", "S-Left", "Right"}, "hello", {5, 0}, {}, 0},
        {Plain, "hello", {"S-Left", "S-Left", "Left"}, "hello", {3, 0}, {}, 0},
        {Plain, "hello", {"Home", "S-Right", "S-Right", "S-Left"}, "hello", {0, 1}, {}, 0},
        {Plain, "hello", {"Left", "Left", "S-Home", "Z"}, "Zlo", {1, 0}, {{{0, 3}, "Z"}}, 1},
        {Plain, "hello", {"Left", "S-End", "Del"}, "hell", {4, 0}, {{{4, 1}, ""}}, 1},
        {Plain, "hello", {"Home", "S-End", "^C", "End", "^V"}, "hellohello", {10, 0}, {{{5, 0}, "hello"}}, 1,
         "before", "hello"},
        {Plain, "hello", {"^A", "^X"}, "", {0, 0}, {{{0, 5}, ""}}, 1, "before", "hello"},
        {Plain, "hello", {"Home", "S-Right", "^V"}, "beforeello", {6, 0}, {{{0, 1}, "before"}}, 1},
        {Plain, "hello", {"^C", "^X"}, "hello", {5, 0}, {}, 0}, // nothing selected: nothing copied or cut
        {Secure, "secret", {"^A", "^C"}, "secret", {0, 6}, {}, 0},
        {Secure, "secret", {"^A", "^X"}, "secret", {0, 6}, {}, 0},
        {Secure, "secret", {"^A", "x"}, "x", {1, 0}, {{{0, 6}, "x"}}, 1},
        {Secure, "secret", {"S-Home", "^V"}, "before", {6, 0}, {{{0, 6}, "before"}}, 1},
        {Secure, "secret", {"Left", "BS"}, "secrt", {4, 0}, {{{4, 1}, ""}}, 1},
        {Limited, "abc", {"Home", "XYZ"}, "XYZab", {5, 0}, {{{0, 0}, "XYZ"}}, 0},
        {Limited, "abc", {"^A", "^V"}, "befor", {5, 0}, {{{0, 3}, "before"}}, 0},
        {Limited, "abc", {"Left", "123"}, "ab123", {5, 0}, {{{2, 0}, "123"}}, 0},
        {Limited, "abc", {"Left", "Left", "S-Home", "Q"}, "Qbc", {1, 0}, {{{0, 1}, "Q"}}, 1},
        {Limited, "abc", {"^A", "^X"}, "", {0, 0}, {{{0, 3}, ""}}, 1, "before", "abc"},
        // A cut keeps whole what a person sees as one character: a flag (4 units), e with its accent.
        {Limited, "abc", {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}, "abc", {3, 0}, {{{3, 0}, "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}}, 0},
        {Limited, "abcd", {"e\xCC\x81"}, "abcd", {4, 0}, {{{4, 0}, "e\xCC\x81"}}, 0},
        // 中 and 文 one unit each, the astral 😀 two.
        {Plain, "中文😀a", {"Left", "Left"}, "中文😀a", {2, 0}, {}, 0},
        {Plain, "中文😀a", {"Left", "Left", "BS"}, "中😀a", {1, 0}, {{{1, 1}, ""}}, 1},
        {Plain, "中文😀a", {"Left", "S-Left"}, "中文😀a", {2, 2}, {}, 0},
        {Plain, "中文😀a", {"Left", "Left", "Del"}, "中文a", {2, 0}, {{{2, 2}, ""}}, 1},
        {Plain, "中文😀a", {"Home", "Right", "Right", "Right", "x"}, "中文😀xa", {5, 0}, {{{4, 0}, "x"}}, 1},
        {Plain, "中文😀a", {"Home", "S-Right", "S-Right", "^X"}, "😀a", {0, 0}, {{{0, 2}, ""}}, 1, "before", "中文"},
        {NoPaste, "secret1", {"^A"}, "secret1", {7, 0}, {}, 0},
        {NoPaste, "secret1", {"S-Left", "S-Home"}, "secret1", {7, 0}, {}, 0},
        {NoPaste, "secret1", {"^V"}, "secret1", {7, 0}, {}, 0},
        {NoPaste, "secret1", {"Left", "x"}, "secretx1", {7, 0}, {{{6, 0}, "x"}}, 1},
        {Formatted, "1234 5678", {"Left", "Left", "9"}, "1234 5678 9", {11, 0}, {{{0, 9}, "1234 5678 9"}}, 1},
        {Formatted, "1234 5678", {"Home", "BS"}, "1234 567", {8, 0}, {{{0, 9}, "1234 567"}}, 1},
        {Formatted, "1234 5678", {"^A", "5"}, "5", {1, 0}, {{{0, 9}, "5"}}, 1},
        {Formatted, "1234 5678", {"^A", "BS"}, "", {0, 0}, {{{0, 9}, ""}}, 1},
        {Formatted, "1234 5678", {"^A", "Del"}, "", {0, 0}, {{{0, 9}, ""}}, 1},
        {Formatted, "1234 5678", {"^A", "x"}, "1234 5678", {0, 9}, {}, 0},
        {Formatted, "1234 5678", {"Del"}, "1234 5678", {9, 0}, {}, 0},
        {Formatted, "1234 5678", {"S-Left", "S-Home"}, "1234 5678", {9, 0}, {}, 0},
        {Formatted, "1234 5678", {"^A", "^X"}, "", {0, 0}, {{{0, 9}, ""}}, 1, "before", "1234 5678"},
        {Formatted, "1234 5678", {"^V"}, "1234 5678 1234", {14, 0}, {{{0, 9}, "1234 5678 1234"}}, 1, "12-34\n56",
         "12-34\n56"},
        {Formatted, "1234 5678", {"^A", "^V"}, "9876", {4, 0}, {{{0, 9}, "9876"}}, 1, "9876", "9876"},
        {Notes, "one\ntwo", {"Home", "X"}, "Xone\ntwo", {1, 0}, {{{0, 0}, "X"}}, 1},
        {Notes, "one\ntwo", {"Left", "Left", "Left", "BS"}, "onetwo", {3, 0}, {{{4, 0}, ""}}, 1},
        {Notes, "one\ntwo", {"Home", "Del"}, "ne\ntwo", {0, 0}, {{{0, 0}, ""}}, 1},
        {Notes, "one\ntwo", {"^A", "^V"}, "a\r\nb", {4, 0}, {{{0, 7}, "a\r\nb"}}, 1, "a\r\nb", "a\r\nb"},
        {Notes, "one\ntwo", {"Home", "S-Right", "^X"}, "ne\ntwo", {0, 0}, {{{0, 1}, ""}}, 1, "before", "o"},
        {Notes, "one\ntwo", {"Home", "S-End", "^C"}, "one\ntwo", {0, 7}, {}, 0, "before", "one\ntwo"},
    };
    for (const auto &row : rows) {
        std::string keys;
        for (const std::string &key : row.keys) {
            keys += key + " ";
        }
        SCOPED_TRACE(row.text + " [" + std::to_string(row.kind) + "]: " + keys);
        Pasteboard::general().setString(row.clipboard);
        Ears ears;
        std::function<std::string()> text;
        std::function<TextRange()> selection;
        const Rect frame{20, 100, 280, 30};
        if (row.kind == Notes) {
            auto view = add(TextView::create(Rect{20, 100, 280, 100}));
            view->setText(row.text);
            ASSERT_TRUE(view->becomeFirstResponder());
            listen(*view, ears);
            text = [view] { return view->text(); };
            selection = [view] { return view->selectedRange(); };
        } else {
            std::shared_ptr<TextField> field;
            if (row.kind == NoPaste) {
                field = add(NoPasteField::create(frame));
            } else if (row.kind == Formatted) {
                field = add(FormattedTextField::create(cardPattern(), frame));
            } else {
                field = add(TextField::create(frame));
            }
            field->setSecureTextEntry(row.kind == Secure || row.kind == NoPaste);
            field->setText(row.text);
            ASSERT_TRUE(field->becomeFirstResponder());
            listen(*field, ears, row.kind == Limited ? std::optional<size_t>(5) : std::nullopt);
            text = [field] { return field->text(); };
            selection = [field] { return field->selectedRange(); };
        }
        for (const std::string &key : row.keys) {
            EXPECT_TRUE(press(key)) << key;
        }
        EXPECT_EQ(text(), row.textAfter);
        EXPECT_EQ(span(selection()), span(row.selection));
        EXPECT_EQ(ears.heard, row.heard);
        if (row.kind != Notes) {
            EXPECT_EQ(ears.changes, row.changes);
        }
        EXPECT_EQ(ears.notifications, row.changes);
        EXPECT_EQ(Pasteboard::general().string().value_or("(none)"), row.clipboardAfter);
        Window::main().firstResponder()->resignFirstResponder();
        screen->subviews().back()->removeFromSuperview();
    }
}

// Left, Right, Backspace and Delete go by what a person sees as one character, as a click does; where the
// cluster ends in a sign of a script written with them, Backspace takes that sign alone. Each cluster
// stands at the start, in the middle and at the end of a text between runs of flags, which pair from the
// start of their run however far back it lies. A field's handler hears the ranges in UTF-16 units.
TEST_F(TextEditingTest, TheKeysStepOverWhatAPersonSeesAsOneCharacter)
{
    const struct
    {
        const char *what;
        std::string cluster;
        std::string afterBackspace; // what one Backspace after the cluster leaves of it
        bool multiLine;             // in a text view only
        std::string lead = "";      // a cluster of its own just before it
    } rows[] = {
        {"a flag", "🇨🇳", "", false},
        {"e with a combining acute", "e\u0301", "", false},
        {"a heart with the emoji selector", "❤\uFE0F", "", false},
        {"a family joined by ZWJ", "👨\u200D👩\u200D👧", "", false},
        {"a thumb with a skin tone", "👍🏽", "", false},
        {"a Hangul syllable written as jamo", "\u1112\u1161\u11AB", "\u1112\u1161", false},
        {"Devanagari ka with the vowel sign i", "\u0915\u093F", "\u0915", false},
        {"Thai ko with a vowel sign and a tone mark", "\u0E01\u0E34\u0E48", "\u0E01\u0E34", false},
        // Backspace takes the last code point alone where it has a script of its own, not a mark any
        // script takes.
        {"Hebrew shin with the point qamats", "\u05E9\u05B8", "\u05E9", false},
        {"Bengali ka with the vowel sign i", "\u0995\u09BF", "\u0995", false},
        {"Devanagari ka with a virama", "\u0915\u094D", "\u0915", false},
        {"the consonant ending the Devanagari conjunct \u0915\u094D\u0937", "\u0937", "", false, "\u0915\u094D"},
        {"Arabic beh with a fatha", "\u0628\u064E", "", false},
        {"a Chinese character", "中", "", false},
        {"an astral emoji", "😀", "", false},
        {"CR LF", "\r\n", "", true},
    };
    std::string flags;
    for (int i = 0; i < 20; ++i) {
        flags += "🇫🇷";
    }
    const struct
    {
        const char *where;
        std::string before;
        std::string after;
    } places[] = {{"at the start", "", flags + "b"}, {"in the middle", "a" + flags, flags + "b"}, {"at the end", "a" + flags, ""}};
    const auto units = [](const std::string &text) { return TextField::utf16Length(text); };

    auto field = add(TextField::create(Rect{20, 100, 280, 30}));
    auto view = add(TextView::create(Rect{20, 200, 280, 100}));
    Ears ears;
    listen(*field, ears);
    for (const auto &row : rows) {
        for (const bool inView : {false, true}) {
            if (row.multiLine && !inView) {
                continue;
            }
            for (const auto &place : places) {
                SCOPED_TRACE(std::string(row.what) + " " + place.where + (inView ? " in a text view" : " in a field"));
                const std::string leading = place.before + row.lead;
                const size_t before = units(leading);
                const size_t cluster = units(row.cluster);
                const std::string text = leading + row.cluster + place.after;
                // The text with the caret or the selection at `range`, then `keys` pressed: what it holds, its
                // selection, and (in a field) the ranges its handler heard.
                const auto edit = [&](TextRange range, const std::vector<std::string> &keys) {
                    ears.heard.clear();
                    if (inView) {
                        view->setText(text);
                        EXPECT_TRUE(view->becomeFirstResponder());
                        view->setSelectedRange(range);
                    } else {
                        field->setText(text);
                        EXPECT_TRUE(field->becomeFirstResponder());
                        field->setSelectedRange(range);
                    }
                    for (const std::string &key : keys) {
                        EXPECT_TRUE(press(key)) << key;
                    }
                    std::vector<TextRange> heard;
                    for (const Heard &h : ears.heard) {
                        heard.push_back(h.range);
                    }
                    return std::make_tuple(inView ? view->text() : field->text(),
                                           span(inView ? view->selectedRange() : field->selectedRange()), heard);
                };
                const auto heardInField = [&](std::vector<TextRange> ranges) {
                    return inView ? std::vector<TextRange>() : ranges;
                };
                const size_t kept = units(row.afterBackspace);
                EXPECT_EQ(edit({before + cluster, 0}, {"BS"}),
                          std::make_tuple(leading + row.afterBackspace + place.after, span({before + kept, 0}),
                                          heardInField({{before + kept, cluster - kept}})))
                    << "Backspace after it";
                EXPECT_EQ(edit({before, 0}, {"Del"}), std::make_tuple(leading + place.after, span({before, 0}),
                                                                      heardInField({{before, cluster}})))
                    << "Delete before it";
                EXPECT_EQ(edit({before + cluster, 0}, {"Left"}), std::make_tuple(text, span({before, 0}), heardInField({})))
                    << "Left over it";
                EXPECT_EQ(edit({before, 0}, {"Right"}), std::make_tuple(text, span({before + cluster, 0}), heardInField({})))
                    << "Right over it";
                EXPECT_EQ(edit({before, 0}, {"S-Right"}), std::make_tuple(text, span({before, cluster}), heardInField({})))
                    << "Shift+Right selects it whole";
                EXPECT_EQ(edit({before + cluster, 0}, {"Left", "x"}),
                          std::make_tuple(leading + "x" + row.cluster + place.after, span({before + 1, 0}),
                                          heardInField({{before, 0}})))
                    << "a letter typed after Left goes before it";
            }
        }
    }

    // A CR LF pasted into a text view stays as the clipboard had it (its handler hears it so, and a limit
    // counts its two characters), and is one character to the keys after it.
    Ears viewEars;
    listen(*view, viewEars);
    view->setText("ab");
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange(TextRange{1, 0});
    Pasteboard::general().setString("\r\n");
    EXPECT_TRUE(press("^V"));
    EXPECT_EQ(view->text(), "a\r\nb");
    ASSERT_EQ(viewEars.heard.size(), 1u);
    EXPECT_EQ(viewEars.heard.front().replacement, "\r\n");
    EXPECT_TRUE(press("Left"));
    EXPECT_EQ(span(view->selectedRange()), span({1, 0}));
    EXPECT_TRUE(press("Right"));
    EXPECT_TRUE(press("BS"));
    EXPECT_EQ(view->text(), "ab");
}

TEST_F(TextEditingTest, APasteIsOneEditOfTheClipboardsTextUpToItsLineBreakInAFieldAndWholeInATextView)
{
    auto field = add(TextField::create(Rect{20, 100, 280, 30}));
    auto view = add(TextView::create(Rect{20, 200, 280, 100}));
    int returns = 0;
    field->setReturnHandler([&](TextField &) { ++returns; });
    const struct
    {
        const char *what;
        std::optional<std::string> clipboard;
        std::string field; // what the empty field holds after the paste
        std::string view;
    } cases[] = {
        {"an empty clipboard", std::nullopt, "", ""},
        {"an empty text", std::string(), "", ""},
        {"a line feed", std::string("ab\ncd"), "ab", "ab\ncd"},
        {"a carriage return and a line feed", std::string("ab\r\ncd\r\n"), "ab", "ab\r\ncd\r\n"},
        {"a carriage return", std::string("ab\rcd"), "ab", "ab\rcd"},
        {"a line break first", std::string("\nab"), "", "\nab"},
        // Each byte that starts no valid sequence becomes U+FFFD: the field holds valid UTF-8 only.
        {"invalid UTF-8", std::string("a\xFF\xE4" "b\xF0\x9F"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD",
         "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clipboard) {
            Pasteboard::general().setString(*c.clipboard);
        } else {
            Pasteboard::general().clear();
        }
        for (const std::shared_ptr<View> &target : {std::static_pointer_cast<View>(field), std::static_pointer_cast<View>(view)}) {
            Ears ears;
            if (target == field) {
                field->setText("");
                listen(*field, ears);
            } else {
                view->setText("");
                listen(*view, ears);
            }
            ASSERT_TRUE(target->becomeFirstResponder());
            EXPECT_TRUE(Keyboard::shared().paste());
            const std::string expected = target == field ? c.field : c.view;
            EXPECT_EQ(target->text(), expected);
            EXPECT_EQ(ears.heard.size(), expected.empty() ? 0u : 1u) << "one edit, or none for nothing";
            EXPECT_EQ(ears.notifications, expected.empty() ? 0 : 1);
        }
    }
    EXPECT_EQ(returns, 0) << "a paste runs no return handler";

    // A megabyte is one edit too, whole into a field without a limit.
    const std::string megabyte(1 << 20, 'm');
    Pasteboard::general().setString(megabyte);
    field->setText("");
    Ears ears;
    listen(*field, ears);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().paste());
    EXPECT_EQ(field->text(), megabyte);
    ASSERT_EQ(ears.heard.size(), 1u);
    EXPECT_EQ(ears.heard.front().replacement.size(), megabyte.size());
}

TEST_F(TextEditingTest, ARefusedEditLeavesTextCaretAndSelectionAndACutItsCopy)
{
    auto field = add(TextField::create(Rect{20, 100, 280, 30}));
    field->setText("hello");
    ASSERT_TRUE(field->becomeFirstResponder());
    int asked = 0;
    field->setShouldChangeHandler([&](TextField &, size_t, size_t, const std::string &) {
        ++asked;
        return false;
    });
    Pasteboard::general().setString("pasted");
    for (const char *key : {"^V", "x", "BS", "Del"}) {
        SCOPED_TRACE(key);
        field->setSelectedRange(TextRange{1, 2});
        EXPECT_TRUE(press(key));
        EXPECT_EQ(field->text(), "hello");
        EXPECT_EQ(span(field->selectedRange()), span({1, 2}));
    }
    // The cut's removal is refused, but its copy was made.
    EXPECT_TRUE(press("^X"));
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(span(field->selectedRange()), span({1, 2}));
    EXPECT_EQ(Pasteboard::general().string(), "el");
    EXPECT_EQ(asked, 5);
}

// A should-change handler that sets a shorter text itself and still allows the edit: the edit's range was
// the old text's, past the end of the new one, so the handler's text stands, with the caret at its end, and
// no change is told.
TEST_F(TextEditingTest, AHandlerThatShortensTheTextAndAllowsTheEditLeavesItsOwnText)
{
    auto field = add(TextField::create(Rect{20, 100, 280, 30}));
    auto view = add(TextView::create(Rect{20, 200, 280, 100}));
    Ears fieldEars;
    Ears viewEars;
    field->setShouldChangeHandler([](TextField &f, size_t, size_t, const std::string &) {
        f.setText("ab");
        return true;
    });
    field->setChangeHandler([&fieldEars](TextField &) { ++fieldEars.changes; });
    observe(host::UITextFieldTextDidChangeNotification, field.get(), fieldEars);
    view->setShouldChangeHandler([](TextView &v, const std::string &) {
        v.setText("ab");
        return true;
    });
    observe(host::UITextViewTextDidChangeNotification, view.get(), viewEars);
    Pasteboard::general().setString("pasted");
    const std::vector<std::vector<std::string>> edits = {{"x"}, {"BS"}, {"Left", "Del"}, {"^V"}, {"^A", "^X"}};
    for (const std::shared_ptr<View> &target : {std::static_pointer_cast<View>(field), std::static_pointer_cast<View>(view)}) {
        for (const std::vector<std::string> &keys : edits) {
            SCOPED_TRACE((target == field ? "field: " : "text view: ") + keys.back());
            if (target == field) {
                field->setText("hello world");
            } else {
                view->setText("hello world");
            }
            ASSERT_TRUE(target->becomeFirstResponder());
            for (const std::string &key : keys) {
                EXPECT_TRUE(press(key));
            }
            EXPECT_EQ(target == field ? field->text() : view->text(), "ab");
            EXPECT_EQ(span(target == field ? field->selectedRange() : view->selectedRange()), span({2, 0}));
        }
    }
    EXPECT_EQ(fieldEars.changes, 0);
    EXPECT_EQ(fieldEars.notifications, 0);
    EXPECT_EQ(viewEars.notifications, 0);
}

TEST_F(TextEditingTest, TakingTheKeysOrATextSetByProgramPutsTheCaretAtTheEndAndGivingThemUpDropsTheSelection)
{
    auto first = add(TextField::create(Rect{20, 100, 280, 30}));
    auto second = add(TextField::create(Rect{20, 150, 280, 30}));
    auto notes = add(TextView::create(Rect{20, 200, 280, 100}));
    first->setText("first");
    second->setText("second");
    notes->setText("notes");
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(span(first->selectedRange()), span({5, 0}));
    press("^A");
    first->setText("set by program");
    EXPECT_EQ(span(first->selectedRange()), span({14, 0}));

    // Tab to the next field and to the text view, Shift+Tab back: each comes with its caret at its end, and
    // each left behind has no selection.
    second->setSelectedRange(TextRange{0, 2});
    press("^A");
    ASSERT_TRUE(Keyboard::shared().pressTab());
    EXPECT_EQ(span(second->selectedRange()), span({6, 0}));
    EXPECT_EQ(span(first->selectedRange()), span({14, 0}));
    press("^A");
    ASSERT_TRUE(Keyboard::shared().pressTab());
    EXPECT_TRUE(notes->isFirstResponder());
    EXPECT_EQ(span(second->selectedRange()), span({6, 0}));
    EXPECT_EQ(span(notes->selectedRange()), span({5, 0}));
    press("^A");
    notes->setText("notes by program");
    EXPECT_EQ(span(notes->selectedRange()), span({16, 0}));
    press("^A");
    ASSERT_TRUE(Keyboard::shared().pressTab(true));
    EXPECT_EQ(span(notes->selectedRange()), span({16, 0}));
    EXPECT_EQ(span(second->selectedRange()), span({6, 0}));

    // A range inside a character takes it whole; a caret inside one stands before it; past the text, its end.
    second->setText("a😀b");
    const struct
    {
        TextRange asked;
        TextRange got;
    } ranges[] = {{{2, 0}, {1, 0}}, {{2, 1}, {1, 2}}, {{0, 2}, {0, 3}}, {{9, 3}, {4, 0}}, {{3, 9}, {3, 1}}};
    for (const auto &r : ranges) {
        second->setSelectedRange(r.asked);
        EXPECT_EQ(span(second->selectedRange()), span(r.got)) << r.asked.location << ", " << r.asked.length;
    }
}

TEST_F(TextEditingTest, TheEditingKeysBringTheFieldIntoSightAndTheOthersMoveNothing)
{
    auto scroll = ScrollView::create(Rect{0, 64, 320, 416});
    scroll->setContentSize(Point{320, 1000});
    screen->addSubview(scroll);
    auto field = TextField::create(Rect{20, 300, 280, 30});
    scroll->contentView()->addSubview(field);
    Pasteboard::general().setString("7");
    const struct
    {
        const char *key;
        float offsetAfter;
    } cases[] = {{"Del", 138}, {"^X", 138}, {"^V", 138}, {"Left", 0}, {"S-Left", 0}, {"Home", 0}, {"^A", 0}, {"^C", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        field->setText("12345");
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setSelectedRange(TextRange{1, 1});
        scroll->setContentOffset(Point{0, 0});
        EXPECT_TRUE(press(c.key));
        EXPECT_EQ(scroll->contentOffset().y, c.offsetAfter);
    }
}

TEST_F(TextEditingTest, NoKeyReachesAFieldBehindAnAlertAndNoneDoesAnythingWithoutAField)
{
    const std::vector<std::string> keys = {"Left", "S-Left", "Home", "End", "Del", "^A", "^C", "^X", "^V"};
    for (const std::string &key : keys) {
        EXPECT_FALSE(press(key)) << key << " with no first responder";
    }
    auto field = add(TextField::create(Rect{20, 100, 280, 30}));
    field->setText("hello");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange(TextRange{1, 3});
    Ears ears;
    listen(*field, ears);
    auto alert = AlertView::create(std::nullopt, std::string("用户名或密码错误"), std::string("确定"));
    ASSERT_TRUE(alert->show());
    for (const std::string &key : keys) {
        EXPECT_FALSE(press(key)) << key << " behind the alert";
    }
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(span(field->selectedRange()), span({1, 3}));
    EXPECT_TRUE(ears.heard.empty());
    EXPECT_EQ(Pasteboard::general().string(), "before");
}

TEST_F(TextEditingTest, AClickPutsTheCaretWhereItLandsOnTheTextAsItStood)
{
    auto field = add(TextField::create(Rect{20, 100, 200, 30}));
    field->setText("hello world");
    double hello = 0;
    host::text::TextStyle style;
    style.size = field->fontSize();
    host::text::measureText("hello", style, &hello, nullptr);
    // The text starts 4 points into the field; a point just past "hello" is nearer its end than the next.
    const float afterHello = 20 + 4 + static_cast<float>(hello) + 1;

    // The click that gives the field the keys, then clicks on the field that has them.
    EXPECT_TRUE(Window::main().tapAt(Point{afterHello, 115}));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(span(field->selectedRange()), span({5, 0}));
    EXPECT_TRUE(Window::main().tapAt(Point{25, 115}));
    EXPECT_EQ(span(field->selectedRange()), span({0, 0}));
    press("^A");
    EXPECT_TRUE(Window::main().tapAt(Point{210, 115}));
    EXPECT_EQ(span(field->selectedRange()), span({11, 0})) << "past the text: its end, the selection gone";

    // A field its screen moves as it begins (a lift): the caret goes where the click landed before the move.
    field->resignFirstResponder();
    field->setShouldBeginEditingHandler([](TextField &f) {
        f.setFrame(Rect{120, 100, 200, 30});
        return true;
    });
    EXPECT_TRUE(Window::main().tapAt(Point{afterHello, 115}));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(span(field->selectedRange()), span({5, 0}));

    // A formatted field keeps its caret at the end.
    auto card = add(FormattedTextField::create(cardPattern(), Rect{20, 150, 200, 30}));
    card->setText("1234 5678");
    EXPECT_TRUE(Window::main().tapAt(Point{25, 165}));
    EXPECT_TRUE(card->isFirstResponder());
    EXPECT_EQ(span(card->selectedRange()), span({9, 0}));

    // A text view: a click on its second line, beside the end of its first, and below its last.
    // (Above the keyboard panel, which stands from 264 points down.)
    auto notes = add(TextView::create(Rect{20, 200, 200, 60}));
    notes->setText("one\ntwo");
    double line = 0;
    host::text::TextStyle viewStyle;
    viewStyle.size = notes->fontSize();
    host::text::measureText("one", viewStyle, nullptr, &line);
    const float firstLine = 200 + 8 + static_cast<float>(line) / 2;
    const struct
    {
        Point at;
        TextRange caret;
    } clicks[] = {
        {{29, firstLine + static_cast<float>(line)}, {4, 0}},
        {{200, firstLine}, {3, 0}},
        {{29, 255}, {7, 0}},
    };
    for (const auto &click : clicks) {
        EXPECT_TRUE(Window::main().tapAt(click.at));
        EXPECT_TRUE(notes->isFirstResponder());
        EXPECT_EQ(span(notes->selectedRange()), span(click.caret)) << click.at.x << ", " << click.at.y;
    }
}

TEST_F(TextEditingTest, TheCaretAndTheSelectionAreDrawnWhereTheyAre)
{
    const auto render = [] { return Compositor::renderTree(Window::main(), 640, 960, 2); };
    // The selection's tint over white.
    const auto highlighted = [&](const host::RgbaImage &image, float left, float right, float y) {
        int count = 0;
        for (int x = static_cast<int>(left * 2); x < static_cast<int>(right * 2); ++x)
            count += isTint(image, x, static_cast<int>(y * 2));
        return count;
    };
    auto field = add(TextField::create(Rect{10, 10, 200, 30}));
    field->setText("abcdefgh");
    host::text::TextStyle style;
    style.size = field->fontSize();
    double all = 0, five = 0;
    host::text::measureText("abcdefgh", style, &all, nullptr);
    host::text::measureText("abcde", style, &five, nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_NEAR(caretAt(render(), 25), 14 + all, 1.0);
    for (int i = 0; i < 3; ++i)
        press("Left");
    EXPECT_NEAR(caretAt(render(), 25), 14 + five, 1.0) << "inside the text, before the f";

    press("^A");
    host::RgbaImage selected = render();
    EXPECT_EQ(caretAt(selected, 25), -1.0f) << "a selection instead of a caret";
    EXPECT_GT(highlighted(selected, 14, 14 + static_cast<float>(all), 25), 10);
    EXPECT_EQ(highlighted(selected, 14 + static_cast<float>(all) + 2, 200, 25), 0) << "nothing past the text";

    // In a secure field, over its bullets.
    field->setSecureTextEntry(true);
    press("^A");
    EXPECT_GT(highlighted(render(), 14, 60, 25), 10);

    // A text wider than the field: the end in view while the caret is there, the start once Home takes it there.
    auto wide = add(TextField::create(Rect{10, 60, 120, 30}));
    wide->setText("abcdefghijklmnopqrstuvwxyz0123456789");
    ASSERT_TRUE(wide->becomeFirstResponder());
    EXPECT_NEAR(caretAt(render(), 75), 124, 1.0);
    press("Home");
    EXPECT_NEAR(caretAt(render(), 75), 14, 1.0);

    // A text view: the caret after "on" of its first line, then a selection of its second.
    auto notes = add(TextView::create(Rect{10, 100, 200, 100}));
    notes->setText("one\ntwo");
    ASSERT_TRUE(notes->becomeFirstResponder());
    notes->setSelectedRange(TextRange{2, 0});
    host::text::TextStyle viewStyle;
    viewStyle.size = notes->fontSize();
    double on = 0, line = 0;
    host::text::measureText("on", viewStyle, &on, &line);
    EXPECT_NEAR(caretAt(render(), 108 + static_cast<float>(line) / 2), 18 + on, 1.0);
    notes->setSelectedRange(TextRange{4, 3});
    selected = render();
    EXPECT_EQ(highlighted(selected, 18, 60, 108 + static_cast<float>(line) / 2), 0);
    EXPECT_GT(highlighted(selected, 18, 60, 108 + static_cast<float>(line) * 1.5f), 5);
}

TEST(KeyActionTest, TheWindowsKeysAsTheKeyboardTakesThem)
{
    using K = KeyAction;
    const auto move = [](CaretMove m, bool shift) {
        KeyAction a;
        a.kind = K::Move;
        a.move = m;
        a.shift = shift;
        return a;
    };
    const auto just = [](K::Kind kind, bool shift = false) {
        KeyAction a;
        a.kind = kind;
        a.shift = shift;
        return a;
    };
    const int ctrl = GLFW_MOD_CONTROL;
    const struct
    {
        const char *what;
        int key;
        int action;
        int mods;
        const char *name;
        KeyAction expected;
    } cases[] = {
        {"Ctrl+A on the US layout", GLFW_KEY_A, GLFW_PRESS, ctrl, "a", just(K::SelectAll)},
        {"Ctrl+C held", GLFW_KEY_C, GLFW_REPEAT, ctrl, "c", just(K::Copy)},
        {"Ctrl+X", GLFW_KEY_X, GLFW_PRESS, ctrl, "x", just(K::Cut)},
        {"Ctrl+Shift+V", GLFW_KEY_V, GLFW_PRESS, ctrl | GLFW_MOD_SHIFT, "v", just(K::Paste)},
        {"Ctrl with Caps Lock", GLFW_KEY_V, GLFW_PRESS, ctrl | GLFW_MOD_CAPS_LOCK, "v", just(K::Paste)},
        {"the key typing a on a French layout", GLFW_KEY_Q, GLFW_PRESS, ctrl, "a", just(K::SelectAll)},
        {"the US a's place on a French layout types q", GLFW_KEY_A, GLFW_PRESS, ctrl, "q", just(K::None)},
        {"the key typing c on a Dvorak layout", GLFW_KEY_I, GLFW_PRESS, ctrl, "c", just(K::Copy)},
        {"a Cyrillic layout: the US a's place", GLFW_KEY_A, GLFW_PRESS, ctrl, "ф", just(K::SelectAll)},
        {"a Cyrillic layout: the US v's place", GLFW_KEY_V, GLFW_PRESS, ctrl, "м", just(K::Paste)},
        {"a key the layout does not name", GLFW_KEY_X, GLFW_PRESS, ctrl, nullptr, just(K::Cut)},
        {"Ctrl with a key typing a digit", GLFW_KEY_1, GLFW_PRESS, ctrl, "1", just(K::None)},
        {"Ctrl+Alt+V", GLFW_KEY_V, GLFW_PRESS, ctrl | GLFW_MOD_ALT, "v", just(K::None)},
        {"a without Ctrl types", GLFW_KEY_A, GLFW_PRESS, 0, "a", just(K::None)},
        {"a release", GLFW_KEY_V, GLFW_RELEASE, ctrl, "v", just(K::None)},
        {"Left", GLFW_KEY_LEFT, GLFW_PRESS, 0, nullptr, move(CaretMove::Left, false)},
        {"Shift+Right held", GLFW_KEY_RIGHT, GLFW_REPEAT, GLFW_MOD_SHIFT, nullptr, move(CaretMove::Right, true)},
        {"Home", GLFW_KEY_HOME, GLFW_PRESS, 0, nullptr, move(CaretMove::Home, false)},
        {"Shift+End", GLFW_KEY_END, GLFW_PRESS, GLFW_MOD_SHIFT, nullptr, move(CaretMove::End, true)},
        {"Ctrl+Left (a word move) does nothing", GLFW_KEY_LEFT, GLFW_PRESS, ctrl, nullptr, just(K::None)},
        {"Delete", GLFW_KEY_DELETE, GLFW_PRESS, 0, nullptr, just(K::DeleteForward)},
        {"the keypad's Left, Num Lock off", GLFW_KEY_KP_4, GLFW_PRESS, 0, nullptr, move(CaretMove::Left, false)},
        {"the keypad's End, Num Lock off", GLFW_KEY_KP_1, GLFW_PRESS, GLFW_MOD_SHIFT, nullptr, move(CaretMove::End, true)},
        {"the keypad's Delete, Num Lock off", GLFW_KEY_KP_DECIMAL, GLFW_PRESS, 0, nullptr, just(K::DeleteForward)},
        {"the keypad's 4, Num Lock on, types", GLFW_KEY_KP_4, GLFW_PRESS, GLFW_MOD_NUM_LOCK, nullptr, just(K::None)},
        {"Backspace", GLFW_KEY_BACKSPACE, GLFW_PRESS, 0, nullptr, just(K::DeleteBackward)},
        {"Enter", GLFW_KEY_ENTER, GLFW_PRESS, 0, nullptr, just(K::Return)},
        {"the keypad's Enter", GLFW_KEY_KP_ENTER, GLFW_PRESS, 0, nullptr, just(K::Return)},
        {"Tab", GLFW_KEY_TAB, GLFW_PRESS, 0, nullptr, just(K::Tab)},
        {"Shift+Tab", GLFW_KEY_TAB, GLFW_PRESS, GLFW_MOD_SHIFT, nullptr, just(K::Tab, true)},
        {"Escape", GLFW_KEY_ESCAPE, GLFW_PRESS, 0, nullptr, just(K::Hide)},
        {"Escape held", GLFW_KEY_ESCAPE, GLFW_REPEAT, 0, nullptr, just(K::None)},
    };
    for (const auto &c : cases) {
        const KeyAction got = host::keyAction(c.key, c.action, c.mods, c.name);
        EXPECT_TRUE(got == c.expected) << c.what << ": kind " << got.kind << ", shift " << got.shift;
    }
}

} // namespace

// A long text in a field or a text view: laid out only as far as it shows, it shows, takes clicks and keeps its
// caret in view as a short text of the same words does.
namespace {

// `repeats` times the same words, then "end": a short and a long one end alike and begin alike.
std::string sameWords(size_t repeats)
{
    std::string text;
    for (size_t i = 0; i < repeats; ++i)
        text += "lorem ipsum dolor sit amet ";
    return text + "end";
}
const std::string kShortWords = sameWords(111); // 3,000 characters
const std::string kLongWords = sameWords(38836); // 1 MB

bool isInk(const host::RgbaImage &image, int x, int y)
{
    const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

// Where the words begin in a box of the image (pixels from its left): ink after a gap of 5 pixels or more.
std::vector<int> wordStarts(const host::RgbaImage &image, int left, int top, int right, int bottom)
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

void expectSameWords(const std::vector<int> &seen, const std::vector<int> &expected, const char *what)
{
    EXPECT_GE(expected.size(), 5u) << what << ": words in view";
    ASSERT_EQ(seen.size(), expected.size()) << what;
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 2) << what << ", word " << i;
}

} // namespace

TEST_F(TextEditingTest, AFieldHoldingALongTextShowsItAndTakesClicksAsOneHoldingAShortTextDoes)
{
    // At scale 2: the field at (10, 10), 200 x 30 points; its text box from 14 to 206.
    const auto render = [] { return Compositor::renderTree(Window::main(), 640, 960, 2); };
    const auto words = [](const host::RgbaImage &image) { return wordStarts(image, 28, 20, 412, 80); };
    struct Seen
    {
        float caretAtEnd, caretAtHome, caretLeftOfEnd, caretRightOfHome;
        std::vector<int> tail, head, resting;
        size_t clickFromEnd, clickFromHome;
    };
    const auto see = [&](const std::string &text, bool secure) {
        Seen seen;
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(text);
        field->setSecureTextEntry(secure);
        const size_t length = TextField::utf16Length(text);
        EXPECT_TRUE(field->becomeFirstResponder());
        host::RgbaImage image = render();
        seen.caretAtEnd = caretAt(image, 25);
        seen.tail = words(image);
        EXPECT_TRUE(Window::main().tapAt(Point{110, 25}));
        seen.clickFromEnd = length - field->selectedRange().location;
        for (const char *key : {"End", "Left", "Left", "Left"})
            press(key);
        seen.caretLeftOfEnd = caretAt(render(), 25);
        press("Home");
        image = render();
        seen.caretAtHome = caretAt(image, 25);
        seen.head = words(image);
        EXPECT_TRUE(Window::main().tapAt(Point{110, 25}));
        seen.clickFromHome = field->selectedRange().location;
        for (const char *key : {"Home", "Right", "Right", "Right"})
            press(key);
        seen.caretRightOfHome = caretAt(render(), 25);
        EXPECT_TRUE(field->resignFirstResponder());
        seen.resting = words(render());
        field->removeFromSuperview();
        return seen;
    };
    // Bullets in secure entry.
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure" : "plain");
        const Seen expected = see(kShortWords, secure);
        const Seen seen = see(kLongWords, secure);
        // The caret at the end at the field's right edge, after Home at its left.
        EXPECT_NEAR(expected.caretAtEnd, 204, 1.0);
        EXPECT_NEAR(seen.caretAtEnd, 204, 1.0);
        EXPECT_NEAR(seen.caretAtHome, 14, 1.0);
        EXPECT_NEAR(seen.caretLeftOfEnd, expected.caretLeftOfEnd, 1.0) << "three characters left of the end";
        EXPECT_NEAR(seen.caretRightOfHome, expected.caretRightOfHome, 1.0) << "three characters right of the start";
        EXPECT_LT(seen.caretLeftOfEnd, 200);
        EXPECT_GT(seen.caretRightOfHome, 20);
        EXPECT_EQ(seen.clickFromEnd, expected.clickFromEnd);
        EXPECT_EQ(seen.clickFromHome, expected.clickFromHome);
        EXPECT_GT(expected.clickFromHome, 3u);
        expectSameWords(seen.tail, expected.tail, "the tail while edited");
        expectSameWords(seen.head, expected.head, "the head after Home");
        expectSameWords(seen.resting, expected.resting, "the head once it no longer has the keys");
    }
}

TEST_F(TextEditingTest, ATextViewHoldingALongTextShowsAsMuchAsItsBoxHoldsAndTakesClicksAsAShortOne)
{
    // The view shows what its box shows of the whole text, small type in a large box as well.
    const struct
    {
        float size;
        Rect frame;
    } boxes[] = {{12, Rect{10, 10, 200, 100}}, {4, Rect{10, 10, 300, 440}}};
    for (const auto &box : boxes) {
        auto notes = add(TextView::create(box.frame));
        notes->setFont("", box.size);
        notes->setText(kLongWords);
        const host::RgbaImage image = Compositor::renderTree(Window::main(), 640, 960, 2);
        notes->removeFromSuperview();
        // The same box drawn with enough of the text to overflow it.
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
        cairo_t *cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        host::text::TextStyle style;
        style.size = box.size;
        style.lines = 0;
        style.top = true;
        const Rect &f = box.frame;
        host::text::drawText(cr, kLongWords.substr(0, 64 << 10), f.x + 8, f.y + 8, f.width - 16, f.height - 16, style);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int different = 0, ink = 0, lowest = 0;
        for (int y = static_cast<int>(f.y * 2); y < static_cast<int>((f.y + f.height) * 2); ++y) {
            for (int x = static_cast<int>(f.x * 2); x < static_cast<int>((f.x + f.width) * 2); ++x) {
                // Premultiplied ARGB: text alone, its alpha is its ink.
                const bool expected = data[static_cast<size_t>(y) * stride + x * 4 + 3] > 155;
                different += expected != isInk(image, x, y);
                ink += expected;
                lowest = expected ? y : lowest;
            }
        }
        cairo_surface_destroy(surface);
        EXPECT_GT(lowest, (f.y + f.height - 16) * 2) << box.size << " pt: the box's last line has words";
        EXPECT_GT(ink, 1000) << box.size << " pt";
        EXPECT_EQ(different, 0) << box.size << " pt";
    }

    // A click on the second line, and below the last.
    const auto click = [&](const std::string &text, float y) {
        auto notes = add(TextView::create(Rect{20, 200, 200, 60}));
        notes->setText(text);
        EXPECT_TRUE(Window::main().tapAt(Point{60, y}));
        const TextRange range = notes->selectedRange();
        notes->removeFromSuperview();
        return range;
    };
    double line = 0;
    host::text::TextStyle viewStyle;
    viewStyle.size = TextView::create()->fontSize();
    host::text::measureText("lorem", viewStyle, nullptr, &line);
    const float secondLine = 200 + 8 + static_cast<float>(line) * 1.5f;
    const TextRange expected = click(kShortWords, secondLine);
    EXPECT_GT(expected.location, 10u);
    EXPECT_EQ(span(click(kLongWords, secondLine)), span(expected));
    EXPECT_EQ(span(click(kLongWords, 258)), span({TextField::utf16Length(kLongWords), 0})) << "below the last line";
}

namespace {

// A text view four lines high holding far more (thirty short lines, or the megabyte of words in one
// paragraph) in a form whose content is taller than the form, scrolled 100 points down so that the form
// could take the wheel either way: the view at (20, 200) of the form's content, its text's box from (28, 108)
// in the window. Drawn at scale 2.
class TextViewInAFormTest : public TextEditingTest
{
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        form = ScrollView::create(Rect{0, 0, 320, 480});
        form->setContentSize(Point{320, 1200});
        form->setContentOffset(Point{0, kFormOffset});
        screen->addSubview(form);
        host::text::TextStyle style;
        style.size = TextView::create()->fontSize();
        double height = 0;
        host::text::measureText("lorem", style, nullptr, &height);
        line = static_cast<float>(height);
    }

    static std::vector<std::string> texts()
    {
        std::string lines = "line 1";
        for (int i = 2; i <= 30; ++i)
            lines += "\nline " + std::to_string(i);
        return {lines, kLongWords};
    }

    void hold(const std::string &text)
    {
        if (notes)
            notes->removeFromSuperview();
        form->setContentOffset(Point{0, kFormOffset});
        notes = TextView::create(Rect{20, 200, 200, 4 * line + 16});
        notes->setText(text);
        form->contentView()->addSubview(notes);
    }

    static host::RgbaImage render() { return Compositor::renderTree(Window::main(), 640, 960, 2); }

    // The text's box (the view inset 8 points) in window points.
    Rect box() const
    {
        const Point at = notes->convertToWindow(Point{8, 8});
        return Rect{at.x, at.y, notes->frame().width - 16, notes->frame().height - 16};
    }
    float boxHeight() const { return box().height; }

    // The pixels of the box's rows from `top` to `bottom` points below its top.
    std::vector<uint8_t> shown(const host::RgbaImage &image, float top, float bottom) const
    {
        const Rect b = box();
        std::vector<uint8_t> rows;
        for (int y = static_cast<int>((b.y + top) * 2); y < static_cast<int>((b.y + bottom) * 2); ++y) {
            const uint8_t *row = &image.pixels[static_cast<size_t>(y) * image.width * 4];
            rows.insert(rows.end(), row + static_cast<int>(b.x * 2) * 4, row + static_cast<int>((b.x + b.width) * 2) * 4);
        }
        return rows;
    }

    // The caret drawn inside the box: its left and top in window points.
    std::optional<Point> caret(const host::RgbaImage &image) const
    {
        const Rect b = box();
        for (int y = static_cast<int>(b.y * 2); y < static_cast<int>((b.y + b.height) * 2); ++y) {
            for (int x = static_cast<int>(b.x * 2); x < static_cast<int>((b.x + b.width) * 2); ++x) {
                const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                if (p[0] == 0 && p[1] == 122 && p[2] == 255)
                    return Point{x / 2.0f, y / 2.0f};
            }
        }
        return std::nullopt;
    }

    // The text's ink in a rectangle of window points.
    static int ink(const host::RgbaImage &image, float left, float top, float right, float bottom)
    {
        int count = 0;
        for (int y = static_cast<int>(top * 2); y < static_cast<int>(bottom * 2); ++y)
            for (int x = static_cast<int>(left * 2); x < static_cast<int>(right * 2); ++x)
                count += isInk(image, x, y);
        return count;
    }

    // The wheel turned over the box's middle: what the window answers.
    bool wheel(float notches) const
    {
        const Rect b = box();
        host::WheelEvent event;
        event.x = b.x + b.width / 2;
        event.y = b.y + b.height / 2;
        event.notchesY = notches;
        return Window::main().sendWheel(event, 1);
    }

    // A finger down on the box's middle, moved `dy` points down a few points at a time, and up.
    void drag(float dy) const
    {
        const Rect b = box();
        const Point from{b.x + b.width / 2, b.y + b.height / 2};
        Window::main().sendTouch(TouchPhase::Began, 7, from);
        for (float moved = 0; std::fabs(moved) < std::fabs(dy);) {
            moved += std::copysign(std::min(4.0f, std::fabs(dy - moved)), dy);
            Window::main().sendTouch(TouchPhase::Moved, 7, Point{from.x, from.y + moved});
        }
        Window::main().sendTouch(TouchPhase::Ended, 7, Point{from.x, from.y + dy});
    }

    static constexpr float kFormOffset = 100;
    std::shared_ptr<ScrollView> form;
    std::shared_ptr<TextView> notes;
    float line = 0;
};

TEST_F(TextViewInAFormTest, TheCaretsLineShowsInTheBoxAfterTypingEndHomeAndAClick)
{
    for (const std::string &text : texts()) {
        SCOPED_TRACE(text.size());
        hold(text);
        const size_t length = TextField::utf16Length(text);
        ASSERT_TRUE(notes->becomeFirstResponder());
        const Rect b = box();
        // Taking the keys puts the caret at the end, which shows on the box's last line.
        const std::optional<Point> atEnd = caret(render());
        ASSERT_TRUE(atEnd);
        EXPECT_NEAR(atEnd->y + line, b.y + b.height, 1.0);
        EXPECT_EQ(ink(render(), atEnd->x, atEnd->y, atEnd->x + 8, atEnd->y + line), 0);
        // A letter typed there shows where the caret was, the caret after it.
        press("W");
        host::RgbaImage image = render();
        EXPECT_GT(ink(image, atEnd->x, atEnd->y, atEnd->x + 8, atEnd->y + line), 10);
        const std::optional<Point> typed = caret(image);
        ASSERT_TRUE(typed);
        EXPECT_GT(typed->x, atEnd->x + 4);
        EXPECT_EQ(typed->y, atEnd->y);
        press("BS");

        // Home: at the box's top-left.
        press("Home");
        const std::optional<Point> home = caret(render());
        ASSERT_TRUE(home);
        EXPECT_NEAR(home->x, b.x, 1.0);
        EXPECT_NEAR(home->y, b.y, 1.0);
        // End: on the box's last line again, the text's last: a click on its left puts the caret at its start.
        press("End");
        const std::optional<Point> end = caret(render());
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->y + line, b.y + b.height, 1.0);
        EXPECT_TRUE(Window::main().tapAt(Point{b.x + 1, end->y + line / 2}));
        const size_t lastLine = notes->selectedRange().location;
        EXPECT_LT(lastLine, length);
        EXPECT_GT(lastLine + 40, length) << "a line's worth from the end";
        const std::optional<Point> clicked = caret(render());
        ASSERT_TRUE(clicked);
        EXPECT_NEAR(clicked->x, b.x, 1.0);
        EXPECT_EQ(clicked->y, end->y);
    }
}

TEST_F(TextViewInAFormTest, TheWheelScrollsTheTextUnderItAndTheFormOnceTheTextCannotMoveThatWay)
{
    const float half = View::kWheelNotch / 2;
    for (const std::string &text : texts()) {
        SCOPED_TRACE(text.size());
        hold(text);
        const float h = boxHeight();
        // Resting at its top: half a notch down moves the text up by 20 points, not the form; back up, its head
        // shows again, and the next notch up goes to the form.
        const host::RgbaImage top = render();
        EXPECT_TRUE(wheel(0.5f));
        EXPECT_EQ(form->contentOffset().y, kFormOffset);
        EXPECT_TRUE(shown(render(), 0, h - line - half) == shown(top, half, h - line));
        EXPECT_TRUE(wheel(-0.5f));
        EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h));
        EXPECT_TRUE(wheel(-1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset - View::kWheelNotch) << "the form took it";
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h));

        // Half a notch at a time, every line moves 20 points as drawn, through the text's twenty-six lines
        // below the box or past what was laid out around the megabyte's start, and up again from its end.
        const int steps = text.size() > 10000 ? 80 : static_cast<int>(26 * line / half) - 1;
        const auto scrolls = [&](float notches) {
            host::RgbaImage image = render();
            for (int i = 0; i < steps; ++i) {
                ASSERT_TRUE(wheel(notches));
                ASSERT_EQ(form->contentOffset().y, kFormOffset);
                const host::RgbaImage next = render();
                if (notches > 0)
                    ASSERT_TRUE(shown(next, 0, h - half) == shown(image, half, h)) << "step " << i;
                else
                    ASSERT_TRUE(shown(next, half, h) == shown(image, 0, h - half)) << "step " << i;
                image = next;
            }
        };
        ASSERT_TRUE(wheel(0.5f)); // off the head's ellipsis
        scrolls(0.5f);
        ASSERT_TRUE(notes->becomeFirstResponder());
        scrolls(-0.5f);
        // A letter typed on a line there moves none above it, and taken back leaves every line as it was.
        const Rect b = box();
        EXPECT_TRUE(Window::main().tapAt(Point{b.x + 20, b.y + line * 2.5f}));
        const host::RgbaImage clicked = render();
        const std::optional<Point> at = caret(clicked);
        ASSERT_TRUE(at);
        EXPECT_GT(at->y, b.y + line);
        press("W");
        EXPECT_TRUE(shown(render(), 0, at->y - b.y) == shown(clicked, 0, at->y - b.y));
        press("BS");
        EXPECT_TRUE(shown(render(), 0, h) == shown(clicked, 0, h));
        if (text.size() < 10000) {
            // Not edited now, to the top, which it shows as it did at first.
            EXPECT_TRUE(notes->resignFirstResponder());
            while (form->contentOffset().y == kFormOffset)
                ASSERT_TRUE(wheel(-0.5f));
            form->setContentOffset(Point{0, kFormOffset});
            EXPECT_TRUE(shown(render(), 0, h) == shown(top, 0, h)) << "at the top, unmoved";
        }

        // At the end the next notch down goes to the form, while edited and after giving up the keys, which
        // leaves the text where it was scrolled.
        ASSERT_TRUE(notes->becomeFirstResponder());
        press("End");
        const host::RgbaImage end = render();
        EXPECT_TRUE(wheel(1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset + View::kWheelNotch);
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h) == shown(end, 0, h));
        EXPECT_TRUE(notes->resignFirstResponder());
        EXPECT_TRUE(shown(render(), 0, h - line) == shown(end, 0, h - line)) << "where it was, the caret gone";
        EXPECT_TRUE(wheel(1));
        EXPECT_EQ(form->contentOffset().y, kFormOffset + View::kWheelNotch);
        form->setContentOffset(Point{0, kFormOffset});
        EXPECT_TRUE(shown(render(), 0, h - line) == shown(end, 0, h - line));
    }
}

TEST_F(TextViewInAFormTest, ADragScrollsTheTextAndAClickAfterItLandsOnTheCharacterDrawnThere)
{
    for (const bool editing : {false, true}) {
        for (const std::string &text : texts()) {
            SCOPED_TRACE(text.size());
            hold(text);
            if (editing) {
                ASSERT_TRUE(notes->becomeFirstResponder());
                press("Home");
            }
            const float h = boxHeight();
            const host::RgbaImage top = render();
            // The finger 30 points up: the text follows it, and the caret and the keys stay as they were.
            drag(-30);
            EXPECT_EQ(notes->isFirstResponder(), editing);
            EXPECT_EQ(span(notes->selectedRange()), span({editing ? 0 : TextField::utf16Length(text), 0}));
            EXPECT_EQ(form->contentOffset().y, kFormOffset);
            const host::RgbaImage dragged = render();
            EXPECT_TRUE(shown(dragged, 0, h - line - 30) == shown(top, 30, h - line)) << (editing ? "edited" : "resting");
            EXPECT_FALSE(caret(dragged)) << "the caret's line went up out of the box";

            // A click on the second line shown puts the caret there, where the click landed on it.
            const Rect b = box();
            const Point at{b.x + 15, b.y + line * 1.5f};
            EXPECT_TRUE(Window::main().tapAt(at));
            EXPECT_GT(notes->selectedRange().location, 10u);
            const host::RgbaImage image = render();
            const std::optional<Point> placed = caret(image);
            ASSERT_TRUE(placed);
            EXPECT_NEAR(placed->x, at.x, 4.0);
            EXPECT_LE(placed->y, at.y);
            EXPECT_GT(placed->y + line, at.y);
            EXPECT_TRUE(shown(image, 0, placed->y - b.y) == shown(dragged, 0, placed->y - b.y)) << "nothing moved";
            notes->resignFirstResponder();
        }
    }
}

} // namespace

TEST_F(TextEditingTest, AFieldKeptLaidOutForOneScaleIsLaidOutAnewWhenDrawnAtAnother)
{
    // The hinted advances differ between scales: drawn at 1 and then at 2, a field shows its words where a
    // field drawn at 2 alone shows them, resting and while edited.
    const auto words = [](const host::RgbaImage &image) { return wordStarts(image, 28, 20, 412, 80); };
    for (const bool editing : {false, true}) {
        std::vector<int> seen[2];
        for (const bool first : {true, false}) {
            auto field = add(TextField::create(Rect{10, 10, 200, 30}));
            field->setText(kShortWords.substr(0, 60));
            if (editing) {
                ASSERT_TRUE(field->becomeFirstResponder());
                press("Home");
            }
            if (first)
                Compositor::renderTree(Window::main(), 320, 480, 1);
            seen[first] = words(Compositor::renderTree(Window::main(), 640, 960, 2));
            field->removeFromSuperview();
        }
        EXPECT_GE(seen[false].size(), 5u);
        EXPECT_EQ(seen[true], seen[false]) << (editing ? "edited" : "resting");
    }
}

TEST_F(TextEditingTest, AChangeMadeBetweenDrawsIsDrawnAsInAViewMadeWithIt)
{
    // What a field or a text view keeps laid out between draws gives way to each change of what it shows:
    // one drawn before the change and after it shows what one drawn only after it shows.
    const auto seen = [] {
        const host::RgbaImage image = Compositor::renderTree(Window::main(), 640, 960, 2);
        std::vector<uint8_t> box; // (10, 10) to (210, 70), at scale 2
        for (int y = 20; y < 140; ++y)
            box.insert(box.end(), &image.pixels[(static_cast<size_t>(y) * image.width + 20) * 4],
                       &image.pixels[(static_cast<size_t>(y) * image.width + 420) * 4]);
        return box;
    };
    const Color red{1, 0, 0, 1};
    const struct
    {
        const char *what;
        std::function<void(TextField &)> field;
        std::function<void(TextView &)> view;
    } changes[] = {
        {"typing at the start",
         [](TextField &f) {
             f.setSelectedRange(TextRange{0, 0});
             f.insertText("x");
         },
         [](TextView &v) {
             v.setSelectedRange(TextRange{0, 0});
             v.insertText("x");
         }},
        {"a text set", [](TextField &f) { f.setText("ipsum dolor"); }, [](TextView &v) { v.setText("ipsum\ndolor"); }},
        {"the font", [](TextField &f) { f.setFont("", 12); }, [](TextView &v) { v.setFont("", 20); }},
        {"the colour", [&](TextField &f) { f.setTextColor(red); }, [&](TextView &v) { v.setTextColor(red); }},
        {"the box", [](TextField &f) { f.setFrame(Rect{10, 10, 40, 30}); },
         [](TextView &v) { v.setFrame(Rect{10, 10, 50, 60}); }},
        {"secure entry", [](TextField &f) { f.setSecureTextEntry(true); }, nullptr},
        {"the placeholder", [](TextField &f) { f.setPlaceholder("Password"); }, nullptr},
    };
    for (const auto &change : changes) {
        for (const bool editing : {false, true}) {
            for (const std::string text : {"lorem ipsum", ""}) {
                std::vector<uint8_t> shown[2];
                for (const bool drawnBefore : {true, false}) {
                    auto field = add(TextField::create(Rect{10, 10, 200, 30}));
                    field->setPlaceholder("Account");
                    field->setText(text);
                    if (editing) {
                        ASSERT_TRUE(field->becomeFirstResponder());
                    }
                    if (drawnBefore)
                        seen();
                    change.field(*field);
                    shown[drawnBefore] = seen();
                    field->removeFromSuperview();
                }
                EXPECT_TRUE(shown[true] == shown[false]) << "a field: " << change.what << (editing ? ", edited" : "")
                                                         << ", holding \"" << text << "\"";
            }
            if (!change.view)
                continue;
            std::vector<uint8_t> shown[2];
            for (const bool drawnBefore : {true, false}) {
                auto notes = add(TextView::create(Rect{10, 10, 200, 60}));
                notes->setText("lorem ipsum\ndolor");
                if (editing) {
                    ASSERT_TRUE(notes->becomeFirstResponder());
                }
                if (drawnBefore)
                    seen();
                change.view(*notes);
                shown[drawnBefore] = seen();
                notes->removeFromSuperview();
            }
            EXPECT_TRUE(shown[true] == shown[false]) << "a text view: " << change.what << (editing ? ", edited" : "");
        }
    }
}

TEST(CharacterBoundaryTest, AStretchBeginsAndEndsBetweenTheTextsCharacters)
{
    // Whole sequences and broken ones: a lead byte short of its continuation bytes, continuation bytes with
    // no lead, and one after a whole sequence (a character of its own). Past the end is the end.
    const std::string texts[] = {"a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80" "c", "a\xE4\xB8" "b", "\x80\x80" "a\xC3\xA9\x80\x80" "b"};
    for (const std::string &text : texts) {
        std::vector<size_t> boundaries{0};
        for (size_t i = 0; i < text.size();)
            boundaries.push_back(i += TextSelection::characterAt(text, i));
        for (size_t at = 0; at <= text.size() + 2; ++at) {
            const size_t inside = std::min(at, text.size());
            const auto after = std::lower_bound(boundaries.begin(), boundaries.end(), inside);
            const size_t before = *after == inside ? inside : *std::prev(after);
            EXPECT_EQ(host::text::characterBoundaryAtOrBefore(text, at), before) << text.size() << " bytes, at " << at;
            EXPECT_EQ(host::text::characterBoundaryAtOrAfter(text, at), *after) << text.size() << " bytes, at " << at;
        }
    }
}

// A text in either direction, or in both: a field lays out a stretch of it in the whole text's direction,
// keeps the caret in view by where it is drawn, and takes a click on the character drawn there.
namespace {

const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // shalom
const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"; // salam

// `words` again and again, to `bytes` or just past.
std::string repeated(const std::string &words, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += words;
    return text;
}

struct DirectedText
{
    std::string what;
    std::string text;
    bool rightToLeft = false;
};

// Latin; "a" then Hebrew and Latin words (left to right, the stretch around its end starting with Hebrew);
// "a" then Arabic and Latin words; Hebrew first, then Latin and Hebrew words (right to left, its end at the
// left): each of about 300 bytes and of 4 KB.
std::vector<DirectedText> directedTexts()
{
    std::vector<DirectedText> texts;
    for (const size_t bytes : {300, 4096}) {
        const std::string size = bytes < 1024 ? ", 300 B" : ", 4 KB";
        texts.push_back({"Latin" + size, repeated("lorem ipsum ", bytes)});
        texts.push_back({"a, then Hebrew and Latin" + size, "a" + repeated(kHebrew + " abc ", bytes)});
        texts.push_back({"a, then Arabic and Latin" + size, "a" + repeated(kArabic + " abc ", bytes)});
        texts.push_back({"Hebrew first, then Latin and Hebrew" + size, repeated(kHebrew + " abc ", bytes), true});
    }
    return texts;
}

host::RgbaImage rendered()
{
    return Compositor::renderTree(Window::main(), 640, 960, 2);
}

} // namespace

TEST_F(TextEditingTest, WhatIsTypedShowsBesideTheCaretAndTheKeysKeepTheCaretInTheFieldInEitherDirection)
{
    // At scale 2: the field at (10, 10), 200 x 30 points. Ink that `typed` has and `before` had not, within
    // `reach` points of `x` (the caret is blue, not ink).
    const auto newInk = [](const host::RgbaImage &before, const host::RgbaImage &typed, float x, float reach) {
        int count = 0;
        for (int y = 20; y < 80; ++y) {
            for (int px = std::max(20, static_cast<int>(x - reach) * 2); px < std::min(420, static_cast<int>(x + reach) * 2); ++px)
                count += isInk(typed, px, y) && !isInk(before, px, y);
        }
        return count;
    };
    for (const DirectedText &t : directedTexts()) {
        SCOPED_TRACE(t.what);
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(t.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        host::RgbaImage before = rendered();
        press("QQQQ");
        const host::RgbaImage typed = rendered();
        const float caret = caretAt(typed, 25);
        EXPECT_GE(caret, 10);
        EXPECT_LE(caret, 208);
        EXPECT_GT(newInk(before, typed, caret, 60), 100) << "typed at the end";

        // In the middle too, away from the text's ends; the field slides no further than the typed text needs,
        // so taken back it shows what it showed.
        EXPECT_TRUE(Window::main().tapAt(Point{110, 25}));
        before = rendered();
        const float clicked = caretAt(before, 25);
        EXPECT_NEAR(clicked, 110, 10);
        press("QQ");
        EXPECT_GT(newInk(before, rendered(), clicked, 40), 50) << "typed in the middle";
        press("BS");
        press("BS");
        const host::RgbaImage back = rendered();
        EXPECT_NEAR(caretAt(back, 25), clicked, 0.5) << "typed in the middle and taken back";
        expectSameWords(wordStarts(back, 28, 20, 412, 80), wordStarts(before, 28, 20, 412, 80),
                        "typed in the middle and taken back");

        for (const char *key : {"End", "Left", "Home"}) {
            press(key);
            const float at = caretAt(rendered(), 25);
            EXPECT_GE(at, 10) << "after " << key;
            EXPECT_LE(at, 208) << "after " << key;
        }

        // The text pasted at its start: the caret after the paste, at the edge on the side of the text's end,
        // with the paste beside it.
        Pasteboard::general().setString(t.text);
        press("^V");
        const float pasted = caretAt(rendered(), 25);
        EXPECT_NEAR(pasted, t.rightToLeft ? 12 : 204, 2) << "pasted";
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, AClickLandsOnTheCharacterDrawnThereInEitherDirection)
{
    // The character drawn under the click stands after the caret or before it: Shift+Right or Shift+Left
    // then tints the place clicked.
    const auto tinted = [](const host::RgbaImage &image, float x) {
        for (int y = 24; y < 76; ++y) {
            for (int px = static_cast<int>(x * 2) - 2; px <= static_cast<int>(x * 2) + 2; ++px) {
                if (isTint(image, px, y))
                    return true;
            }
        }
        return false;
    };
    const auto landsOnWhatIsDrawn = [&](TextField &field, float x) {
        EXPECT_TRUE(Window::main().tapAt(Point{x, 25}));
        EXPECT_TRUE(field.isFirstResponder());
        const TextRange caret = field.selectedRange();
        bool drawn = false;
        for (const char *key : {"S-Right", "S-Left"}) {
            field.setSelectedRange(caret);
            press(key);
            drawn = drawn || tinted(rendered(), x);
        }
        field.setSelectedRange(caret);
        return drawn;
    };
    std::vector<DirectedText> texts = directedTexts();
    texts.push_back({"three Hebrew words, narrower than the field", kHebrew + " " + kHebrew + " " + kHebrew, true});
    for (const DirectedText &t : texts) {
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(t.text);
        // At rest, away from the ellipsis at the head's end: the characters it hides show once edited.
        for (const float x : {110.0f, 140.0f}) {
            EXPECT_TRUE(landsOnWhatIsDrawn(*field, x)) << t.what << ": at rest, at " << x;
            field->resignFirstResponder();
        }
        ASSERT_TRUE(field->becomeFirstResponder());
        for (const float x : {110.0f, 140.0f, 180.0f})
            EXPECT_TRUE(landsOnWhatIsDrawn(*field, x)) << t.what << ": edited at the end, at " << x;
        field->removeFromSuperview();
    }
}

TEST_F(TextEditingTest, AFieldRunsAsItsWholeTextAtRestAndEditedAsOneHoldingAShortTextWithTheSameEnds)
{
    // The words in the 150 points of the field's box on the side its text starts from (the head at rest ends
    // in an ellipsis at the other, where the edited line shows what it hides).
    const auto startWords = [](const host::RgbaImage &image, bool rightToLeft) {
        return rightToLeft ? wordStarts(image, 112, 20, 412, 80) : wordStarts(image, 28, 20, 328, 80);
    };
    struct Look
    {
        std::vector<int> resting, tail, home;
    };
    const auto look = [&](const std::string &text, bool rightToLeft) {
        Look seen;
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(text);
        seen.resting = startWords(rendered(), rightToLeft);
        EXPECT_TRUE(field->becomeFirstResponder());
        seen.tail = wordStarts(rendered(), 28, 20, 412, 80);
        press("Home");
        seen.home = startWords(rendered(), rightToLeft);
        field->removeFromSuperview();
        return seen;
    };
    const std::string digits = "12 ";
    const std::string hebrewWords = kHebrew + " abc ";
    const struct
    {
        const char *what;
        std::string shortText, longText;
        bool rightToLeft;
    } texts[] = {
        {"Hebrew first", repeated(hebrewWords, 300), repeated(hebrewWords, 4096), true},
        {"a, then Hebrew", "a" + repeated(hebrewWords, 300), "a" + repeated(hebrewWords, 4096), false},
        {"Latin", repeated("ab cd ", 300), repeated("ab cd ", 4096), false},
        // Pango would take the head of 2 KB of digits and spaces alone as left to right.
        {"digits, then Hebrew after 3 KB", repeated(digits, 300) + kHebrew, repeated(digits, 3072) + kHebrew, true},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.what);
        const Look expected = look(t.shortText, t.rightToLeft);
        const Look seen = look(t.longText, t.rightToLeft);
        expectSameWords(seen.resting, expected.resting, "at rest");
        expectSameWords(seen.tail, expected.tail, "edited at its end");
        expectSameWords(seen.home, expected.home, "edited at its start");
        expectSameWords(expected.home, expected.resting, "edited at its start as at rest");
    }

    // Edits that give the text another first strong character turn the field as it turns a field set with
    // the edited text: typing one into a text with none, typing one before the first, and deleting the first.
    const struct
    {
        const char *what;
        std::string text;
        std::vector<std::string> keys;
        bool rightToLeft;
    } edits[] = {
        {"Hebrew typed after digits", repeated(digits, 300), {"End", kHebrew}, true},
        {"Hebrew typed before Latin", repeated("ab cd ", 300), {"Home", kHebrew + " "}, true},
        {"Hebrew deleted before Latin", repeated(hebrewWords, 300), {"Home", "Del", "Del", "Del", "Del"}, false},
        {"Latin deleted before digits and Hebrew", "ab " + repeated(digits, 300) + kHebrew, {"Home", "Del", "Del"}, true},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        auto field = add(TextField::create(Rect{10, 10, 200, 30}));
        field->setText(e.text);
        ASSERT_TRUE(field->becomeFirstResponder());
        rendered();
        for (const std::string &key : e.keys) {
            press(key);
            rendered();
        }
        field->resignFirstResponder();
        const std::vector<int> edited = startWords(rendered(), e.rightToLeft);
        const std::string text = field->text();
        field->removeFromSuperview();
        expectSameWords(edited, look(text, e.rightToLeft).resting, "at rest after the edit");
    }
}

TEST(ParagraphDirectionTest, AnEditKeepsTheDirectionAndFirstStrongCharacterThatTheEditedTextHas)
{
    using host::text::Direction;
    using host::text::ParagraphDirection;
    // Strong characters: Latin and Hebrew letters, and Arabic ones (AL). Digits, spaces, marks, an isolate's
    // controls and broken UTF-8 are not; a character inside an isolate counts.
    const std::string hebrew = kHebrew, arabic = kArabic, rli = "\xE2\x81\xA7", pdi = "\xE2\x81\xA9";
    const struct
    {
        const char *what;
        std::string text;
        size_t start, end;
        std::string replacement;
    } edits[] = {
        {"after the first strong character", "12 ab" + hebrew, 5, 5, hebrew},
        {"Hebrew typed before Latin", "12 ab", 0, 0, hebrew},
        {"digits typed before Latin", "12 ab", 3, 3, "345 "},
        {"Arabic typed between neutrals before Hebrew", "12 , " + hebrew, 2, 2, arabic},
        {"the first deleted, Latin next", hebrew + "  ab", 0, 2, ""},
        {"the first replaced by digits, nothing next", "a 12", 0, 1, "9"},
        {"the first replaced by Hebrew", "ab", 0, 1, hebrew},
        {"a neutral text typed into", "12 34", 5, 5, "x"},
        {"a neutral text: a neutral typed", "12 34", 2, 2, " 5"},
        {"a neutral text: a deletion", "12 34", 1, 3, ""},
        {"an isolate's Hebrew counts", "1 ", 2, 2, rli + hebrew + pdi + "b"},
        {"a lead byte set by program meets its continuation bytes", "1 \xD7 2", 3, 3, "\xA9"},
        {"continuation bytes meet a lead byte before them", "1 \xD7", 3, 3, "\xA9 a"},
        {"a broken byte deleted between a lead and its continuation", "1 \xD7\x01\xA9 a", 3, 4, ""},
        {"the whole text replaced", "ab", 0, 2, "  "},
        {"into an empty text", "", 0, 0, arabic},
    };
    for (const auto &e : edits) {
        ParagraphDirection direction(e.text);
        const std::string edited = e.text.substr(0, e.start) + e.replacement + e.text.substr(e.end);
        direction.edited(edited, e.start, e.end, e.replacement.size());
        const ParagraphDirection read(edited);
        EXPECT_EQ(direction.direction(), read.direction()) << e.what;
        EXPECT_EQ(direction.strongAt(), read.strongAt()) << e.what;
    }
    EXPECT_EQ(ParagraphDirection("1 " + arabic).direction(), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection(rli + hebrew + pdi + "b").direction(), Direction::RightToLeft);
    EXPECT_EQ(ParagraphDirection("1\xCC\x81 \xD7\xA9").strongAt(), 4u) << "past a combining mark";
    EXPECT_EQ(ParagraphDirection("12 \xD7").strongAt(), std::string::npos);
    EXPECT_EQ(ParagraphDirection("12 \xD7").direction(), Direction::LeftToRight);
}
