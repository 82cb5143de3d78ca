/*
 * Creates and copies the layout parameters that hold a child's margin and, by kind, its gravity or
 * its align and relative names. A copy is made in two steps: createCloneInstance makes an empty
 * object of the same kind, then copyProperties fills it, each subclass running the base step first
 * for the margin.
 */
#include "Studio/GUI/Layouts/LayoutParameter.h"

namespace tern2d {
namespace ui {

namespace {

// Hands the creator's reference to the autorelease pool, so a caller that keeps the object must
// retain it.
template <class T> T *autoreleased(T *object)
{
    object->autorelease();
    return object;
}

} // namespace

// --- LayoutParameter -----------------------------------------------------------------------------------

LayoutParameter *LayoutParameter::create()
{
    return autoreleased(new LayoutParameter());
}

// The result is autoreleased, as it comes from create(), and shares no later changes with this
// object.
LayoutParameter *LayoutParameter::clone()
{
    LayoutParameter *copy = createCloneInstance();
    copy->copyProperties(this);
    return copy;
}

LayoutParameter *LayoutParameter::createCloneInstance()
{
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter *model)
{
    if (model) {
        m_margin = model->m_margin;
    }
}

// --- LinearLayoutParameter -----------------------------------------------------------------------------

LinearLayoutParameter *LinearLayoutParameter::create()
{
    return autoreleased(new LinearLayoutParameter());
}

LayoutParameter *LinearLayoutParameter::createCloneInstance()
{
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter *model)
{
    LayoutParameter::copyProperties(model);
    // The cast gives null for a null model or one of another kind: given a relative parameter,
    // only the margin is taken and the gravity stays.
    if (LinearLayoutParameter *linear = dynamic_cast<LinearLayoutParameter *>(model)) {
        setGravity(linear->getGravity());
    }
}

// --- RelativeLayoutParameter ---------------------------------------------------------------------------

RelativeLayoutParameter *RelativeLayoutParameter::create()
{
    return autoreleased(new RelativeLayoutParameter());
}

void RelativeLayoutParameter::setRelativeToWidgetName(const char *name)
{
    // Null keeps the earlier name; pass an empty string to clear it.
    if (name) {
        m_strRelativeWidgetName = name;
    }
}

void RelativeLayoutParameter::setRelativeName(const char *name)
{
    if (name) {
        m_strRelativeLayoutName = name;
    }
}

LayoutParameter *RelativeLayoutParameter::createCloneInstance()
{
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter *model)
{
    LayoutParameter::copyProperties(model);
    if (RelativeLayoutParameter *relative = dynamic_cast<RelativeLayoutParameter *>(model)) {
        setAlign(relative->getAlign());
        setRelativeName(relative->getRelativeName());
        setRelativeToWidgetName(relative->getRelativeToWidgetName());
    }
}

} // namespace ui
} // namespace tern2d
