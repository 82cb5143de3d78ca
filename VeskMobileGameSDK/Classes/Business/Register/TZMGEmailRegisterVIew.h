// A container that closes the keyboard of its delegate view (held without retaining it) when a touch
// ends on it.
#pragma once

#include "ui/View.h"

class TZMGEmailRegisterVIew : public host::ui::View
{
public:
    static std::shared_ptr<TZMGEmailRegisterVIew> initWithFrame(const host::ui::Rect &frame);

    std::shared_ptr<host::ui::View> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<host::ui::View> &delegate) { m_delegate = delegate; }

    // Logs the end, then makes every field inside the delegate view give up the keyboard. The touch goes
    // no further than the view's own tap recognisers.
    void touchesEnded(const std::vector<host::ui::Touch> &touches) override;
    void touchesBegan(const std::vector<host::ui::Touch> &touches) override;

protected:
    explicit TZMGEmailRegisterVIew(const host::ui::Rect &frame) : host::ui::View(frame) {}

private:
    std::weak_ptr<host::ui::View> m_delegate;
};
