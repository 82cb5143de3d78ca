// The desktop's clipboard (the X CLIPBOARD selection) as the general pasteboard's store while a window is
// open. Writing hands the text to GLFW, which serves other programs' requests for it while the main thread
// polls events. Reading asks the selection's owner on a connection of the clipboard's own, within
// kReadLimit, so an owner that never answers costs a paste and not the game. Before GLFW ends, a text still
// ours goes to the desktop's clipboard manager within the same limit (handOver).
#pragma once

#include "ui/Pasteboard.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace host {

class X11Clipboard : public ui::Pasteboard::Store {
public:
    // How long a paste may wait for the clipboard's owner, its whole text included. An owner that answers
    // at all does so within milliseconds, a megabyte sent in pieces included, while a person who presses
    // Ctrl+V and sees nothing come waits a second or two before typing on: long enough for any live owner,
    // and a hung one costs a pause the person can bear. Past it the paste puts nothing in.
    static constexpr std::chrono::milliseconds kReadLimit{2000};

    X11Clipboard();
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    std::optional<std::string> read() override;
    void write(const std::string& text) override;

    // Once the last window has gone and before glfwTerminate: while the clipboard still holds our last copy,
    // asks the desktop's clipboard manager (the owner of CLIPBOARD_MANAGER) to keep it, naming a property the
    // window asking does not hold, polling GLFW, which gives the manager the text, until it answers, for up to
    // kReadLimit, until another window owns the clipboard, or until the window asked no longer owns
    // CLIPBOARD_MANAGER (it went, or another took it that never heard the request); then gives the clipboard
    // up if it is still ours, as of the server's time before asking, so a manager that has taken it keeps it.
    // GLFW's own hand-over in glfwTerminate waits for the manager without a limit, and is never reached with
    // the clipboard ours: without a connection of its own the clipboard is given up on GLFW's, unasked. A
    // manager that answers that it saved the text keeps it, whether it takes the clipboard before the game
    // gives it up or after; whatever else it answered, or if it never did, a window that owns the clipboard
    // after the give-up keeps the text. Otherwise the text ends with the game, and the terminal gets one line
    // saying why: the manager refused, did not answer within kReadLimit, went away before answering, or could
    // not be asked. With no manager nothing waits and nothing is said. Main thread.
    void handOver();

private:
    struct Connection;
    // Opened when first needed (and again after a failed try), closed with the clipboard; nullptr when the
    // X server refuses it.
    Connection* connection();

    std::unique_ptr<Connection> connection_;
    // What the last write gave GLFW, and the selection's owner window as it stood right after (GLFW's, asked
    // on GLFW's connection when the clipboard has none of its own): while that window still owns the
    // selection, the text is ours and is answered without asking.
    std::string written_;
    unsigned long writtenOwner_ = 0;
};

} // namespace host
