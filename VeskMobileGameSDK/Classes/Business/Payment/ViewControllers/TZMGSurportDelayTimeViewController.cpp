/*
 * Shows how a phone-card charge ended and leads the player back. theThiredName selects the notes
 * in addNoticeLines, so it must be set before they are built. The tag given to each label there is
 * what noticeFrame later uses to place it.
 */
#include "Business/Payment/ViewControllers/TZMGSurportDelayTimeViewController.h"

#include "Core/TZMGDebugGloble.h"

#include "text/FontMarkup.h"
#include "ui/NavigationController.h"

using host::ui::Label;
using host::ui::Rect;

std::shared_ptr<TZMGSurportDelayTimeViewController> TZMGSurportDelayTimeViewController::create()
{
    return std::shared_ptr<TZMGSurportDelayTimeViewController>(new TZMGSurportDelayTimeViewController());
}

void TZMGSurportDelayTimeViewController::addNoticeLines()
{
    // An unset flag, or any value other than kSubmittedFlag, falls through to the failure note.
    if (theThiredName && *theThiredName == kSubmittedFlag) {
        // The markup ends in an open blue font tag, so the appended hotline number takes that
        // colour.
        const std::string hotlineMarkup = std::string(kHotlineMarkup) + TZMGDebugGloble::sharedInstance()->serviceHotline;
        const std::pair<const std::string, int> lines[] = {{kArrivalMarkup, kFirstNoticeTag},
                                                          {hotlineMarkup, kSecondNoticeTag}};
        for (const auto &line : lines) {
            auto label = TZMGCustomLabel::initWithFrame(Rect());
            label->setAttString(host::text::parseFontMarkup(line.first, kNoticeFontSize));
            addNoticeLabel(label, line.second);
        }
        return;
    }
    m_failLabel = addNoticeLabel(Label::create(kFailureNotice), kPhoneCardFailureTag);
    m_failLabel->setAlignment(Label::Alignment::Center);
}

bool TZMGSurportDelayTimeViewController::noticeFrame(int tag, float panelWidth, Rect *frame) const
{
    // The first note and the failure note share a place because they never appear together.
    if (tag == kFirstNoticeTag || tag == kPhoneCardFailureTag)
        *frame = Rect{20, 60, panelWidth - 40, 66};
    else if (tag == kSecondNoticeTag)
        *frame = Rect{20, 106, panelWidth - 40, 66};
    else
        return false;
    return true;
}

void TZMGSurportDelayTimeViewController::TooBack()
{
    if (!beginLeaving())
        return;
    // Popping may release the stack's reference to this screen, so this one keeps it alive until
    // the method returns.
    const std::shared_ptr<host::ui::ViewController> keep = shared_from_this();
    verifyOrder();
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
}
