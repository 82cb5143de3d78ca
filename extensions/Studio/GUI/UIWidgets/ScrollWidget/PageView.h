// A row of pages, each a panel as large as the view, one of them current. A drag moves them all; on
// release the view turns to the neighbour when the current page has moved half a page, otherwise it
// slides back, and reports the turn when it ends.
#pragma once

#include <string>

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/UIScrollInterface.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {
namespace ui {

// The values are published to scripts.
enum PageViewEventType {
    PAGEVIEW_EVENT_TURNING = 0,
};

enum PVTouchDir {
    PAGEVIEW_TOUCHLEFT = 0,
    PAGEVIEW_TOUCHRIGHT = 1,
};

typedef void (CCObject::*SEL_PageViewEvent)(CCObject *sender, PageViewEventType type);

// The pages are the view's own children; page i stands at x = (i - current index) x view width. Pages
// never leave the view's edges: there is no overscroll. Frames run only while the view is in the
// running scene. Main thread only.
class PageView : public Layout, public UIScrollInterface
{
public:
    PageView();
    virtual ~PageView();

    static PageView *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual void onEnter() override;
    // Advances a running turn.
    virtual void update(float dt) override;
    virtual std::string getDescription() const override;

    // --- Pages ---------------------------------------------------------------------------------------------
    // Into the page at the index; past the last page only with forceCreate, into a new page appended.
    void addWidgetToPage(Widget *widget, int pageIdx, bool forceCreate);
    // Null, a widget that is not a panel and a page already here are ignored.
    void addPage(Layout *page);
    // The current index is kept, so it names the inserted page when that goes before the current one.
    void insertPage(Layout *page, int idx);
    void removePage(Layout *page);
    void removePageAtIndex(int index);
    void removeAllPages();
    // Turns to the page over 0.2 s; outside the pages nothing happens.
    void scrollToPage(int idx);
    int getCurPageIndex() const { return m_nCurPageIdx; }
    CCArray *getPages() { return m_pPages; }
    // Null out of range.
    Layout *getPage(int index);

    // Replaces the listener; the target is not retained. Events are sent only when both are set.
    void addEventListenerPageView(CCObject *target, SEL_PageViewEvent selector);

    // --- Children ------------------------------------------------------------------------------------------
    using Layout::addChild;
    using Layout::removeChild;
    // A page leaves the pages too, and the rest close up.
    virtual void removeChild(CCNode *child, bool cleanup) override;
    virtual void removeAllChildren() override;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    // Pages are placed by the view alone: the type stays absolute.
    virtual void setLayoutType(LayoutType type) override;
    virtual LayoutType getLayoutType() const override;
    virtual void doLayout() override;

    // --- Touches -------------------------------------------------------------------------------------------
    virtual bool onTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchCancelled(CCTouch *touch, CCEvent *event) override;
    virtual void checkChildInfo(int state, Widget *sender, const CCPoint &point) override;

    // Moves the pages by the offset within the limits of the last drag direction; false when clamped.
    virtual bool scrollPages(float touchOffset);

protected:
    virtual void handlePressLogic(const CCPoint &touchPoint) override;
    virtual void handleMoveLogic(const CCPoint &touchPoint) override;
    virtual void handleReleaseLogic(const CCPoint &touchPoint) override;
    // Takes a descendant's touch once it travels far enough sideways.
    virtual void interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint) override;

    virtual void onSizeChanged() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;
    virtual void copyClonedWidgetChildren(Widget *model) override;

    // True for a panel not yet among the pages.
    bool acceptsPage(Layout *page);
    void updateChildrenPosition();
    void updateBoundaryPages();
    void movePages(float offset);
    void pageTurningEvent();

    int m_nCurPageIdx;
    CCArray *m_pPages; // retained, made in init
    PVTouchDir m_touchMoveDir;
    float m_fTouchStartLocation;
    float m_fTouchMoveStartLocation;
    CCPoint m_movePagePoint;
    Widget *m_pLeftChild;  // the first page, kept by the pages array
    Widget *m_pRightChild; // the last page, kept by the pages array
    float m_fLeftBoundary;
    float m_fRightBoundary;
    bool m_bIsAutoScrolling;
    float m_fAutoScrollDistance;
    float m_fAutoScrollSpeed;
    int m_nAutoScrollDir;
    float m_fChildFocusCancelOffset;
    CCObject *m_pPageViewEventListener; // not retained
    SEL_PageViewEvent m_pfnPageViewEventSelector;
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a page-view listener selector.
#define pagevieweventselector(_SELECTOR) static_cast<tern2d::ui::SEL_PageViewEvent>(&_SELECTOR)
