// The feedback screen's presentation: the element tree, its own question-type sheet, the form's moves
// out of the keyboard's way and the layout pass after every rotation and keyboard change.
#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"

#include "Business/CallCenter/Subviews/TZMGQuestionTypeSheet.h"
#include "Business/Register/TZMGEmailRegisterVIew.h"
#include "Common/TZMGResources.h"
#include "CustomUI/FormAboveKeyboard.h"
#include "CustomUI/TZMGViewFactories.h"

#include "device/DeviceProfile.h"
#include "dispatch/Timer.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

#include <algorithm>

using host::ui::Button;
using host::ui::Color;
using host::ui::Rect;
using host::ui::View;
using vesk::QuestionTypeSheet;

namespace {

const Color kFormGrey = vesk::rgb255(238, 238, 238);
const Color kSubmitBlue = vesk::rgb255(50, 80, 160);
const Color kEntryPurple = vesk::rgb255(137, 65, 154);
// Seconds of the form's moves.
const double kLiftDuration = 0.5;
// Used by changeFream alone; the phone field's lift and the resign path share the 0.5 seconds
// above.
const double kChangeFrameDuration = 0.4;
// The layout pass waits this long before it hands its content size to the scroll view.
const double kContentSizeDelay = 0.5;

// The flexible width keeps the side margins as the parent changes: a box made at x 8 and w - 16
// wide stays 8 points from both edges after a rotation.
std::shared_ptr<View> whiteBox(const Rect &frame)
{
    std::shared_ptr<View> box = View::create(frame);
    box->setBackgroundColor(Color::white());
    box->setAutoresizingMask(View::kFlexibleWidth);
    return box;
}

// The frame is set after the image, so the size given by the caller is the one that stands.
std::shared_ptr<host::ui::ImageView> bundleImage(const std::string &name, const Rect &frame)
{
    std::shared_ptr<host::ui::ImageView> image = host::ui::ImageView::create();
    image->setImage(vesk::imageNamedFromTZMGBundle(name));
    image->setFrame(frame);
    return image;
}

// An empty image name leaves the button with its title alone. The mask matters between layout
// passes; viewWillLayoutSubviews sets the frames of the entry buttons outright.
std::shared_ptr<Button> entryButton(const std::string &title, const std::string &image, const Rect &frame, int mask)
{
    std::shared_ptr<Button> button =
        TZMGButtonFactory::buttonWithTitle(title, Color::white(), kEntryPurple, Color::clear(), 5);
    if (!image.empty())
        button->setImage(vesk::imageNamedFromTZMGBundle(image));
    // The image stands left of the title.
    button->setTitleEdgeInsets(host::ui::EdgeInsets{0, 5, 0, 0});
    button->setFrame(frame);
    button->setAutoresizingMask(mask);
    return button;
}

// Values 1 and 2 are the two upright orientations. Anything else, 0 included, counts as landscape
// and takes the landscape sizes in the layout pass.
bool isPortrait()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

} // namespace

// The view's own origin is dropped because the scroll view is placed in the view's coordinates: a
// view at (0, 20, 320, 460) gives (0, 0, 320, 460).
Rect TZMGCallCenterViewController::fullFrame()
{
    const Rect &bounds = view()->frame();
    return Rect{0, 0, bounds.width, bounds.height};
}

// The flag has to be cleared before the wheel's end is worked out: endWheelAboveKeyboard reads it,
// and with the lift still on it would keep the end at 150 points or more. The horizontal offset is
// left as it was.
void TZMGCallCenterViewController::restoreScrollView()
{
    m_scrollView->setFrame(fullFrame());
    m_scrollView->setContentOffset(host::ui::Point{m_scrollView->contentOffset().x, 0});
    m_phoneLifted = false;
    endWheelAboveKeyboard();
}

