#include "gl/X11Clipboard.h"

#include "dispatch/EventPump.h"
#include "gl/X11Errors.h"

#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <utility>

// GLFW's own X connection (glfw3native.h declares it, but would need the Xrandr headers too).
extern "C" Display* glfwGetX11Display(void);

namespace host {

namespace {

// The atoms the clipboard speaks in, on any connection to the server (an atom is the server's), asked for at
// once.
struct Atoms {
    explicit Atoms(Display* display)
    {
        char* names[] = {const_cast<char*>("CLIPBOARD"),         const_cast<char*>("UTF8_STRING"),
                         const_cast<char*>("INCR"),              const_cast<char*>("VANTOR_CLIPBOARD"),
                         const_cast<char*>("CLIPBOARD_MANAGER"), const_cast<char*>("SAVE_TARGETS"),
                         const_cast<char*>("VANTOR_CLIPBOARD_KEPT")};
        Atom atoms[7] = {};
        XInternAtoms(display, names, 7, False, atoms);
        clipboard = atoms[0];
        utf8 = atoms[1];
        incr = atoms[2];
        property = atoms[3];
        manager = atoms[4];
        saveTargets = atoms[5];
        kept = atoms[6];
    }

    Atom clipboard;
    Atom utf8;
    Atom incr;
    // Where owners are asked to put the text, on the requestor window.
    Atom property;
    // The desktop's clipboard manager's selection, and what asks it to keep the clipboard.
    Atom manager;
    Atom saveTargets;
    // Named in the request to keep the clipboard and never set on the window asking, so the manager keeps
    // every target (a property named must be absent, or list the targets); a manager names it in its answer
    // when it has kept the text. Not `property`: learning the server's time leaves that on the window, empty.
    Atom kept;
};

} // namespace

// The clipboard's connection. Every request on it names only this connection's own windows (the requestor
// window each read or hand-over makes and destroys) and its own atoms, or asks the server alone (a
// selection's owner, or giving up one with no owner window): none of them can fail with an X error, whose
// default handler would end the process. What other programs do meanwhile (an owner or a manager that goes,
// or takes no notice) changes only the answer that comes, or that none comes in time.
struct X11Clipboard::Connection {
    explicit Connection(Display* d) : display(d), atoms(d) {}
    ~Connection() { XCloseDisplay(display); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display;
    Atoms atoms;
};

namespace {

using Clock = std::chrono::steady_clock;

std::string latin1ToUtf8(const std::string& latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// A property's value as the server holds it, taken off the window (deleting it tells an owner sending in
// pieces to send the next).
struct PropertyValue {
    Atom type = None; // None: there was no such property
    int format = 0;
    std::string bytes; // format 8 only
};

PropertyValue takeProperty(Display* display, Window window, Atom property)
{
    // In 32-bit units a request; a value past it comes in several (the server counts a request's bytes in
    // 32 bits, so no single request asks for all).
    constexpr long kPiece = 1L << 20;
    PropertyValue value;
    long offset = 0;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, kPiece, True, AnyPropertyType, &type, &format,
                               &items, &after, &data) != Success) {
            return PropertyValue{};
        }
        value.type = type;
        value.format = format;
        if (data && format == 8)
            value.bytes.append(reinterpret_cast<const char*>(data), items);
        if (data)
            XFree(data);
        if (type == None || after == 0)
            return value;
        offset += static_cast<long>(items * static_cast<unsigned long>(format) / 32);
    }
}

// The next event on the connection that `match` takes, others dropped (all are the requestor window's);
// false once `deadline` passes without one.
template <typename Match> bool nextEvent(Display* display, Clock::time_point deadline, Match match, XEvent* event)
{
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, event);
            if (match(*event))
                return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left));
    }
}

enum class Outcome { Text, Refused, NoAnswer };

