/*
 * Writes the notices of the payment result screen and decides where its back action leads. The
 * paid flag steers both: a paid order gets two lines and is verified on leaving, while any other
 * value, an unset flag included, gets the single failure line. The lines are tagged as they are
 * added, and noticeFrame gives each its place by that tag.
 */
#include "Business/Payment/ViewControllers/TZMGAllthirdPayStatesViewController.h"

#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"

#include "dispatch/NotificationCenter.h"
#include "ui/NavigationController.h"

using host::ui::Label;
using host::ui::Rect;

std::shared_ptr<TZMGAllthirdPayStatesViewController> TZMGAllthirdPayStatesViewController::create()
{
    return std::shared_ptr<TZMGAllthirdPayStatesViewController>(new TZMGAllthirdPayStatesViewController());
}

void TZMGAllthirdPayStatesViewController::addNoticeLines()
{
    if (isPaid()) {
        m_timeLab = addNoticeLabel(Label::create(kProcessingNotice), kFirstNoticeTag);
        m_timeLab->setFont(std::string(), 14);
        m_timeLab1 = addNoticeLabel(
            Label::create(std::string(kCheckLaterNotice) + TZMGDebugGloble::sharedInstance()->serviceHotline),
            kSecondNoticeTag);
        m_timeLab1->setFont(std::string(), 14);
        return;
    }
    m_falierlab = addNoticeLabel(Label::create(falierLabelText.value_or(std::string())), kFirstNoticeTag);
    m_falierlab->setAlignment(Label::Alignment::Center);
    m_falierlab->setFont(std::string(), 14);
}

bool TZMGAllthirdPayStatesViewController::noticeFrame(int tag, float panelWidth, Rect *frame) const
{
    // The failure line uses the first tag too, so it takes the first paid line's place. On a panel
    // 300 wide either frame is 260 wide. For any other tag the result is false and *frame stays
    // untouched.
    if (tag == kFirstNoticeTag)
        *frame = Rect{20, 35, panelWidth - 40, 66};
    else if (tag == kSecondNoticeTag)
        *frame = Rect{20, 76, panelWidth - 40, 66};
    else
        return false;
    return true;
}

void TZMGAllthirdPayStatesViewController::TooBack()
{
    // When beginLeaving refuses, nothing is verified, closed or posted.
    if (!beginLeaving())
        return;
    // Closing the stack below may drop the last other reference to this screen.
    const std::shared_ptr<host::ui::ViewController> keep = shared_from_this();
    if (isPaid())
        verifyOrder();
    TZMGGameInfo &info = *TZMGGameInfo::sharedInstance();
    if (info.singelPayFlag && *info.singelPayFlag == kStorePaymentFlag) {
        if (host::ui::NavigationController *navigation = navigationController())
            navigation->popToRootViewController(true);
        // The flag lives in the shared game info and outlasts this screen. Left set, it would send
        // the next result screen down this branch too, even for a payment begun elsewhere.
        info.singelPayFlag = std::string();
        return;
    }
    host::NotificationCenter::defaultCenter().postNotification("singelpay");
}
