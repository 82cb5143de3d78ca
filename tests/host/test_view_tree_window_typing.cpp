// Typing in a real window on a virtual display reaches the view tree's first responder: characters as
// UTF-8, Backspace as a deletion, Enter as the return key, the arrows, Home, End and Delete as the caret's
// keys; the general pasteboard is the desktop's clipboard while the window is open.
#include "gl/GlfwWindowSurface.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

namespace {

using WindowTypingTest = testsupport::VirtualWindowTest;

TEST_F(WindowTypingTest, KeysTypedInTheWindowReachTheFirstResponder)
{
    int returns = 0;
    auto field = fieldWithTheKeys(returns);
    ASSERT_TRUE(field);

    // Without a window manager the keyboard follows the pointer: put it over the window.
    const auto place = input.settle(*window);
    ASSERT_TRUE(place);
    const auto [wx, wy] = *place;
    input.moveTo(wx + 10, wy + 10);
    input.key('h');
    input.key('i');
    input.key('x');
    input.key(0xFF08); // BackSpace
    input.key(0xFF0D); // Return
    input.sync();

    pollUntil([&] { return returns > 0; });
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(returns, 1);

    field->removeFromSuperview();
}

TEST_F(WindowTypingTest, TheEditingKeysEditAtTheCaretThroughTheDesktopsClipboardWhileTheWindowIsOpen)
{
    int returns = 0;
    auto field = fieldWithTheKeys(returns);
    ASSERT_TRUE(field);

    const auto place = input.settle(*window);
    ASSERT_TRUE(place);
    const auto [wx, wy] = *place;
    input.moveTo(wx + 10, wy + 10);
    input.type("hix");
    input.key(0xFF51); // Left
    input.key(0xFF51);
    input.key(0xFFFF); // Delete: the i goes
    input.key(0xFF50, true); // Shift+Home: the h selected
    input.type("y");
    input.key(0xFF57); // End
    input.type("z");
    // Ctrl+A, Ctrl+X: the whole text to the clipboard; then a letter, and the clipboard back twice.
    input.controlKey('a');
    input.controlKey('x');
    input.type("q");
    input.controlKey('v');
    input.controlKey('v');
    input.key(0xFF0D); // Return
    input.sync();

    pollUntil([&] { return returns > 0; });
    EXPECT_EQ(field->text(), "qyxzyxz");
    EXPECT_EQ(host::ui::Pasteboard::general().string(), "yxz");

    // What is copied goes to the window's clipboard and comes back from it; once the window is gone the
    // game keeps its own again.
    host::ui::Pasteboard::general().setString("from the window");
    EXPECT_EQ(host::ui::Pasteboard::general().string(), "from the window");
    window.reset();
    EXPECT_NE(host::ui::Pasteboard::general().string(), "from the window");

    field->removeFromSuperview();
}

} // namespace
