// A paste reads the desktop's clipboard from its owner, another program on the display, within a bound: an
// owner that never answers, or dies before it does, costs the paste and not the game; a large text sent in
// pieces and a Latin-1 one come whole; our own copy comes back without asking while the window is not polled.
// A program that asks for the clipboard we hold and destroys the window the answer should go to costs a line,
// not the game.
#include "gl/GlfwWindowSurface.h"
#include "gl/X11Clipboard.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"

#include "support/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

// GLFW's connection to the X server (glfw3native.h declares it, but would need the Xrandr headers too).
extern "C" Display *glfwGetX11Display(void);

namespace {

using Clock = std::chrono::steady_clock;

// Another program on the display: it takes the CLIPBOARD and answers requests for it as `Answer` says, on a
// thread and an X connection of its own, so that it answers while the test's main thread waits in a paste.
class ClipboardOwner {
public:
    enum class Answer {
        Never,           // takes every request and answers none
        DiesOnRequest,   // ends its connection on the first request
        Utf8,            // the text as UTF8_STRING, STRING refused
        Latin1Only,      // the text as STRING, UTF8_STRING refused
        InPieces,        // the text as UTF8_STRING through INCR, 64 KiB a piece
    };

    ClipboardOwner(const std::string &display, Answer answer, std::string text = {})
        : answer_(answer), text_(std::move(text)), display_(XOpenDisplay(display.c_str()))
    {
        if (!display_) {
            return;
        }
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        incr_ = XInternAtom(display_, "INCR", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardOwner()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    ClipboardOwner(const ClipboardOwner &) = delete;
    ClipboardOwner &operator=(const ClipboardOwner &) = delete;

    bool owns() const { return owns_; }

private:
    void serve()
    {
        while (!stop_) {
            while (display_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) {
                    answer(event.xselectionrequest);
                } else if (event.type == PropertyNotify && event.xproperty.window == pieceTo_ &&
                           event.xproperty.atom == pieceProperty_ && event.xproperty.state == PropertyDelete) {
                    sendPiece();
                }
            }
            if (!display_) {
                return;
            }
            pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
    }

    void answer(const XSelectionRequestEvent &request)
    {
        switch (answer_) {
        case Answer::Never:
            return;
        case Answer::DiesOnRequest:
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        case Answer::Utf8:
        case Answer::Latin1Only: {
            const Atom type = answer_ == Answer::Utf8 ? utf8_ : XA_STRING;
            const bool given = request.target == type;
            if (given) {
                XChangeProperty(display_, request.requestor, request.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(text_.data()), static_cast<int>(text_.size()));
            }
            notify(request, given);
            return;
        }
        case Answer::InPieces: {
            const bool given = request.target == utf8_;
            if (given) {
                // The reader's deletion of the INCR property asks for the first piece.
                XSelectInput(display_, request.requestor, PropertyChangeMask);
                const long size = static_cast<long>(text_.size());
                XChangeProperty(display_, request.requestor, request.property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(&size), 1);
                pieceTo_ = request.requestor;
                pieceProperty_ = request.property;
                sent_ = 0;
            }
            notify(request, given);
            return;
        }
        }
    }

    // The next piece, and after the last one an empty piece that ends the transfer.
    void sendPiece()
    {
        const size_t size = std::min<size_t>(64 * 1024, text_.size() - sent_);
        XChangeProperty(display_, pieceTo_, pieceProperty_, utf8_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text_.data() + sent_), static_cast<int>(size));
        sent_ += size;
        if (size == 0) {
            XSelectInput(display_, pieceTo_, NoEventMask);
            pieceTo_ = None;
        }
        XFlush(display_);
    }

    void notify(const XSelectionRequestEvent &request, bool given)
    {
        XEvent event{};
        event.xselection.type = SelectionNotify;
        event.xselection.requestor = request.requestor;
        event.xselection.selection = request.selection;
        event.xselection.target = request.target;
        event.xselection.property = given ? request.property : None;
        event.xselection.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, &event);
        XFlush(display_);
    }