void TZMGCallCenterViewController::initPageSubviews()
{
    // Builds the tree once; a second call would put another form on top and repoint the members to
    // it. viewWillLayoutSubviews takes a set m_scrollView as the sign that the other views exist
    // too, so the rest of this method has to complete before a layout pass runs.
    if (m_scrollView)
        return;
    const Rect full = fullFrame();
    const float w = full.width;
    m_scrollView = host::ui::ScrollView::create(full);
    m_scrollView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_scrollView->setBackgroundColor(kFormGrey);
    view()->addSubview(m_scrollView);
    const std::shared_ptr<View> &content = m_scrollView->contentView();

    // Added before the boxes, so it lies beneath them and gets the taps that land between them.
    m_emailRegisterView = TZMGEmailRegisterVIew::initWithFrame(full);
    m_emailRegisterView->setDelegate(view());
    m_emailRegisterView->addGestureRecognizer(host::ui::TapGestureRecognizer::create(
        [resign = bound(&TZMGCallCenterViewController::resignAllItemsFirstResponder)](auto &) { resign(); }));
    content->addSubview(m_emailRegisterView);
    // The keyboard's own hide key does what a tap on the form's background does: the form comes back down.
    view()->setKeyboardHideAction(bound(&TZMGCallCenterViewController::resignAllItemsFirstResponder));

    // shared_from_this needs a shared_ptr that already owns the controller, so this method can't
    // be called from the constructor.
    auto self = std::static_pointer_cast<TZMGCallCenterViewController>(shared_from_this());

    // The rows are stacked 8 points apart: type box 5 to 53, description 61 to 190, phone 198 to
    // 246, submit button 254 to 302, entry row 310 to 366. A change to one height means moving
    // every row below it.
    std::shared_ptr<View> typeBox = whiteBox(Rect{8, 5, w - 16, 48});
    content->addSubview(typeBox);
    m_questionTypeSelectButton =
        TZMGButtonFactory::buttonWithTitle(std::string(kTypePlaceholder), Color::black(), Color::clear(), Color::clear(), 0);
    m_questionTypeSelectButton->setFrame(Rect{0, 0, w - 16, 48});
    m_questionTypeSelectButton->setContentHorizontalAlignment(Button::ContentAlignment::Left);
    m_questionTypeSelectButton->setContentEdgeInsets(host::ui::EdgeInsets{0, 15, 0, 0});
    m_questionTypeSelectButton->setTitleFont(14);
    m_questionTypeSelectButton->setAutoresizingMask(View::kFlexibleWidth);
    m_questionTypeSelectButton->setAction(bound(&TZMGCallCenterViewController::questionTypeButtonClicked));
    typeBox->addSubview(m_questionTypeSelectButton);
    // The box is w - 16 wide and the arrow ends at w - 25, which leaves 9 points on the right; the
    // flexible left margin keeps them when the width changes. From 20 to 28 it is centred in the
    // 48 points of height.
    std::shared_ptr<View> arrow = bundleImage("callcenter_downArrow.png", Rect{w - 38, 20, 13, 8});
    arrow->setAutoresizingMask(View::kFlexibleLeftMargin);
    typeBox->addSubview(arrow);
    // The picker waits here unseen with alpha 0. showInView puts this same view into the sheet,
    // and the sheet's height is taken from the height the picker's frame reports, not from a
    // constant.
    m_questionsPickerView = host::ui::PickerView::create(full);
    m_questionsPickerView->setBackgroundColor(Color::white());
    m_questionsPickerView->setBorder(1, Color{0.5f, 0.5f, 0.5f, 1.0f});
    m_questionsPickerView->setShowsSelectionIndicator(true);
    m_questionsPickerView->setAlpha(0);
    m_questionsPickerView->setAutoresizingMask(View::kFlexibleWidth);
    m_questionsPickerView->setDataSource(std::static_pointer_cast<host::ui::PickerViewDataSource>(self));
    m_questionsPickerView->setDelegate(std::static_pointer_cast<host::ui::PickerViewDelegate>(self));
    typeBox->addSubview(m_questionsPickerView);

    m_responseQuestionDescriptionBackgroundView = whiteBox(Rect{8, 61, w - 16, 129});
    content->addSubview(m_responseQuestionDescriptionBackgroundView);
    // Insets of 10 points on the left, top and bottom and 20 on the right of the box; both sizes
    // flex, so the insets hold when the box changes.
    m_responseDetailTextView = TZMGPlaceholderTextView::initWithFrame(Rect{10, 10, w - 16 - 30, 129 - 20});
    m_responseDetailTextView->setFont(std::string(), 14);
    m_responseDetailTextView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_responseDetailTextView->setPlaceholder("请详细描述您遇到的问题，方便客服MM答复^_^（500字以内）");
    // The handlers below are kept by fields this controller owns, so capturing it strongly would
    // make a cycle that keeps both alive. Once the controller is gone they answer true and the
    // edit goes through.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_responseDetailTextView->setShouldChangeHandler([weak](host::ui::TextView &textView, const std::string &) {
        auto screen = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
        return !screen || screen->descriptionShouldChange(textView);
    });
    m_responseQuestionDescriptionBackgroundView->addSubview(m_responseDetailTextView);
    // Each field comes into sight with its white box: the box reaches 10 points below the description and
    // 18 below the phone field, further than the gap a field keeps above the keyboard.
    m_responseDetailTextView->setShownWith(m_responseQuestionDescriptionBackgroundView);

    std::shared_ptr<View> phoneBox = whiteBox(Rect{8, 198, w - 16, 48});
    content->addSubview(phoneBox);
    phoneBox->addSubview(bundleImage("callcenter_conmunication_iphone.png", Rect{7, 15, 10, 15}));
    m_phoneNoTextField = host::ui::TextField::create(Rect{22, 15, w - 26, 15});
    m_phoneNoTextField->setFont(std::string(), 14);
    m_phoneNoTextField->setKeyboardType(4); // the number pad
    m_phoneNoTextField->setAutoresizingMask(View::kFlexibleWidth);
    m_phoneNoTextField->setPlaceholder("想听客服MM的声音？留下您的手机号吧");
    // The question whether editing may begin serves as the hook for lifting the form, before the
    // field takes the keys.
    m_phoneNoTextField->setShouldBeginEditingHandler([weak](host::ui::TextField &) {
        auto screen = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
        return !screen || screen->textFieldShouldBeginEditing();
    });
    // The range being replaced is dropped; phoneShouldChange gets the field and the new text.
    m_phoneNoTextField->setShouldChangeHandler(
        [weak](host::ui::TextField &field, size_t, size_t, const std::string &replacement) {
            auto screen = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
            return !screen || screen->phoneShouldChange(field, replacement);
        });
    phoneBox->addSubview(m_phoneNoTextField);
    m_phoneNoTextField->setShownWith(phoneBox);

    m_responseButton = TZMGButtonFactory::buttonWithTitle(std::string("我要反馈"), kSubmitBlue, Color::white(), kSubmitBlue, 0);
    m_responseButton->setFrame(Rect{8, 254, w - 16, 48});
    m_responseButton->setAutoresizingMask(View::kFlexibleWidth);
    m_responseButton->setAction(bound(&TZMGCallCenterViewController::uploadResponseInfo));
    content->addSubview(m_responseButton);

    // Three gaps of 8 points (left, middle, right) come off the width before halving. With w 320
    // each button is 148 wide: the first spans 8 to 156, the second 164 to 312.
    const float half = (w - 24) / 2;
    m_onlineIMButton = entryButton("在线IM", "callcenter_centerlist_onlineim.png", Rect{8, 310, half, 56},
                                   View::kFlexibleRightMargin);
    m_onlineIMButton->setAction(bound(&TZMGCallCenterViewController::toOnlineIM));
    content->addSubview(m_onlineIMButton);
    m_conmunicationNoButton = entryButton("客服电话", "callcenter_centerlist_odercall.png",
                                          Rect{16 + half, 310, half, 56},
                                          View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
    m_conmunicationNoButton->setAction(bound(&TZMGCallCenterViewController::toConmunicationNo));
    content->addSubview(m_conmunicationNoButton);
    // Built with the entry row but never shown: the e-mail line is placed from its position.
    m_toForumButton = entryButton("进入论坛", std::string(), Rect{8, 310, half, 56}, View::kFlexibleRightMargin);

    // The row's middle is 310 + 28 = 338, so the label starts at 362. viewWillLayoutSubviews works
    // out the same place from the submit button; change both together.
    const float forumMiddle = m_toForumButton->frame().y + m_toForumButton->frame().height / 2;
    m_theEmailLabel = host::ui::Label::create(std::string("客服邮箱:") + kServiceEmail, Rect{0, forumMiddle + 24, w, 44});
    m_theEmailLabel->setBackgroundColor(Color::clear());
    m_theEmailLabel->setFont(std::string(), 15);
    m_theEmailLabel->setAlignment(host::ui::Label::Alignment::Center);
    content->addSubview(m_theEmailLabel);
}

