// The retained view tree: hierarchy, lookup by text and tag, and alerts presented on the main window.
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

using host::ui::AlertView;
using host::ui::Button;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;
using host::ui::Window;

namespace {

TEST(ViewTreeTest, SubviewsMoveBetweenParentsAndCyclesAreRefused)
{
    auto root = View::create(Rect{0, 0, 100, 100});
    auto a = View::create();
    auto b = View::create();
    auto leaf = Label::create("leaf");
    EXPECT_TRUE(root->addSubview(a));
    EXPECT_TRUE(root->addSubview(b));
    EXPECT_TRUE(a->addSubview(leaf));
    EXPECT_EQ(leaf->superview(), a.get());
    EXPECT_TRUE(leaf->isDescendantOf(root.get()));

    // No explicit removal comes first: adding to b also takes the leaf out of a's list, so a view
    // is never listed under two parents.
    EXPECT_TRUE(b->addSubview(leaf)) << "moves";
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(leaf->superview(), b.get());

    // root holds b and b holds leaf, so accepting root here would close a loop. The count of 2
    // below shows that the refused calls left root's list as it was.
    EXPECT_FALSE(leaf->addSubview(root)) << "an ancestor";
    EXPECT_FALSE(root->addSubview(root));
    EXPECT_FALSE(root->addSubview(nullptr));
    EXPECT_EQ(root->subviews().size(), 2u);

    // A weak pointer watches the leaf without owning it. Once the local pointer is reset, b's list
    // is the only owner left.
    std::weak_ptr<View> weakLeaf = leaf;
    leaf.reset();
    EXPECT_FALSE(weakLeaf.expired()) << "the superview keeps it";
    // The temporary from lock() keeps the leaf alive until the call returns; it is destroyed at
    // the end of this statement.
    weakLeaf.lock()->removeFromSuperview();
    EXPECT_TRUE(weakLeaf.expired());

    // Subviews outliving their superview forget it.
    auto orphan = View::create();
    b->addSubview(orphan);
    // Both resets are needed: root also owns b, and the local b would keep that view alive after
    // root is gone.
    root.reset();
    b.reset();
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST(ViewTreeTest, FindsTheFrontMostVisibleViewByTextOrTag)
{
    auto root = View::create();
    auto back = Label::create("Same");
    auto front = View::create();
    auto frontLabel = Label::create("Same");
    frontLabel->setTag(7);
    root->addSubview(back);
    root->addSubview(front);
    // The label sits one level deeper than back, so finding it takes a descent into front, which
    // was added last and so lies on top.
    front->addSubview(frontLabel);

    EXPECT_EQ(root->findViewByText("Same"), frontLabel);
    EXPECT_EQ(root->findViewWithTag(7), frontLabel);
    // Only the parent is hidden, not the label itself. The text search then falls back to back,
    // while tag 7 has no other holder.
    front->setHidden(true);
    EXPECT_EQ(root->findViewByText("Same"), back) << "hidden subtrees are not searched";
    EXPECT_EQ(root->findViewWithTag(7), nullptr);
    EXPECT_EQ(root->findViewByText("Other"), nullptr);
    EXPECT_EQ(root->findViewByText(""), nullptr) << "views without text are not found by empty text";
}

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { Window::main().setFrame(Rect{0, 0, 320, 480}); }
    void TearDown() override
    {
        // The main window is shared by all tests, so a view left here could be found by a later
        // text search.
        while (!Window::main().subviews().empty())
            Window::main().subviews().back()->removeFromSuperview();
    }
};

TEST_F(AlertTest, IsPresentedCentredInFrontAndDismissedByItsButtonsOnce)
{
    auto content = View::create(Rect{0, 0, 320, 480});
    Window::main().addSubview(content);

    auto alert = AlertView::create(std::string("Title"), std::string("Body"), std::string("Cancel"),
                                   {"Retry", "Help"});
    // The cancel button comes first: Cancel is 0, Retry 1 and Help 2, so index 3 is past the end
    // and yields an empty title.
    ASSERT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Help");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");
    std::vector<int> dismissed;
    alert->setDismissHandler([&](int index) { dismissed.push_back(index); });

    EXPECT_TRUE(alert->show());
    EXPECT_FALSE(alert->show()) << "already shown";
    EXPECT_EQ(Window::main().subviews().back(), alert) << "in front of the content";
    const Rect& f = alert->frame();
    EXPECT_FLOAT_EQ(f.x + f.width / 2, 160);
    EXPECT_FLOAT_EQ(f.y + f.height / 2, 240);
    EXPECT_GT(f.height, 0);

    // The search returns a plain View, hence the cast. Holding the button here keeps it valid for
    // the second tap, after the alert has left the window.
    auto retry = std::dynamic_pointer_cast<Button>(Window::main().findViewByText("Retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->tap());
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(Window::main().findViewByText("Body"), nullptr);
    EXPECT_TRUE(retry->tap()) << "the button still runs";
    // The braces make one element of value 1, Retry's index; a second report would give {1, 1}.
    EXPECT_EQ(dismissed, std::vector<int>{1}) << "but a dismissed alert reports once";
}

TEST_F(AlertTest, WithoutTitleMessageOrCancelButton)
{
    auto alert = AlertView::create(std::nullopt, std::nullopt, std::nullopt, {"Go"});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->subviews().size(), 1u) << "no labels for absent texts";
    alert->show();
    EXPECT_EQ(alert->subviews().front()->text(), "Go");
    std::weak_ptr<AlertView> weak = alert;
    alert.reset();
    ASSERT_FALSE(weak.expired()) << "the window keeps a shown alert";
    std::dynamic_pointer_cast<Button>(Window::main().findViewByText("Go"))->tap();
    EXPECT_TRUE(weak.expired()) << "and lets it go when dismissed";
}

} // namespace