    const Answer answer_;
    const std::string text_;
    Display *display_;
    Window window_ = None;
    Atom clipboard_ = None, utf8_ = None, incr_ = None;
    bool owns_ = false;
    std::atomic<bool> stop_{false};
    // The INCR transfer under way.
    Window pieceTo_ = None;
    Atom pieceProperty_ = None;
    size_t sent_ = 0;
    std::thread thread_;
};

const char kNoAnswer[] = "the clipboard's owner did not answer";

// How often `needle` stands in `text`.
int occurrences(const std::string &text, const std::string &needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// Milliseconds since `start`.
long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

const long long kBound = host::X11Clipboard::kReadLimit.count();
// Past the bound, the slack of a sanitized build on a busy machine.
const long long kSlack = 3000;

using WindowClipboardTest = testsupport::VirtualWindowTest;

TEST_F(WindowClipboardTest, APasteTakesTheOwnersTextOrNothingWithinTheBound)
{
    std::string megabyte(1000000, ' ');
    for (size_t i = 0; i < megabyte.size(); ++i) {
        megabyte[i] = static_cast<char>('!' + (i * 7 + i / 1000) % 90);
    }
    using Answer = ClipboardOwner::Answer;
    struct Row {
        const char *name;
        std::optional<Answer> owner; // none: nobody owns the clipboard
        std::string text;
        std::optional<std::string> pasted;
        int noAnswerLines;
    };
    const Row rows[] = {
        {"no owner at all", std::nullopt, "", std::nullopt, 0},
        {"an owner that never answers", Answer::Never, "", std::nullopt, 1},
        {"an owner that dies mid-request", Answer::DiesOnRequest, "", std::nullopt, 1},
        {"UTF-8", Answer::Utf8, "\xE4\xB8\xAD\xE6\x96\x87 text", std::string("\xE4\xB8\xAD\xE6\x96\x87 text"), 0},
        {"Latin-1 only", Answer::Latin1Only, "caf\xE9 \xE0 la cr\xE8me", std::string("caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me"), 0},
        {"a megabyte in pieces", Answer::InPieces, megabyte, megabyte, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<ClipboardOwner> owner;
        if (row.owner) {
            owner.emplace(display.name(), *row.owner, row.text);
            ASSERT_TRUE(owner->owns());
        }
        testing::internal::CaptureStderr();
        const auto start = Clock::now();
        const std::optional<std::string> pasted = host::ui::Pasteboard::general().string();
        const long long took = millisecondsSince(start);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(pasted.has_value(), row.pasted.has_value());
        EXPECT_EQ(pasted.value_or("").size(), row.pasted.value_or("").size());
        EXPECT_TRUE(pasted == row.pasted) << pasted.value_or("(none)").substr(0, 80);
        EXPECT_LT(took, kBound + kSlack);
        EXPECT_EQ(occurrences(said, kNoAnswer), row.noAnswerLines) << said;
    }
}

TEST_F(WindowClipboardTest, CtrlVFromAnOwnerThatNeverAnswersPutsNothingInAndTheKeysAfterItArrive)
{
    int returns = 0;
    auto field = fieldWithTheKeys(returns);
    ASSERT_TRUE(field);
    ClipboardOwner owner(display.name(), ClipboardOwner::Answer::Never);
    ASSERT_TRUE(owner.owns());

    const auto place = input.settle(*window);
    ASSERT_TRUE(place);
    const auto [wx, wy] = *place;
    input.moveTo(wx + 10, wy + 10);
    testing::internal::CaptureStderr();
    input.type("a");
    input.controlKey('v');
    input.type("b");
    input.key(0xFF0D); // Return
    input.sync();

    pollUntil([&] { return returns > 0; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(occurrences(said, kNoAnswer), 1) << said;

    field->removeFromSuperview();
}

TEST_F(WindowClipboardTest, OurOwnCopyComesBackUnpolledUntilAnotherProgramTakesTheClipboard)
{
    // The window is never polled here: asking its own GLFW for the text would wait out the bound.
    auto &pasteboard = host::ui::Pasteboard::general();
    pasteboard.setString("ours");
    auto start = Clock::now();
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>("ours"));
    EXPECT_LT(millisecondsSince(start), kBound / 2);

    {
        ClipboardOwner other(display.name(), ClipboardOwner::Answer::Utf8, "theirs");
        ASSERT_TRUE(other.owns());
        EXPECT_EQ(pasteboard.string(), std::optional<std::string>("theirs"));
    }
    // The other program has gone with its clipboard: ours is not back.
    EXPECT_EQ(pasteboard.string(), std::nullopt);

    pasteboard.setString("ours again");
    start = Clock::now();
    EXPECT_EQ(pasteboard.string(), std::optional<std::string>("ours again"));
    EXPECT_LT(millisecondsSince(start), kBound / 2);
}

TEST_F(WindowClipboardTest, AProgramThatDestroysTheWindowItAskedOurClipboardForLeavesTheGameRunning)
{
    host::ui::Pasteboard::general().setString("ours");
    Display *other = XOpenDisplay(display.name().c_str());
    ASSERT_NE(other, nullptr);
    const Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
    const Atom property = XInternAtom(other, "TEST_CLIPBOARD", False);

    // Three requests whose windows are gone before the game answers, then one that waits for its answer: once
    // that has come, the game has answered the three.
    const auto askAndWait = [&] {
        for (int i = 0; i < 3; ++i) {
            const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
            XConvertSelection(other, clipboard, utf8, property, gone, CurrentTime);
            XDestroyWindow(other, gone);
        }
        const Window waiting = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(other, clipboard, utf8, property, waiting, CurrentTime);
        XFlush(other);
        XEvent answer;
        bool answered = false;
        pollUntil(
            [&] {
                answered = XCheckTypedWindowEvent(other, waiting, SelectionNotify, &answer) != 0;
                return answered;
            },
            10);
        // The errors of the answers to the windows that went, through the game's handler.
        XSync(glfwGetX11Display(), False);
        std::string text;
        if (answered && answer.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(other, waiting, property, 0, 1024, True, AnyPropertyType, &type, &format, &items,
                                   &left, &data) == Success && data) {
                text.assign(reinterpret_cast<const char *>(data), items);
                XFree(data);
            }
        }
        XDestroyWindow(other, waiting);
        return text;
    };

    testing::internal::CaptureStderr();
    EXPECT_EQ(askAndWait(), "ours");
    const std::string first = testing::internal::GetCapturedStderr();
    EXPECT_GE(occurrences(first, "host: X error"), 1) << first;
    // The same again says nothing more: a program that provokes them cannot flood the terminal.
    testing::internal::CaptureStderr();
    EXPECT_EQ(askAndWait(), "ours");
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(again, "host: X error"), 0) << again;
    XCloseDisplay(other);

    int returns = 0;
    auto field = fieldWithTheKeys(returns);
    ASSERT_TRUE(field);
    host::ui::Keyboard::shared().paste();
    EXPECT_EQ(field->text(), "ours");
    field->removeFromSuperview();
}

} // namespace
