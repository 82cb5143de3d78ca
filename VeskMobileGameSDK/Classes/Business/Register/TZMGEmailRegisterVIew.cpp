#include "Business/Register/TZMGEmailRegisterVIew.h"

#include <cstdio>

std::shared_ptr<TZMGEmailRegisterVIew> TZMGEmailRegisterVIew::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZMGEmailRegisterVIew>(new TZMGEmailRegisterVIew(frame));
}

void TZMGEmailRegisterVIew::touchesEnded(const std::vector<host::ui::Touch> &)
{
    std::fprintf(stderr, "%s(%d): end\n", __func__, __LINE__);
    if (std::shared_ptr<host::ui::View> owner = m_delegate.lock()) {
        owner->endEditing(true);
    }
}
