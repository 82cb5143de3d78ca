// A paste reads the desktop's clipboard from its owner, another program on the display, within a bound: an
// owner that never answers, or dies before it does, costs the paste and not the game; a large text sent in
// pieces and a Latin-1 one come whole; our own copy comes back without asking while the window is not polled.
// A program that asks for the clipboard we hold and destroys the window the answer should go to costs a line,
// not the game. Closing the window after a copy ends the process within the bound whatever the desktop's
// clipboard manager does, at once where it dies when asked or takes the clipboard; a manager that answers that
// it saved the text keeps it, whenever it takes the clipboard, and so does one that takes it and answers None
// or nothing; and the terminal says which way the text was lost exactly where it was: refused, not answered,
// the manager gone, or (the clipboard having no X connection of its own) not asked.
#include "gl/GlfwWindowSurface.h"
#include "gl/X11Clipboard.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"

#include "support/VirtualDisplay.h"

#include "support/ChildProcess.h"
#include "support/DescriptorsExhausted.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// GLFW's connection to the X server (glfw3native.h declares it, but would need the Xrandr headers too).
extern "C" Display *glfwGetX11Display(void);

namespace {

using Clock = std::chrono::steady_clock;

// Another program on the display: an X connection and a window of its own, whose events a thread of its own
// hands to `handle`, so that it answers while the test's main thread waits. A derived peer starts the thread
// once it is whole and stops it before its own members go.
class DisplayPeer {
public:
    explicit DisplayPeer(const std::string &display) : display_(XOpenDisplay(display.c_str()))
    {
        if (display_) {
            window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        }
    }
    virtual ~DisplayPeer()
    {
        stop();
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    DisplayPeer(const DisplayPeer &) = delete;
    DisplayPeer &operator=(const DisplayPeer &) = delete;

protected:
    // Takes `selection` for the peer's window; whether it has it.
    bool own(Atom selection)
    {
        XSetSelectionOwner(display_, selection, window_, CurrentTime);
        return XGetSelectionOwner(display_, selection) == window_;
    }
    void start()
    {
        thread_ = std::thread([this] { serve(); });
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // One event; it may close the connection (setting display_ to null), which ends the thread.
    virtual void handle(const XEvent &event) = 0;

    // Tells the requestor whether its request was met: the property named, or None. A request that names no
    // property, as old requestors send, is met in the target's name, as X's conventions ask.
    void notify(const XSelectionRequestEvent &request, bool given)
    {
        XEvent event{};
        event.xselection.type = SelectionNotify;
        event.xselection.requestor = request.requestor;
        event.xselection.selection = request.selection;
        event.xselection.target = request.target;
        event.xselection.property = given ? (request.property != None ? request.property : request.target) : None;
        event.xselection.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, &event);
        XFlush(display_);
    }

    Display *display_;
    Window window_ = None;
    std::atomic<bool> stop_{false};

private:
    void serve()
    {
        while (!stop_) {
            while (display_ && XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
            }
            if (!display_) {
                return;
            }
            pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
    }

    std::thread thread_;
};

// A program that takes the CLIPBOARD and answers requests for it as `Answer` says.
class ClipboardOwner : public DisplayPeer {
public:
    enum class Answer {
        Never,           // takes every request and answers none
        DiesOnRequest,   // ends its connection on the first request
        Utf8,            // the text as UTF8_STRING, STRING refused
        Latin1Only,      // the text as STRING, UTF8_STRING refused
        InPieces,        // the text as UTF8_STRING through INCR, 64 KiB a piece
    };

    ClipboardOwner(const std::string &display, Answer answer, std::string text = {})
        : DisplayPeer(display), answer_(answer), text_(std::move(text))
    {
        if (!display_) {
            return;
        }
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        incr_ = XInternAtom(display_, "INCR", False);
        owns_ = own(clipboard_);
        start();
    }
    ~ClipboardOwner() override { stop(); }

    bool owns() const { return owns_; }

private:
    void handle(const XEvent &event) override
    {
        if (event.type == SelectionRequest) {
            answer(event.xselectionrequest);
        } else if (event.type == PropertyNotify && event.xproperty.window == pieceTo_ &&
                   event.xproperty.atom == pieceProperty_ && event.xproperty.state == PropertyDelete) {
            sendPiece();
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

    const Answer answer_;
    const std::string text_;
    Atom clipboard_ = None, utf8_ = None, incr_ = None;
    bool owns_ = false;
    // The INCR transfer under way.
    Window pieceTo_ = None;
    Atom pieceProperty_ = None;
    size_t sent_ = 0;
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

// The desktop's clipboard manager: it owns CLIPBOARD_MANAGER and, asked to keep the clipboard (SAVE_TARGETS),
// takes the clipboard's TARGETS and text from its owner, then the clipboard itself, and answers; or neither
// takes it nor answers, or does all that 3 s late, or answers first and takes the clipboard once its owner has
// given it up, or refuses at once, or ends its connection on being asked; or takes the clipboard and then
// answers nothing, or None. One holds to the convention on the request's property: named, it must be absent
// from the requestor's window or list the targets to keep (atoms), else it refuses at once; it saves when
// asked with such a property and, asked with none, takes the clipboard all the same but answers None.
class ClipboardManager : public DisplayPeer {
public:
    enum class Answer { Never, AtOnce, Late, TakesAfterTheGiveUp, Refuses, Dies, SavesWithAProperty,
                        TakesAndNeverAnswers, TakesAndRefuses };
    static constexpr std::chrono::seconds kLate{3};

    ClipboardManager(const std::string &display, Answer answer) : DisplayPeer(display), answer_(answer)
    {
        if (!display_) {
            return;
        }
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        manager_ = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
        saveTargets_ = XInternAtom(display_, "SAVE_TARGETS", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        property_ = XInternAtom(display_, "TEST_CLIPBOARD_MANAGER", False);
        owns_ = own(manager_);
        start();
    }
    ~ClipboardManager() override { stop(); }

    bool owns() const { return owns_; }
    // Whether it was asked to keep the clipboard and is done with it: answered (and, taking it after the
    // give-up, has taken it or given up waiting), or (never answering, dying) asked.
    bool done() const { return done_; }

private:
    void handle(const XEvent &event) override
    {
        if (event.type != SelectionRequest) {
            return;
        }
        const XSelectionRequestEvent &request = event.xselectionrequest;
        if (request.selection == manager_ && request.target == saveTargets_) {
            keep(request);
        } else if (request.selection == clipboard_) {
            give(request);
        }
    }

    void keep(const XSelectionRequestEvent &request)
    {
        switch (answer_) {
        case Answer::Never:
            done_ = true;
            return;
        case Answer::Refuses:
            notify(request, false);
            done_ = true;
            return;
        case Answer::Dies:
            done_ = true;
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        case Answer::Late: {
            const auto until = Clock::now() + kLate;
            while (!stop_ && Clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            break;
        }
        case Answer::SavesWithAProperty:
            if (request.property != None && !absentOrTargets(request.requestor, request.property)) {
                notify(request, false);
                done_ = true;
                return;
            }
            break;
        case Answer::AtOnce:
        case Answer::TakesAfterTheGiveUp:
        case Answer::TakesAndNeverAnswers:
        case Answer::TakesAndRefuses:
            break;
        }
        // The text, where the owner offers it as UTF-8; the clipboard is the manager's once it has it.
        const std::optional<std::string> targets = fetch(targets_);
        bool offered = false;
        if (targets) {
            for (size_t at = 0; at + sizeof(long) <= targets->size(); at += sizeof(long)) {
                offered = offered || static_cast<Atom>(*reinterpret_cast<const long *>(targets->data() + at)) == utf8_;
            }
        }
        const std::optional<std::string> text = offered ? fetch(utf8_) : std::nullopt;
        if (text) {
            text_ = *text;
        }
        const bool takesFirst = answer_ != Answer::TakesAfterTheGiveUp;
        if (text && takesFirst) {
            XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        }
        if (answer_ == Answer::TakesAndNeverAnswers) {
            done_ = true;
            return;
        }
        const bool refuses = answer_ == Answer::TakesAndRefuses ||
                             (answer_ == Answer::SavesWithAProperty && request.property == None);
        notify(request, text.has_value() && !refuses);
        if (text && !takesFirst) {
            // Once nobody owns the clipboard: the owner gave it up, or ended.
            for (const auto end = Clock::now() + std::chrono::seconds(10);
                 !stop_ && Clock::now() < end && XGetSelectionOwner(display_, clipboard_) != None;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        }
        done_ = true;
    }

    // The clipboard's owner's answer for `target`, as the bytes of its items; none when it refuses, or none
    // owns the clipboard, or no answer comes within 2 s.
    std::optional<std::string> fetch(Atom target)
    {
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(display_);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        XEvent event;
        while (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
        if (event.xselection.property == None) {
            return std::nullopt;
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        std::optional<std::string> bytes;
        if (XGetWindowProperty(display_, window_, property_, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &items, &left, &data) == Success && data) {
            // Xlib hands 32-bit items as longs.
            const size_t itemSize = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
            bytes = std::string(reinterpret_cast<const char *>(data), items * itemSize);
        }
        if (data) {
            XFree(data);
        }
        return bytes;
    }

    // Whether `property` is absent from `window` or a list of atoms.
    bool absentOrTargets(Window window, Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        const bool read = XGetWindowProperty(display_, window, property, 0, 0, False, AnyPropertyType, &type,
                                             &format, &items, &left, &data) == Success;
        if (data) {
            XFree(data);
        }
        return read && (type == None || (type == XA_ATOM && format == 32));
    }

    // The kept text, as UTF-8, to another program that pastes.
    void give(const XSelectionRequestEvent &request)
    {
        const bool given = request.target == utf8_;
        if (given) {
            XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(text_.data()), static_cast<int>(text_.size()));
        }
        notify(request, given);
    }

    const Answer answer_;
    Atom clipboard_ = None, manager_ = None, saveTargets_ = None, targets_ = None, utf8_ = None, property_ = None;
    bool owns_ = false;
    std::string text_;
    std::atomic<bool> done_{false};
};

// While it lives, an X error on the test's own connections (a window that went while it was looked at, an answer
// to a process that has ended) is let pass.
class XErrorsLetPass {
public:
    XErrorsLetPass() : previous_(XSetErrorHandler([](Display *, XErrorEvent *) { return 0; })) {}
    ~XErrorsLetPass() { XSetErrorHandler(previous_); }
    XErrorsLetPass(const XErrorsLetPass &) = delete;
    XErrorsLetPass &operator=(const XErrorsLetPass &) = delete;

private:
    XErrorHandler previous_;
};

const char kCopyingTitle[] = "a window that copied";

// The window process of a row: a window that copies `text`, says so on `ready`, polls until it is asked to
// close, and ends once the window has gone, its terminal in the file `terminal`. Without `ownConnection` the
// process has used up its descriptors once the window is open, so the clipboard can open no X connection of its
// own.
[[noreturn]] void copyAndCloseWhenAsked(int ready, const std::string &terminal, const std::string &text,
                                        bool ownConnection)
{
    const int output = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(output, STDERR_FILENO);
    host::SurfaceConfig config;
    config.width = 96;
    config.height = 64;
    config.title = kCopyingTitle;
    auto window = host::GlfwWindowSurface::create(config);
    if (!window) {
        _exit(2);
    }
    std::optional<testsupport::DescriptorsExhausted> exhausted;
    if (!ownConnection && !exhausted.emplace().active()) {
        _exit(4);
    }
    host::ui::Pasteboard::general().setString(text);
    if (write(ready, "c", 1) != 1) {
        _exit(3);
    }
    while (window->pollEvents()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a polling step
    }
    window.reset();
    _exit(0);
}

// The lines of `text` that speak of the clipboard.
std::vector<std::string> clipboardLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("clipboard") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(WindowClipboardTest, ClosingTheWindowAfterACopyEndsTheProcessWithinTheBoundAndAManagerThatAnswersKeepsTheText)
{
    // Each row's window is a process of its own, forked with no GLFW of ours running to share.
    window.reset();
    const XErrorsLetPass errorsLetPass;
    using Answer = ClipboardManager::Answer;
    struct Row {
        const char *name;
        std::optional<Answer> manager; // none: the desktop runs no clipboard manager
        bool ownConnection;            // the clipboard can open an X connection of its own
        bool waitsOutTheBound;
        size_t lines;     // in the process's terminal about the clipboard
        const char *says; // what the last of them says
        bool kept;        // another program reads the copied text after the end
    };
    const char noAnswer[] = "the clipboard manager did not answer within 2.0 s";
    const Row rows[] = {
        {"no manager", std::nullopt, true, false, 0, "", false},
        {"a manager that neither takes the clipboard nor answers", Answer::Never, true, true, 1, noAnswer, false},
        {"a manager that answers at once", Answer::AtOnce, true, false, 0, "", true},
        {"a manager that answers after 3 s", Answer::Late, true, true, 1, noAnswer, false},
        {"a manager that takes the clipboard after the give-up", Answer::TakesAfterTheGiveUp, true, false, 0, "", true},
        {"a manager that refuses", Answer::Refuses, true, false, 1, "the clipboard manager refused", false},
        {"a manager that dies when asked", Answer::Dies, true, false, 1, "the clipboard manager went away", false},
        {"a manager that saves when asked with a property and answers None when asked without one",
         Answer::SavesWithAProperty, true, false, 0, "", true},
        // It has the text: the close ends as soon as it has taken the clipboard.
        {"a manager that takes the clipboard and never answers", Answer::TakesAndNeverAnswers, true, false, 0, "",
         true},
        {"a manager that takes the clipboard and answers None", Answer::TakesAndRefuses, true, false, 0, "", true},
        // The clipboard cannot connect at the copy, nor at the close, and then cannot ask the manager.
        {"no connection of the clipboard's own", Answer::Never, false, false, 3,
         "no X connection of its own to ask the clipboard manager on", false},
    };
    const std::string text = "copied \xE4\xB8\xAD\xE6\x96\x87";
    std::filesystem::create_directories(VANTOR_TEST_OUTPUT_DIR);
    // A file of this run's own: copies of the test run side by side.
    const std::string terminal =
        std::string(VANTOR_TEST_OUTPUT_DIR) + "/window_clipboard_close." + std::to_string(getpid()) + ".txt";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            copyAndCloseWhenAsked(ready[1], terminal, text, row.ownConnection);
        }
        close(ready[1]);
        testsupport::ChildGuard child(pid);
        ASSERT_GT(pid, 0);
        pollfd copied{ready[0], POLLIN, 0};
        char c = 0;
        const bool isReady = poll(&copied, 1, 30000) > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        ASSERT_TRUE(isReady) << "the window process did not copy";

        // The manager comes after the fork: no thread of the test's runs while the process is made.
        std::optional<ClipboardManager> manager;
        if (row.manager) {
            manager.emplace(display.name(), *row.manager);
            ASSERT_TRUE(manager->owns());
        }
        std::optional<testsupport::XTestInput::WindowPlace> place;
        for (const auto end = Clock::now() + std::chrono::seconds(30); !place && Clock::now() < end;
             place = input.findWindow(kCopyingTitle)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a polling step
        }
        ASSERT_TRUE(place) << "the window process's window did not show";
        ASSERT_EQ(input.clipboardText(), std::optional<std::string>(text)) << "the copy is not the desktop's";

        ASSERT_TRUE(input.closeWindow(place->id));
        const auto start = Clock::now();
        std::optional<long long> windowWent;
        std::optional<int> status;
        while (!status && millisecondsSince(start) < kBound + kSlack) {
            if (!windowWent && !input.findWindow(kCopyingTitle)) {
                windowWent = millisecondsSince(start);
            }
            int waited = 0;
            if (waitpid(pid, &waited, WNOHANG) == pid) {
                status = waited;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a polling step
            }
        }
        const long long took = millisecondsSince(start);
        if (!status) {
            child.wait(std::chrono::milliseconds(0));
            ADD_FAILURE() << "the window process was still running " << took << " ms after its window was closed, "
                          << "and was killed";
            continue;
        }
        child.wait(std::chrono::milliseconds(0)); // reaped already: the guard lets it be
        EXPECT_EQ(testsupport::exitStatus(*status), 0);
        if (row.waitsOutTheBound) {
            EXPECT_GE(took, kBound);
            // The window goes at once all the same.
            EXPECT_LT(windowWent.value_or(took), kBound / 2);
        } else {
            EXPECT_LT(took, kBound);
        }
        if (manager && row.ownConnection) {
            for (const auto end = Clock::now() + ClipboardManager::kLate + std::chrono::seconds(10);
                 !manager->done() && Clock::now() < end;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a polling step
            }
            EXPECT_TRUE(manager->done()) << "the clipboard manager was never asked to keep the text";
        } else if (manager) {
            // The process has ended: nobody is left to ask it.
            EXPECT_FALSE(manager->done()) << "the clipboard manager was asked to keep the text";
        }
        const std::optional<std::string> pasted = input.clipboardText();
        if (row.kept) {
            EXPECT_EQ(pasted, std::optional<std::string>(text));
        } else {
            EXPECT_EQ(pasted, std::nullopt);
        }
        const std::vector<std::string> lines = clipboardLines(testsupport::readAll(terminal));
        EXPECT_EQ(lines.size(), row.lines) << testsupport::readAll(terminal);
        if (!lines.empty()) {
            EXPECT_NE(lines.back().find(row.says), std::string::npos) << lines.back();
        }
    }
    std::filesystem::remove(terminal);
}

} // namespace
