/*
 * Ends editing in the delegate view when a touch ends here, and passes touches to the base class
 * only while the view has gesture recognisers.
 */
#include "Business/Register/TZMGEmailRegisterVIew.h"

#include "log/LogLevel.h"

std::shared_ptr<TZMGEmailRegisterVIew> TZMGEmailRegisterVIew::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZMGEmailRegisterVIew>(new TZMGEmailRegisterVIew(frame));
}

void TZMGEmailRegisterVIew::touchesBegan(const std::vector<host::ui::Touch> &touches)
{
    if (!gestureRecognizers().empty()) {
        host::ui::View::touchesBegan(touches);
    }
}

void TZMGEmailRegisterVIew::touchesEnded(const std::vector<host::ui::Touch> &touches)
{
    host::debugLog("%s(%d): end", __func__, __LINE__);
    // Ending editing runs field handlers that may drop other references to this view; this one
    // keeps it alive until the method returns.
    const std::shared_ptr<host::ui::View> keep = shared_from_this();
    if (std::shared_ptr<host::ui::View> owner = m_delegate.lock()) {
        owner->endEditing(true);
    }
    if (!gestureRecognizers().empty()) {
        host::ui::View::touchesEnded(touches);
    }
}
