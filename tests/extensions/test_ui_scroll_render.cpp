// The scroll and page views drawn: content cut to the view halfway through a scroll, and pages halfway
// through a turn. Goldens use a tolerance of 2 per channel (llvmpipe is deterministic); exact probes
// pin the edges of the clip and of the pages. The panel's stencil covers half a point more at each edge
// than the panel (the draw node's smoothing fringe), which shows as one pixel row at the lower and left
// edges; the probes keep two pixels away from those edges.
#include "ScrollTestSupport.h"

#include <gtest/gtest.h>

#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

using Rgba = std::array<uint8_t, 4>;

class UiScrollRenderTest : public uitest::UiSceneTest
{
protected:
    // A pixel in GL coordinates (origin bottom-left).
    Rgba glPixel(int x, int y) const { return pixelAt(x, surfaceSize().second - 1 - y); }

    static Layout *solid(CCRect rect, ccColor3B colour)
    {
        Layout *panel = Layout::create();
        panel->setSize(rect.size);
        panel->setPosition(rect.origin);
        panel->setBackGroundColorType(LAYOUT_COLOR_SOLID);
        panel->setBackGroundColor(colour);
        return panel;
    }
};

const ccColor3B kBands[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

TEST_F(UiScrollRenderTest, AScrollViewHalfwayDownShowsOnlyWhatLiesInsideIt)
{
    // Six bands of 30 points, wider than the view, scrolled from the top to the bottom in 1 s.
    ScrollView *view = ScrollView::create();
    view->setSize(CCSize(80, 60));
    view->setPosition(CCPoint(10, 10));
    view->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    view->setBackGroundColor(ccc3(60, 60, 60));
    view->setInnerContainerSize(CCSize(80, 180));
    for (int i = 0; i < 6; ++i) {
        view->addChild(solid(CCRect(10, 150 - 30 * i, 90, 30), kBands[i]));
    }
    group->addWidget(view);
    frame();
    view->scrollToBottom(1.0f, false);
    frame(0.25);
    frame(0.25);
    ASSERT_FLOAT_EQ(view->getInnerContainer()->getPosition().y, -60);

    // Bands 2 and 3 fill the view; the bands' left margin shows the view's own background.
    EXPECT_EQ(glPixel(50, 60), Rgba({0, 0, 255, 255}));
    EXPECT_EQ(glPixel(50, 20), Rgba({255, 255, 0, 255}));
    EXPECT_EQ(glPixel(15, 40), Rgba({60, 60, 60, 255}));
    EXPECT_EQ(glPixel(89, 69), Rgba({0, 0, 255, 255}));
    EXPECT_EQ(glPixel(90, 40), Rgba({0, 0, 0, 255})) << "right of the view";
    EXPECT_EQ(glPixel(50, 70), Rgba({0, 0, 0, 255})) << "above the view";
    EXPECT_EQ(glPixel(50, 8), Rgba({0, 0, 0, 255})) << "below the view";
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/scroll_view_halfway.png", 2));
}

TEST_F(UiScrollRenderTest, APageViewHalfwayThroughATurnShowsBothPagesSideBySide)
{
    PageView *view = PageView::create();
    view->setSize(CCSize(80, 60));
    view->setPosition(CCPoint(20, 10));
    for (int i = 0; i < 3; ++i) {
        Layout *page = solid(CCRect(0, 0, 80, 60), kBands[i]);
        page->addChild(solid(CCRect(30, 20, 20, 20), ccc3(255, 255, 255)));
        view->addPage(page);
    }
    group->addWidget(view);
    frame();
    view->scrollToPage(1);
    frame(0.1);
    ASSERT_FLOAT_EQ(view->getPage(1)->getPosition().x, 40);

    EXPECT_EQ(glPixel(35, 40), Rgba({255, 0, 0, 255}));
    EXPECT_EQ(glPixel(59, 40), Rgba({255, 0, 0, 255}));
    EXPECT_EQ(glPixel(60, 40), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(glPixel(85, 40), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(glPixel(25, 40), Rgba({255, 255, 255, 255})) << "page 0's box, half out";
    EXPECT_EQ(glPixel(95, 40), Rgba({255, 255, 255, 255})) << "page 1's box, half in";
    EXPECT_EQ(glPixel(100, 40), Rgba({0, 0, 0, 255})) << "the rest of page 1 is cut off";
    EXPECT_EQ(glPixel(18, 40), Rgba({0, 0, 0, 255}));
    EXPECT_EQ(glPixel(60, 75), Rgba({0, 0, 0, 255}));
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "ui/page_view_halfway.png", 2));
}

} // namespace