// --- The question-type sheet -----------------------------------------------------------------------

void TZMGCallCenterViewController::showInView(const std::shared_ptr<View> &host)
{
    // Without a host nothing is touched, and the picker stays where it was.
    if (!host)
        return;
    const float w = host->frame().width;
    const float h = host->frame().height;
    const float pickerHeight = m_questionsPickerView->frame().height;
    // The dim goes in before the sheet and so lies under it: a tap beside the sheet reaches the
    // dim and backs out, while one on the sheet doesn't.
    m_backgroundView =
        QuestionTypeSheet::addDim(*host, Rect{0, 0, w, h}, bound(&TZMGCallCenterViewController::backgroundViewTapped));

    // The top is measured up from the host's bottom, so the bar and the picker together end
    // exactly at the lower edge.
    std::shared_ptr<View> sheet = View::create(Rect{0, h - pickerHeight - QuestionTypeSheet::kBarHeight, w,
                                                    pickerHeight + QuestionTypeSheet::kBarHeight});
    sheet->setTag(QuestionTypeSheet::kPanelTag);
    host->addSubview(sheet);
    // A weak reference, as the host owns the sheet. When the sheet is gone the layout pass finds
    // nothing to lock and skips it.
    m_bView = sheet;

    std::shared_ptr<View> bar = View::create(Rect{0, 0, w, QuestionTypeSheet::kBarHeight});
    bar->setBackgroundColor(vesk::rgb255(102, 102, 102));
    bar->setAutoresizingMask(View::kFlexibleWidth);
    sheet->addSubview(bar);
    m_back = bar;
    m_confirmButton =
        QuestionTypeSheet::addConfirmButton(*bar, bound(&TZMGCallCenterViewController::confirmButtonClicked));

    QuestionTypeSheet::slideIn(*sheet, kSheetShowKey);
    // The picker built inside the type box becomes visible here and goes into the sheet. Its frame
    // is set afterwards, in the sheet's coordinates, just below the bar and with its height
    // unchanged, so the next showing measures the same height.
    m_questionsPickerView->setAlpha(1);
    m_questionsPickerView->setTag(QuestionTypeSheet::kPickerTag);
    sheet->addSubview(m_questionsPickerView);
    m_questionsPickerView->setFrame(Rect{0, QuestionTypeSheet::kBarHeight, w, pickerHeight});
}

