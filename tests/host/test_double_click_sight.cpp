// A double click's later press against what comes into sight and goes out of it (views unhidden and
// hidden, not only put on the window and taken off), a scroll between the clicks, and a screen that makes
// another the window's root: rows of clicks at one place on the ManualClock, each press held 0.08 s
// (DECISIONS D49).
#include "dispatch/Clock.h"
#include "gl/GLSurface.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "support/PointerClick.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace host::ui;

namespace {

constexpr double kHold = 0.08;

class DoubleClickSightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::Clock::setCurrent(&clock);
        Window::main().setFrame(Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        Window::main().setRootViewController(nullptr);
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        host::Clock::setCurrent(nullptr);
    }

    // One press and release at `at`, the window laid out after each as a frame would; whether the press was
    // taken.
    bool click(const Point &at)
    {
        const bool taken = testsupport::pointerClick(at, 2, [this] {
            Window::main().layoutIfNeeded();
            clock.advance(kHold);
        });
        Window::main().layoutIfNeeded();
        return taken;
    }

    // Clicks at `at`, `gaps` seconds from each release to the next press, and what each acted on: what it
    // added to `log`, or '-' where it added nothing.
    std::string clicks(const Point &at, const std::vector<double> &gaps, std::string &log,
                       const std::function<void(size_t)> &between = nullptr)
    {
        std::string acted;
        for (size_t i = 0; i <= gaps.size(); ++i) {
            if (i > 0) {
                if (between) {
                    between(i);
                }
                clock.advance(gaps[i - 1]);
            }
            const size_t before = log.size();
            click(at);
            acted += log.size() > before ? log.substr(before) : std::string("-");
        }
        return acted;
    }

    static std::shared_ptr<Button> button(const std::string &title, std::string &log, char mark,
                                          std::function<void()> also = nullptr)
    {
        auto made = Button::create(title, Rect{100, 200, 120, 40});
        made->setAction([&log, mark, also] {
            log += mark;
            if (also) {
                also();
            }
        });
        return made;
    }

    static constexpr Point kAt{160, 220}; // the centre of every button here

    host::ManualClock clock;
};

// A view that takes touches and toggles a mark inside itself at each release; the mark takes touches too
// (and hands them on to the toggle, as a plain view does), as a check box's tick may.
class Toggle : public View
{
public:
    static std::shared_ptr<Toggle> create(std::string &log)
    {
        auto made = std::shared_ptr<Toggle>(new Toggle(log));
        made->mark = View::create(Rect{40, 10, 40, 20});
        made->mark->setHidden(true);
        made->addSubview(made->mark);
        return made;
    }
    void touchesBegan(const std::vector<Touch> &) override {}
    void touchesEnded(const std::vector<Touch> &) override
    {
        m_log += 't';
        mark->setHidden(!mark->isHidden());
    }
    std::shared_ptr<View> mark;

private:
    explicit Toggle(std::string &log)
        : View(Rect{100, 200, 120, 40})
        , m_log(log)
    {
    }
    std::string &m_log;
};

// A view that shows a highlight over itself while pressed, which takes touches, and acts at its release.
class Highlighting : public View
{
public:
    static std::shared_ptr<Highlighting> create(std::string &log)
    {
        auto made = std::shared_ptr<Highlighting>(new Highlighting(log));
        made->highlight = View::create(Rect{0, 0, 120, 40});
        made->highlight->setHidden(true);
        made->addSubview(made->highlight);
        return made;
    }
    void touchesBegan(const std::vector<Touch> &) override { highlight->setHidden(false); }
    void touchesEnded(const std::vector<Touch> &) override
    {
        highlight->setHidden(true);
        m_log += 'h';
    }
    void touchesCancelled(const std::vector<Touch> &) override { highlight->setHidden(true); }
    std::shared_ptr<View> highlight;

private:
    explicit Highlighting(std::string &log)
        : View(Rect{100, 200, 120, 40})
        , m_log(log)
    {
    }
    std::string &m_log;
};