// One read of the selection as `target`, on a requestor window of its own: an answer that comes after the
// read gave up goes to a window that is gone, never to the next read.
class Request {
public:
    Request(Display* display, const Atoms& atoms)
        : display_(display), clipboard_(atoms.clipboard), incr_(atoms.incr), property_(atoms.property)
    {
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        // The pieces of a large text come as changes of the property.
        XSelectInput(display, window_, PropertyChangeMask);
    }
    ~Request() { XDestroyWindow(display_, window_); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    Outcome ask(Atom target, Clock::time_point deadline, std::string* text)
    {
        XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
        XEvent event;
        const bool answered = nextEvent(display_, deadline, [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_;
        }, &event);
        if (!answered)
            return Outcome::NoAnswer;
        if (event.xselection.property == None)
            return Outcome::Refused;
        PropertyValue value = takeProperty(display_, window_, property_);
        if (value.type == incr_) {
            // A large text in pieces: taking the INCR property asked for the first; each piece is taken as
            // it comes, which asks for the next, until an empty one ends it.
            value = PropertyValue{};
            for (;;) {
                const bool arrived = nextEvent(display_, deadline, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.atom == property_ &&
                           e.xproperty.state == PropertyNewValue;
                }, &event);
                if (!arrived)
                    return Outcome::NoAnswer;
                PropertyValue piece = takeProperty(display_, window_, property_);
                if (piece.type == None)
                    continue;
                if (piece.bytes.empty())
                    break;
                value.type = piece.type;
                value.format = piece.format;
                value.bytes += piece.bytes;
            }
        }
        if (value.format != 8)
            return Outcome::Refused;
        *text = value.type == XA_STRING ? latin1ToUtf8(value.bytes) : std::move(value.bytes);
        return Outcome::Text;
    }

private:
    Display* display_;
    Atom clipboard_;
    Atom incr_;
    Atom property_;
    Window window_ = None;
};

// The server's time now: a change of `property` on `window` (ours, selecting PropertyChangeMask) comes back
// stamped with it. CurrentTime when it has not come by `deadline`. Other events stay queued: on GLFW's
// connection they are GLFW's.
Time serverTime(Display* display, Window window, Atom property, Clock::time_point deadline)
{
    const unsigned char nothing = 0;
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    for (;;) {
        while (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            if (event.xproperty.atom == property)
                return event.xproperty.time;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return CurrentTime;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left));
    }
}

// What the clipboard manager made of being asked to keep the clipboard.
enum class Keeping {
    Saved,    // it answered naming a property: it has the text, and takes the clipboard when it will
    Taken,    // another window took the clipboard: the text is no longer ours to lose
    Refused,  // it answered naming none
    NoAnswer, // not by the deadline
    Gone,     // the window asked no longer owns CLIPBOARD_MANAGER: no answer will come
    Unasked,  // the clipboard has no connection of its own to wait for an answer on
};

// Asks `manager`, the owner of CLIPBOARD_MANAGER, to keep every target of the clipboard (SAVE_TARGETS into
// `kept`, a property `window` does not hold, the list left to it), its answer to come to `window`, and polls
// GLFW, which gives it the text, until it answers, goes, another window than `ours` owns the clipboard, or
// `deadline` passes.
Keeping askToKeep(Display* display, const Atoms& atoms, Window manager, Window ours, Window window,
                  Clock::time_point deadline)
{
    XConvertSelection(display, atoms.manager, atoms.saveTargets, atoms.kept, window, CurrentTime);
    XFlush(display);
    Display* glfwDisplay = glfwGetX11Display();
    XEvent event;
    for (;;) {
        // The manager asks GLFW for the text, which GLFW answers only as its events are read.
        keepXErrorsFromEndingTheGame();
        glfwPollEvents();
        EventPump::run();
        // Two round trips a step: a manager that died, or handed its selection on, tells nobody; and one that
        // has taken the clipboard has the text, whether it answers later, None, or never. Asked before the
        // answer is looked for, so an answer sent before the change is queued ahead of the reply and counts.
        const bool gone = XGetSelectionOwner(display, atoms.manager) != manager;
        const bool taken = XGetSelectionOwner(display, atoms.clipboard) != ours;
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == window &&
                event.xselection.selection == atoms.manager) {
                return event.xselection.property != None ? Keeping::Saved : Keeping::Refused;
            }
        }
        if (gone)
            return Keeping::Gone;
        if (taken)
            return Keeping::Taken;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Keeping::NoAnswer;
        pollfd descriptors[2] = {{ConnectionNumber(display), POLLIN, 0},
                                 {glfwDisplay ? ConnectionNumber(glfwDisplay) : -1, POLLIN, 0}};
        // A step at most, as Xlib may hold GLFW's events already read off its socket.
        poll(descriptors, 2, static_cast<int>(std::min<long long>(left, 10)));
    }
}

} // namespace

X11Clipboard::X11Clipboard() = default;

X11Clipboard::~X11Clipboard() = default;

X11Clipboard::Connection* X11Clipboard::connection()
{
    if (connection_)
        return connection_.get();
    // The server GLFW's window is on, whatever DISPLAY says by now.
    Display* glfwDisplay = glfwGetX11Display();
    const char* name = glfwDisplay ? DisplayString(glfwDisplay) : nullptr;
    Display* display = XOpenDisplay(name);
    if (!display) {
        std::fprintf(stderr, "host: the clipboard cannot connect to the X server %s\n", name ? name : "(DISPLAY)");
        return nullptr;
    }
    connection_ = std::make_unique<Connection>(display);
    return connection_.get();
}