// Leaving by the dim confirms nothing: m_confirmedRow and the button's title are not touched here,
// whatever row the wheel was turned to. Both fields give up the keys and the form returns to its
// top without animation before the sheet closes.
void TZMGCallCenterViewController::backgroundViewTapped()
{
    m_responseDetailTextView->resignFirstResponder();
    m_phoneNoTextField->resignFirstResponder();
    restoreScrollView();
    QuestionTypeSheet::close(view().get(), kSheetHideKey, QuestionTypeSheet::kDuration);
}

// --- Keyboard and scrolling ------------------------------------------------------------------------

// The form rises by its content offset rather than by the scroll view's frame (DECISIONS D46): lifted by
// the frame, the description lay under the title bar with no offset the wheel could take back. The whole
// 150 points on any window: until a way back ends the lift, the wheel's end takes the lifted offset in
// (endWheelAboveKeyboard), so a notch down never brings the form back, however high the window.
bool TZMGCallCenterViewController::textFieldShouldBeginEditing()
{
    // On a pad the form stays put and the flag stays off, so there the wheel's end comes from the
    // e-mail line alone.
    if (host::DeviceProfile::current().idiom != host::DeviceIdiom::Pad) {
        // Set before endWheelAboveKeyboard below, which must already count the lift; otherwise the
        // end could fall short of the 150 points the form is moving to.
        m_phoneLifted = true;
        View::animate(kLiftDuration, [&] {
            m_scrollView->setContentOffset(host::ui::Point{m_scrollView->contentOffset().x, kPhoneLift});
        });
        // The keyboard may be up already, for the description.
        endWheelAboveKeyboard();
    }
    return true;
}