// Presses 0.2 s and 0.28 s apart, held 0.08 s: 0.12 s and 0.2 s from each release to the next press.
TEST_F(DoubleClickSightTest, WhatAClickUnhidesIsNewAndWhatItHidesUncoversWhatIsUnseen)
{
    enum class Setup
    {
        Faces,          // two faces in one place; each one's button hides it and unhides the other
        ListOverButton, // a list over a button, whose row hides it
        Plain,          // a plain button
        UnhidesElsewhere, // a button that unhides (or hides) a panel beside it
        Highlight,      // a view that shows a highlight over itself while pressed
        Toggle,         // a view that shows and hides a mark inside itself, at each release
        Alpha,          // a clear panel over the button whose button makes it opaque
        HiddenAndShown, // a button that hides and shows itself again, as a row rebuilt alike
        OffWindow,      // a panel unhidden while on no window, then put over the button by the same click
        FromHiddenHolder, // a panel moved by the click out of a hidden view onto the window
        MovedOutOfWhatCame, // a panel in a view the click put on the window, moved out of it by program
    };
    struct Case
    {
        const char *what;
        Setup setup;
        std::vector<double> gaps;
        // 'r' 注册新账号, 'l' 已有账号，去登录, 'a' a row of the list, 'u' the button under the list or panel,
        // 'p' a plain button, 'e' the button that unhides elsewhere, 'h' the highlighting view, 't' the
        // toggle, 'x' the panel's button, 'b' the button that hides and shows itself, '-' nothing.
        std::string acted;
        const char *shownAtEnd = nullptr; // the face shown after the clicks
    };
    const Case cases[] = {
        {"注册新账号: a double click", Setup::Faces, {0.12}, "r-", "register"},
        {"注册新账号: a triple click, presses 0.2 s apart", Setup::Faces, {0.12, 0.12}, "r--", "register"},
        {"注册新账号: a triple click, presses 0.28 s apart", Setup::Faces, {0.2, 0.2}, "r--", "register"},
        {"注册新账号: a double click, then a click 0.6 s after", Setup::Faces, {0.12, 0.6}, "r-l", "login"},
        {"a row of the list over a button: a double click, then a click 0.6 s after", Setup::ListOverButton,
         {0.12, 0.6}, "a-u"},
        {"a plain button: a triple click", Setup::Plain, {0.12, 0.12}, "ppp"},
        {"a button that unhides a panel beside it: a triple click", Setup::UnhidesElsewhere, {0.12, 0.12}, "eee"},
        {"a view highlighted while pressed: a triple click", Setup::Highlight, {0.12, 0.12}, "hhh"},
        {"a toggle whose mark shows inside it: a triple click", Setup::Toggle, {0.12, 0.12}, "ttt"},
        {"a clear panel made opaque: a double click", Setup::Alpha, {0.12}, "xx"},
        {"a button hidden and shown again by its click: a double click, then a click 0.6 s after",
         Setup::HiddenAndShown, {0.12, 0.6}, "b-b"},
        {"a panel unhidden on no window, then put on it: a double click, then a click 0.6 s after",
         Setup::OffWindow, {0.12, 0.6}, "u-x"},
        {"a panel moved out of a hidden view: a double click, then a click 0.6 s after", Setup::FromHiddenHolder,
         {0.12, 0.6}, "u-x"},
        {"a panel moved out of the view that came with it: a double click, then a click 0.6 s after",
         Setup::MovedOutOfWhatCame, {0.12, 0.6}, "u-x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        auto screen = View::create(Rect{0, 0, 320, 480});
        Window::main().addSubview(screen);
        std::shared_ptr<View> loginFace, registerFace;
        std::function<void(size_t)> between; // before each later press
        switch (c.setup) {
        case Setup::Faces: {
            loginFace = View::create(Rect{0, 0, 320, 480});
            registerFace = View::create(Rect{0, 0, 320, 480});
            registerFace->setHidden(true);
            View *login = loginFace.get(), *reg = registerFace.get();
            loginFace->addSubview(button("注册新账号", log, 'r', [login, reg] {
                login->setHidden(true);
                reg->setHidden(false);
            }));
            registerFace->addSubview(button("已有账号，去登录", log, 'l', [login, reg] {
                reg->setHidden(true);
                login->setHidden(false);
            }));
            screen->addSubview(loginFace);
            screen->addSubview(registerFace);
            break;
        }
        case Setup::ListOverButton: {
            screen->addSubview(button("登录", log, 'u'));
            auto list = View::create(Rect{90, 150, 140, 200});
            View *shown = list.get();
            auto row = button("vantor01", log, 'a', [shown] { shown->setHidden(true); });
            row->setFrame(Rect{10, 50, 120, 40});
            list->addSubview(row);
            screen->addSubview(list);
            break;
        }
        case Setup::Plain:
            screen->addSubview(button("Plain", log, 'p'));
            break;
        case Setup::UnhidesElsewhere: {
            auto panel = View::create(Rect{0, 0, 320, 100});
            panel->setHidden(true);
            View *beside = panel.get();
            screen->addSubview(panel);
            screen->addSubview(button("More", log, 'e', [beside] { beside->setHidden(!beside->isHidden()); }));
            break;
        }
        case Setup::Highlight:
            screen->addSubview(Highlighting::create(log));
            break;
        case Setup::Toggle:
            screen->addSubview(Toggle::create(log));
            break;
        case Setup::Alpha: {
            auto panel = View::create(Rect{0, 0, 320, 480});
            panel->setAlpha(0);
            View *clear = panel.get();
            panel->addSubview(button("×", log, 'x', [clear] { clear->setAlpha(1); }));
            screen->addSubview(panel);
            break;
        }
        case Setup::HiddenAndShown: {
            auto again = button("Row", log, 'b');
            View *self = again.get();
            again->setAction([&log, self] {
                log += 'b';
                self->setHidden(true);
                self->setHidden(false);
            });
            screen->addSubview(again);
            break;
        }
        case Setup::OffWindow:
        case Setup::FromHiddenHolder: {
            auto panel = View::create(Rect{0, 0, 320, 480});
            panel->addSubview(button("×", log, 'x'));
            auto holder = View::create(Rect{0, 0, 320, 480});
            holder->setHidden(true);
            if (c.setup == Setup::OffWindow) {
                panel->setHidden(true);
            } else {
                holder->addSubview(panel);
                screen->addSubview(holder);
            }
            View *top = screen.get();
            screen->addSubview(button("Under", log, 'u', [panel, top] {
                panel->setHidden(false);
                top->addSubview(panel);
            }));
            break;
        }
        case Setup::MovedOutOfWhatCame: {
            auto holder = View::create(Rect{0, 0, 320, 480});
            auto panel = View::create(Rect{0, 0, 320, 480});
            panel->addSubview(button("×", log, 'x'));
            holder->addSubview(panel);
            View *top = screen.get();
            screen->addSubview(button("Under", log, 'u', [holder, top] { top->addSubview(holder); }));
            // It keeps the time it came with the holder.
            between = [panel, top](size_t press) {
                if (press == 1) {
                    top->addSubview(panel);
                }
            };
            break;
        }
        }
        clock.advance(1); // all of it up a while
        EXPECT_EQ(clicks(kAt, c.gaps, log, between), c.acted);
        if (c.shownAtEnd) {
            const bool registerShown = !registerFace->isHidden() && loginFace->isHidden();
            EXPECT_EQ(registerShown ? "register" : "login", std::string(c.shownAtEnd));
        }
        screen->removeFromSuperview();
        clock.advance(1);
    }
}

// A button that another window held a moment before the first press, in a view that has been on the main
// window since then: what that window counted means nothing to this one, and both clicks act.
TEST_F(DoubleClickSightTest, AViewFromAnotherWindowIsAsOldAsItsArrivalHere)
{
    std::string log;
    const std::shared_ptr<Window> other = Window::create(Rect{0, 0, 320, 480});
    // That window's count runs far ahead of the main one's, whatever the tests before this one put there.
    const auto passing = View::create();
    for (int i = 0; i < 200000; ++i) {
        other->addSubview(passing);
        passing->removeFromSuperview();
    }
    auto holder = View::create(Rect{0, 0, 320, 480});
    other->addSubview(holder);
    holder->addSubview(button("Plain", log, 'p'));
    Window::main().addSubview(holder);
    clock.advance(0.05);
    EXPECT_EQ(clicks(kAt, {0.12}, log), "pp");
}

// A list of numbered rows, 44 points each, whose selection logs the row's number.
class NumberedRows : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit NumberedRows(std::string &log)
        : m_log(log)
    {
    }
    int numberOfRowsInSection(TableView &, int) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &table, const IndexPath &path) override
    {
        std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::create("row");
        }
        cell->setTag(path.row);
        return cell;
    }
    // Rebuilds the list, as the login's remembered accounts do: every row is new to the window.
    void didSelectRowAtIndexPath(TableView &table, const IndexPath &path) override
    {
        m_log += "[" + std::to_string(path.row) + "]";
        table.reloadData();
    }

