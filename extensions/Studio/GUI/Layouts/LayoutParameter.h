// How a panel places one child widget: a margin, and a gravity (linear layouts) or an alignment to the
// panel or to a sibling (relative layout). A widget keeps at most one parameter of each kind.
#pragma once

#include <string>

#include "Studio/GUI/Layouts/Margin.h"
#include "cocoa/CCObject.h"

namespace tern2d {
namespace ui {

// The key under which a widget stores a parameter. The values are published to scripts.
enum LayoutParameterType {
    LAYOUT_PARAMETER_NONE = 0,
    LAYOUT_PARAMETER_LINEAR = 1,
    LAYOUT_PARAMETER_RELATIVE = 2,
};

// Where a child sits across the direction of a linear layout; a gravity of the other direction acts
// like none.
enum LinearGravity {
    LINEAR_GRAVITY_NONE = 0,
    LINEAR_GRAVITY_LEFT = 1,
    LINEAR_GRAVITY_TOP = 2,
    LINEAR_GRAVITY_RIGHT = 3,
    LINEAR_GRAVITY_BOTTOM = 4,
    LINEAR_GRAVITY_CENTER_VERTICAL = 5,
    LINEAR_GRAVITY_CENTER_HORIZONTAL = 6,
};

// The first ten place a child against its panel, the rest beside the sibling named by the child's
// relative-to widget name.
enum RelativeAlign {
    RELATIVE_ALIGN_NONE = 0,
    RELATIVE_ALIGN_PARENT_TOP_LEFT = 1,
    RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL = 2,
    RELATIVE_ALIGN_PARENT_TOP_RIGHT = 3,
    RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL = 4,
    RELATIVE_CENTER_IN_PARENT = 5,
    RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL = 6,
    RELATIVE_ALIGN_PARENT_LEFT_BOTTOM = 7,
    RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
    RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM = 9,
    RELATIVE_LOCATION_ABOVE_LEFTALIGN = 10,
    RELATIVE_LOCATION_ABOVE_CENTER = 11,
    RELATIVE_LOCATION_ABOVE_RIGHTALIGN = 12,
    RELATIVE_LOCATION_LEFT_OF_TOPALIGN = 13,
    RELATIVE_LOCATION_LEFT_OF_CENTER = 14,
    RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN = 15,
    RELATIVE_LOCATION_RIGHT_OF_TOPALIGN = 16,
    RELATIVE_LOCATION_RIGHT_OF_CENTER = 17,
    RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
    RELATIVE_LOCATION_BELOW_LEFTALIGN = 19,
    RELATIVE_LOCATION_BELOW_CENTER = 20,
    RELATIVE_LOCATION_BELOW_RIGHTALIGN = 21,
};

// The kind is fixed by the class. Main thread only.
class LayoutParameter : public CCObject
{
public:
    LayoutParameter() : LayoutParameter(LAYOUT_PARAMETER_NONE) {}
    virtual ~LayoutParameter() {}

    // A new autoreleased parameter with a zero margin.
    static LayoutParameter *create();

    void setMargin(const Margin &margin) { m_margin = margin; }
    const Margin &getMargin() const { return m_margin; }
    LayoutParameterType getLayoutType() const { return m_eLayoutParameterType; }

    // An autoreleased parameter of the same class with this one's properties.
    LayoutParameter *clone();
    // The create of the object's own class.
    virtual LayoutParameter *createCloneInstance();
    // Copies what `model` has in common with this class: a model of another kind gives its margin only.
    // Null changes nothing.
    virtual void copyProperties(LayoutParameter *model);

protected:
    explicit LayoutParameter(LayoutParameterType type) : m_eLayoutParameterType(type) {}

    Margin m_margin;
    LayoutParameterType m_eLayoutParameterType;
};

class LinearLayoutParameter : public LayoutParameter
{
public:
    LinearLayoutParameter() : LayoutParameter(LAYOUT_PARAMETER_LINEAR) {}

    // A new autoreleased parameter: gravity none, zero margin.
    static LinearLayoutParameter *create();

    void setGravity(LinearGravity gravity) { m_eLinearGravity = gravity; }
    LinearGravity getGravity() const { return m_eLinearGravity; }

    virtual LayoutParameter *createCloneInstance() override;
    virtual void copyProperties(LayoutParameter *model) override;

protected:
    LinearGravity m_eLinearGravity = LINEAR_GRAVITY_NONE;
};

class RelativeLayoutParameter : public LayoutParameter
{
public:
    RelativeLayoutParameter() : LayoutParameter(LAYOUT_PARAMETER_RELATIVE) {}

    // A new autoreleased parameter: align none, empty names, zero margin, not placed.
    static RelativeLayoutParameter *create();

    void setAlign(RelativeAlign align) { m_eRelativeAlign = align; }
    RelativeAlign getAlign() const { return m_eRelativeAlign; }
    // The relative name of the sibling this child is placed against. Null changes nothing.
    void setRelativeToWidgetName(const char *name);
    // Never null: empty when unset.
    const char *getRelativeToWidgetName() const { return m_strRelativeWidgetName.c_str(); }
    // This child's own name for relative placement (separate from the widget's name). Null changes
    // nothing.
    void setRelativeName(const char *name);
    const char *getRelativeName() const { return m_strRelativeLayoutName.c_str(); }

    virtual LayoutParameter *createCloneInstance() override;
    // The placed flag belongs to a layout pass of the model's panel and is never copied.
    virtual void copyProperties(LayoutParameter *model) override;

    // Set once the child is positioned in the current relative layout pass; the panel's layout clears
    // and sets it.
    bool isPlaced() const { return m_bPut; }
    void setPlaced(bool placed) { m_bPut = placed; }

protected:
    RelativeAlign m_eRelativeAlign = RELATIVE_ALIGN_NONE;
    std::string m_strRelativeWidgetName;
    std::string m_strRelativeLayoutName;
    bool m_bPut = false;
};

} // namespace ui
} // namespace tern2d