void TZMGCallCenterViewController::descriptionDidBeginEditing()
{
    // With the keyboard down there is no top edge to keep clear of, so the form isn't moved.
    if (!host::ui::Keyboard::shared().isVisible())
        return;
    // The y of the keyboard's shown frame is its top edge. The white box is passed along so that
    // the whole box clears that edge, not just the text view inside it.
    vesk::keepFieldAboveKeyboard(*m_scrollView, *m_responseDetailTextView,
                                 m_responseQuestionDescriptionBackgroundView.get(),
                                 host::ui::Keyboard::shared().shownFrame().y);
}

// Must run again after anything that moves the end: the offset, the frame, the content size, the
// lift or the keyboard. The methods here that change one of these call it last or request a layout
// pass, which does. The scroll view must exist by the time the keyboard shows.
void TZMGCallCenterViewController::endWheelAboveKeyboard()
{
    if (!m_isKeyboardShowing || !host::ui::Keyboard::shared().isVisible() || !m_scrollView->window())
        return;
    const float end =
        vesk::wheelEndAboveKeyboard(*m_scrollView, *m_theEmailLabel, host::ui::Keyboard::shared().shownFrame().y);
    // If the e-mail line needs an offset of 90, the end is 90, or 150 while the phone field's lift
    // holds; if it needs 210, the end is 210 either way.
    vesk::endWheelAt(*m_scrollView, m_phoneLifted ? std::max(end, kPhoneLift) : end);
}

// The form goes back to its top whether or not the item holds the keys; the condition covers just
// the resigning at the end. Scrolling is switched back on as well, which the other ways back don't
// do.
void TZMGCallCenterViewController::resignIfItemIsFirstResponder(View &item)
{
    View::animate(kLiftDuration, [&] {
        m_scrollView->setScrollEnabled(true);
        m_scrollView->setFrame(fullFrame());
        m_scrollView->setContentOffset(host::ui::Point{m_scrollView->contentOffset().x, 0});
    });
    m_phoneLifted = false;
    endWheelAboveKeyboard();
    if (item.isFirstResponder())
        item.resignFirstResponder();
}

void TZMGCallCenterViewController::resignAllItemsFirstResponder()
{
    // Each of these two calls starts the move back to the same place, so the second doesn't alter
    // where the form ends up. The plain resigns after them ask both fields without checking who
    // holds the keys.
    resignIfItemIsFirstResponder(*m_responseDetailTextView);
    resignIfItemIsFirstResponder(*m_phoneNoTextField);
    m_responseDetailTextView->resignFirstResponder();
    m_phoneNoTextField->resignFirstResponder();
}