private:
    std::string &m_log;
};

// Between two quick clicks at one place the wheel turns: the second press is a first one and acts on the row
// under the pointer, whether the scroll moved it there or brought it in. A turn no view takes changes nothing.
TEST_F(DoubleClickSightTest, AWheelTurnAViewTakesEndsTheClicks)
{
    enum class Wheel { OverTheList, AtTheListsEnd, OverAPlainView };
    struct Case
    {
        const char *what;
        Wheel wheel;
        float notches;
        bool moved; // the turn scrolled the list
        bool taken; // what sendWheel answers
    };
    const Case cases[] = {
        {"three notches down the list", Wheel::OverTheList, 3, true, true},
        {"a turn up at the list's top", Wheel::AtTheListsEnd, -3, false, true},
        {"a turn over a view that does not scroll", Wheel::OverAPlainView, 3, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        auto rows = std::make_shared<NumberedRows>(log);
        auto list = TableView::create(Rect{0, 0, 320, 400});
        list->setDataSource(rows);
        list->setDelegate(rows);
        list->reloadData();
        Window::main().addSubview(list);
        auto plain = View::create(Rect{0, 400, 320, 80});
        Window::main().addSubview(plain);
        Window::main().layoutIfNeeded();
        clock.advance(1);
        // Row 4. Its click rebuilds the list, so without the scroll the second press would be dropped.
        const Point at{160, 200};
        std::string acted = clicks(at, {0.15}, log, [&](size_t) {
            host::WheelEvent turn; // in surface pixels, two a point
            turn.x = 320;
            turn.y = c.wheel == Wheel::OverAPlainView ? 880 : 400;
            turn.notchesY = c.notches;
            EXPECT_EQ(Window::main().sendWheel(turn, 2), c.taken);
            Window::main().layoutIfNeeded();
            EXPECT_EQ(list->contentOffset().y, c.moved ? 120 : 0);
        });
        const std::string second = c.moved ? "[7]" : "[4]";
        EXPECT_EQ(acted, "[4]" + (c.taken ? second : std::string("-")));
        list->removeFromSuperview();
        plain->removeFromSuperview();
        clock.advance(1);
    }
}

// A click whose action makes another screen the window's root, with a button in the same place: its quick
// second press takes nothing, alone on the window or beside another view, and a click 0.6 s after reaches
// the new root. A window with no view takes clicks and double clicks without harm.
TEST_F(DoubleClickSightTest, AScreenThatAClickMakesTheRootIsNewToItsNextPress)
{
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside another view" : "the root alone on the window");
        std::string log;
        auto first = ViewController::create();
        auto second = ViewController::create();
        second->view()->addSubview(button("进入游戏", log, 'b'));
        first->view()->addSubview(button("登录", log, 'a', [second] { Window::main().setRootViewController(second); }));
        Window::main().setRootViewController(first);
        std::shared_ptr<View> other;
        if (beside) {
            other = View::create(Rect{0, 0, 10, 10});
            Window::main().addSubview(other);
        }
        clock.advance(1);
        EXPECT_EQ(clicks(kAt, {0.12, 0.6}, log), "a-b");
        EXPECT_EQ(Window::main().rootViewController(), second.get());
        Window::main().setRootViewController(nullptr);
        if (other) {
            other->removeFromSuperview();
        }
        clock.advance(1);
    }

    ASSERT_TRUE(Window::main().subviews().empty());
    std::string none;
    EXPECT_EQ(clicks(kAt, {0.12, 0.12}, none), "---");
}

} // namespace