std::optional<std::string> X11Clipboard::read()
{
    Connection* c = connection();
    if (!c)
        return std::nullopt;
    const Window owner = XGetSelectionOwner(c->display, c->atoms.clipboard);
    if (owner == None)
        return std::nullopt;
    // GLFW answers requests for our own text only while the main thread polls events, and the main thread
    // is the one reading: asking would only run out the time.
    if (owner == writtenOwner_)
        return written_;

    const auto deadline = Clock::now() + kReadLimit;
    Request request(c->display, c->atoms);
    // UTF-8 where the owner has it, else Latin-1; an owner that has neither holds no text, an empty
    // clipboard as far as a paste goes.
    for (const Atom target : {c->atoms.utf8, static_cast<Atom>(XA_STRING)}) {
        std::string text;
        switch (request.ask(target, deadline, &text)) {
        case Outcome::Text:
            return text;
        case Outcome::Refused:
            break;
        case Outcome::NoAnswer:
            std::fprintf(stderr, "host: the clipboard's owner did not answer within %.1f s: nothing pasted\n",
                         std::chrono::duration<double>(kReadLimit).count());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void X11Clipboard::handOver()
{
    // Nothing copied, nothing to keep.
    if (writtenOwner_ == None)
        return;
    // Without a connection of its own, the clipboard is given up on GLFW's: glfwTerminate must not find it ours.
    Connection* c = connection();
    Display* display = c ? c->display : glfwGetX11Display();
    if (!display)
        return;
    const Atoms atoms = c ? c->atoms : Atoms(display);
    const auto deadline = Clock::now() + kReadLimit;
    // Where the manager's answer comes, and a change of whose property gives the server's time now.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    // Giving the clipboard up as of this time changes nothing if anyone has taken it since.
    const Time asOf = serverTime(display, window, atoms.property, deadline);
    std::optional<Keeping> keeping;
    if (XGetSelectionOwner(display, atoms.clipboard) == writtenOwner_) {
        const Window manager = XGetSelectionOwner(display, atoms.manager);
        // Asked on GLFW's connection, the manager would answer into GLFW's events, read away as GLFW is polled
        // to give it the text: without a connection of our own it goes unasked.
        if (manager != None)
            keeping = c ? askToKeep(display, atoms, manager, writtenOwner_, window, deadline) : Keeping::Unasked;
        if (XGetSelectionOwner(display, atoms.clipboard) == writtenOwner_)
            XSetSelectionOwner(display, atoms.clipboard, None, asOf);
        // Whatever the manager said or did not say, a window that owns the clipboard once we have given it up
        // keeps the text (or has put another there): it does not end with the game.
        if (keeping && *keeping != Keeping::Saved && XGetSelectionOwner(display, atoms.clipboard) != None)
            keeping = Keeping::Taken;
    }
    XDestroyWindow(display, window);
    // Done at the server before glfwTerminate asks it, on GLFW's connection, who owns the clipboard.
    XSync(display, False);
    if (!keeping)
        return;
    switch (*keeping) {
    case Keeping::Saved:
    case Keeping::Taken:
        return;
    case Keeping::Refused:
        std::fprintf(stderr, "host: the clipboard manager refused to keep the copied text: it ends with the game\n");
        return;
    case Keeping::NoAnswer:
        std::fprintf(stderr, "host: the clipboard manager did not answer within %.1f s: the copied text ends with "
                             "the game\n",
                     std::chrono::duration<double>(kReadLimit).count());
        return;
    case Keeping::Gone:
        std::fprintf(stderr, "host: the clipboard manager went away before it answered: the copied text ends with "
                             "the game\n");
        return;
    case Keeping::Unasked:
        std::fprintf(stderr, "host: the clipboard has no X connection of its own to ask the clipboard manager on: the "
                             "copied text ends with the game\n");
        return;
    }
}

void X11Clipboard::write(const std::string& text)
{
    // GLFW's clipboard is the process's, owned by a window of its own that outlives ours.
    glfwSetClipboardString(nullptr, text.c_str());
    // GLFW keeps the text up to its first NUL.
    written_ = text.c_str();
    // GLFW has made its window the owner by now (it asked the server back). Without a connection of our own,
    // asked on GLFW's, so that handOver still gives it up.
    Connection* c = connection();
    Display* display = c ? c->display : glfwGetX11Display();
    writtenOwner_ = display ? XGetSelectionOwner(display, c ? c->atoms.clipboard : Atoms(display).clipboard) : None;
}

} // namespace host
