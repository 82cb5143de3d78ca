// The desktop's editing keys in the text fields and the text view: a caret and a selection on whole
// characters, every edit asked of the field's handlers with the range it replaces, copy, cut and paste
// through the general pasteboard, clicks that place the caret, the keys held by an alert or brought into
// sight as typing is, and the caret and the selection drawn where they are.
#include "TextEditingTest.h"

#include <set>

using namespace texttest;

namespace {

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
// cluster ends in a sign of a script written with them, Backspace takes that sign alone. The arrows go the way
// they point: in a text that runs right to left (a Hebrew or Arabic cluster at its start), Right steps back. Each cluster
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
                const bool rightToLeft =
                    host::text::ParagraphDirection(text).direction() == host::text::Direction::RightToLeft;
                const std::string back = rightToLeft ? "Right" : "Left";
                const std::string on = rightToLeft ? "Left" : "Right";
                EXPECT_EQ(edit({before + cluster, 0}, {"BS"}),
                          std::make_tuple(leading + row.afterBackspace + place.after, span({before + kept, 0}),
                                          heardInField({{before + kept, cluster - kept}})))
                    << "Backspace after it";
                EXPECT_EQ(edit({before, 0}, {"Del"}), std::make_tuple(leading + place.after, span({before, 0}),
                                                                      heardInField({{before, cluster}})))
                    << "Delete before it";
                EXPECT_EQ(edit({before + cluster, 0}, {back}), std::make_tuple(text, span({before, 0}), heardInField({})))
                    << back << " over it";
                EXPECT_EQ(edit({before, 0}, {on}), std::make_tuple(text, span({before + cluster, 0}), heardInField({})))
                    << on << " over it";
                EXPECT_EQ(edit({before, 0}, {"S-" + on}), std::make_tuple(text, span({before, cluster}), heardInField({})))
                    << "Shift+" << on << " selects it whole";
                EXPECT_EQ(edit({before + cluster, 0}, {back, "x"}),
                          std::make_tuple(leading + "x" + row.cluster + place.after, span({before + 1, 0}),
                                          heardInField({{before, 0}})))
                    << "a letter typed after " << back << " goes before it";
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

// A long run of marks is drawn in smaller pieces than the keys step over: a click anywhere on it puts the
// caret on a stop of the keys, in a field and in a text view.
TEST_F(TextEditingTest, AClickOnALongRunOfMarksLandsWhereTheKeysStop)
{
    std::string text = "a";
    for (int i = 0; i < 3000; ++i)
        text += "\u0301";
    text += "b";
    const auto clicks = [&](const std::shared_ptr<View> &view, const std::function<TextRange()> &selected) {
        std::set<size_t> landed;
        for (float x = 14; x < 206; x += 3) {
            press("End");
            EXPECT_TRUE(Window::main().tapAt(Point{x, 25}));
            const std::optional<size_t> at = TextSelection::byteOffset(text, selected().location);
            ASSERT_TRUE(at);
            EXPECT_EQ(host::text::caretPositionAtOrBefore(text, *at), *at) << "clicked at " << x;
            landed.insert(*at);
        }
        EXPECT_GT(landed.size(), 2u) << "the clicks land on more than one piece";
        view->removeFromSuperview();
    };
    auto field = add(TextField::create(Rect{10, 10, 200, 30}));
    field->setText(text);
    ASSERT_TRUE(field->becomeFirstResponder());
    clicks(field, [&] { return field->selectedRange(); });
    auto view = add(TextView::create(Rect{10, 10, 200, 100}));
    view->setText(text);
    ASSERT_TRUE(view->becomeFirstResponder());
    clicks(view, [&] { return view->selectedRange(); });
}
