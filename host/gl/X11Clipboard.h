// The desktop's clipboard (the X CLIPBOARD selection) as the general pasteboard's store while a window is
// open. Writing hands the text to GLFW, which serves other programs' requests for it while the main thread
// polls events. Reading asks the selection's owner on a connection of the clipboard's own, within
// kReadLimit, so an owner that never answers costs a paste and not the game.
#pragma once

#include "ui/Pasteboard.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

struct GLFWwindow;

namespace host {

class X11Clipboard : public ui::Pasteboard::Store {
public:
    // How long a paste may wait for the clipboard's owner, its whole text included. An owner that answers
    // at all does so within milliseconds, a megabyte sent in pieces included, while a person who presses
    // Ctrl+V and sees nothing come waits a second or two before typing on: long enough for any live owner,
    // and a hung one costs a pause the person can bear. Past it the paste puts nothing in.
    static constexpr std::chrono::milliseconds kReadLimit{2000};

    explicit X11Clipboard(GLFWwindow* window);
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    std::optional<std::string> read() override;
    void write(const std::string& text) override;

private:
    struct Connection;
    // Opened when first needed (and again after a failed try), closed with the clipboard; nullptr when the
    // X server refuses it.
    Connection* connection();

    GLFWwindow* window_;
    std::unique_ptr<Connection> connection_;
    // What the last write gave GLFW, and the selection's owner window as it stood right after (GLFW's): while
    // that window still owns the selection, the text is ours and is answered without asking.
    std::string written_;
    unsigned long writtenOwner_ = 0;
};

} // namespace host
