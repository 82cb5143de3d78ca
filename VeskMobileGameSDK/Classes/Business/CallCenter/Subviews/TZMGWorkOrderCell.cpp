/*
 * Holds the record and the lookups that a work-order cell's draw pass builds on. setModelData
 * stores the record and marks the cell for drawing; the subclass then reads m_record in drawRect,
 * calls placeLine and passes its own tables to the two state lookups.
 */
#include "Business/CallCenter/Subviews/TZMGWorkOrderCell.h"

#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"

TZMGWorkOrderCell::TZMGWorkOrderCell(const std::string &reuseIdentifier) : TableViewCell(reuseIdentifier)
{
    setBackgroundColor(vesk::workorder::panelGrey());
    contentView()->setBackgroundColor(vesk::workorder::panelGrey());
}

bool TZMGWorkOrderCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGWorkOrderCell" || TableViewCell::isKindOfClass(className);
}

void TZMGWorkOrderCell::setModelData(const std::shared_ptr<TZMGWorkOrderModel> &record)
{
    m_record = record;
    setNeedsDisplay();
}

std::string TZMGWorkOrderCell::stateImageName(int kind, int32_t value, const std::array<const char *, 5> &names)
{
    // The range is checked before indexing because the value comes from a record. Value 2 picks
    // names[1]; 0 and 6 give "failure".
    const std::string state = value >= 1 && value <= 5 ? names[value - 1] : "failure";
    if (kind == 0)
        return "payment_ordercircle_" + state + ".png";
    if (kind == 1)
        return "payment_orderlist_" + state + ".png";
    return std::string();
}

std::string TZMGWorkOrderCell::stateText(int32_t value, const std::array<const char *, 3> &texts)
{
    return value >= 0 && value <= 2 ? texts[value] : "充值失败";
}

void TZMGWorkOrderCell::placeLine(float height)
{
    std::shared_ptr<host::ui::View> line = m_line.lock();
    // A removed line can still be alive if something else holds it, so the superview is compared
    // as well; a line outside the content view is replaced.
    if (!line || line->superview() != contentView().get()) {
        line = host::ui::Label::create(std::string());
        line->setBackgroundColor(vesk::workorder::lineGrey());
        contentView()->addSubview(line);
        m_line = line;
    }
    line->setFrame(host::ui::Rect{48, 0, 1, height});
}