void TZMGCallCenterViewController::keyboardWillShow()
{
    // The flag comes first because endWheelAboveKeyboard returns at once without it. If the
    // keyboard doesn't report itself visible yet, that call does nothing, and the requested layout
    // pass tries again, then once more from its timer.
    m_isKeyboardShowing = true;
    endWheelAboveKeyboard();
    view()->setNeedsLayout();
}

void TZMGCallCenterViewController::keyboardWillHide()
{
    m_isKeyboardShowing = false;
    // The layout pass takes the form back to its top.
    m_phoneLifted = false;
    // endWheelAboveKeyboard does nothing once the flag is off, so the bottom inset has to be
    // cleared here. The other three sides keep their values.
    host::ui::EdgeInsets inset = m_scrollView->contentInset();
    inset.bottom = 0;
    m_scrollView->setContentInset(inset);
    view()->setNeedsLayout();
}

// Brings the form back like resignIfItemIsFirstResponder, but in 0.4 seconds and without taking
// the keys from a field. The keyboard may therefore still be up, which is why the wheel's end is
// worked out again.
void TZMGCallCenterViewController::changeFream()
{
    View::animate(kChangeFrameDuration, [&] {
        m_scrollView->setFrame(fullFrame());
        m_scrollView->setContentOffset(host::ui::Point{m_scrollView->contentOffset().x, 0});
    });
    m_phoneLifted = false;
    endWheelAboveKeyboard();
}

// --- Layout pass ---------------------------------------------------------------------------------

void TZMGCallCenterViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // A pass may come before initPageSubviews has built the form; there is nothing to place then.
    if (!m_scrollView)
        return;
    const Rect full = fullFrame();
    const float w = full.width;
    const float h = full.height;
    const float k = m_isKeyboardShowing ? kKeyboardRoom : 0;
    if (std::shared_ptr<View> error = view()->viewWithTag(kErrorViewTag))
        error->setNeedsDisplay();
    // For a view 568 high, portrait gives 568 + 44 = 612, and 812 with the keyboard up. Landscape
    // ignores the height: 500, or 700 with the keyboard. The value is stored now and reaches the
    // scroll view through the timer at the end.
    m_pendingContentSize = isPortrait() ? host::ui::Point{w, h + k + 44} : host::ui::Point{w, 500 + k};

    const float half = (w - 24) / 2;
    // Follows the submit button's actual frame: 254 + 48 + 8 = 310 as built. The forum button has
    // no superview to resize it, so its frame is kept in step by hand.
    const float entryTop = m_responseButton->frame().y + m_responseButton->frame().height + 8;
    m_onlineIMButton->setFrame(Rect{8, entryTop, half, 56});
    m_conmunicationNoButton->setFrame(Rect{16 + half, entryTop, half, 56});
    m_toForumButton->setFrame(Rect{8, entryTop, half, 56});
    m_theEmailLabel->setFrame(Rect{0, entryTop + 28 + 24, w, 44});
    m_theEmailLabel->setAlignment(host::ui::Label::Alignment::Center);

    // Runs with or without an open sheet; the width follows the window and the height is carried
    // over.
    const float pickerHeight = m_questionsPickerView->frame().height;
    m_questionsPickerView->setFrame(Rect{0, QuestionTypeSheet::kBarHeight, w, pickerHeight});
    if (auto dim = m_backgroundView.lock())
        dim->setFrame(full);
    if (auto sheet = m_bView.lock())
        sheet->setFrame(Rect{0, h - pickerHeight - QuestionTypeSheet::kBarHeight, w,
                             pickerHeight + QuestionTypeSheet::kBarHeight});
    if (auto bar = m_back.lock())
        bar->setFrame(Rect{0, 0, w, QuestionTypeSheet::kBarHeight});
    // The button's right edge stays 10 points from the bar's: w - 60 + 50.
    if (auto confirm = m_confirmButton.lock())
        confirm->setFrame(Rect{w - 60, 5, 50, 34});

    // The views are placed from the outside in, each from the frame just given to the one before
    // it, so the order of these blocks matters. A missing view skips whatever depends on it.
    if (auto picker = m_abnormalView.lock()) {
        picker->reloadAbnormalView();
        if (const auto &frame = picker->CblackFrame()) {
            // Portrait with h 568 gives 355 points. Landscape with h 320 gives 200 + 100 = 300, so
            // the box ends at 308 and still fits the window.
            frame->setFrame(Rect{8, 8, w - 16, 5 * h / 8 + (isPortrait() ? 0 : 100)});
            const Rect black = frame->frame();
            // The right edge lands 2 points inside the box's. With w 320 the box spans 8 to 312
            // and the button 277 to 310.
            if (const auto &close = picker->CcloseButton())
                close->setFrame(Rect{black.x + black.width - 35, picker->CchoseOrderLabel()->frame().y - 10, 33, 33});
            if (const auto &container = picker->contentContainerView()) {
                // Leaves 7 points at each side, 32 above and 46 - 32 = 14 below. A box of 304 by
                // 355 gives a container of 290 by 309.
                container->setFrame(Rect{7, 32, black.width - 14, black.height - 46});
                const float cw = container->frame().width;
                // Stacked downwards inside the container: the image from 30 to 105, the label from
                // 115 to 128, the button from 158 to 188.
                if (auto image = picker->CimageView()) {
                    image->setFrame(Rect{(cw - image->frame().width) / 2, 30, 70, 75});
                    if (auto report = picker->CreportLabel()) {
                        report->setFrame(Rect{0, image->frame().y + image->frame().height + 10, cw, 13});
                        if (auto close = picker->CCcloseBtn())
                            close->setFrame(
                                Rect{(cw - 98) / 2, report->frame().y + report->frame().height + 30, 98, 30});
                    }
                }
            }
        }
    }

    m_responseDetailTextView->setNeedsDisplay();
    // Back to where the scroll view's own frame lies in the content: the top of the form. Not while the
    // keyboard is up: the form keeps the offset that lifted it, or that the wheel gave it (DECISIONS D46).
    const Rect scrollFrame = m_scrollView->frame();
    const float top = m_scrollView->contentOffset().y;
    // The two tests together ask whether the frame's y and the offset differ: the first catches an
    // offset below the form's top, the second one above it. With the frame at y 0 and an offset of
    // 90, the first holds.
    if (!m_isKeyboardShowing &&
        (scrollFrame.y < top || scrollFrame.y + scrollFrame.height > top + scrollFrame.height)) {
        // Clamped so the animated move doesn't aim beyond what the scroll view can reach.
        // std::clamp requires that the minimum not exceed the maximum.
        const float offset =
            std::clamp(scrollFrame.y, m_scrollView->minimumOffsetY(), m_scrollView->maximumOffsetY());
        m_scrollView->setContentOffset(host::ui::Point{m_scrollView->contentOffset().x, offset}, true);
    }
    endWheelAboveKeyboard();

    // The timer holds the screen weakly, so one closed within the half second isn't kept alive and
    // the block returns.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Copied by value: each pass schedules its own timer with its own size. Passes in quick
    // succession all apply theirs, and the last one's size is the one that remains.
    const host::ui::Point size = m_pendingContentSize;
    host::Timer::schedule(kContentSizeDelay, false, [weak, size](host::Timer &) {
        auto self = std::static_pointer_cast<TZMGCallCenterViewController>(weak.lock());
        if (!self || !self->m_scrollView)
            return;
        self->m_scrollView->setContentSize(size);
        // The new content size changes how far the form can scroll, so the end set earlier in the
        // pass is worked out again.
        self->endWheelAboveKeyboard();
    });
}
