// What the two work-order cells share: a table-view cell on panel grey that shows one work order, asks
// for a draw when it is given one, reads its pictures and texts from tables by a state, and keeps the
// one vertical line of its draws. Main thread.
#pragma once

#include "Business/CallCenter/Models/TZMGWorkOrderModel.h"

#include "ui/TableView.h"

#include <array>
#include <memory>
#include <string>

class TZMGWorkOrderCell : public host::ui::TableViewCell
{
public:
    bool isKindOfClass(const std::string &className) const override;

    // Keeps the record and asks for a draw.
    void setModelData(const std::shared_ptr<TZMGWorkOrderModel> &record);

protected:
    // The cell and its content view become panel grey.
    explicit TZMGWorkOrderCell(const std::string &reuseIdentifier);

    // The picture of `kind` (0 the dot, 1 the ribbon; "" for another kind) for a state: the name
    // `names[value - 1]` for a value of 1-5, "failure" for any other.
    static std::string stateImageName(int kind, int32_t value, const std::array<const char *, 5> &names);
    // `texts[value]` for a value of 0-2, "充值失败" for any other.
    static std::string stateText(int32_t value, const std::array<const char *, 3> &texts);

    // The vertical line beside the panel: made when the content view holds none (after the list
    // emptied it) and placed at (48, 0, 1, height) at every draw, so drawing again adds no line.
    void placeLine(float height);

    std::shared_ptr<TZMGWorkOrderModel> m_record;

private:
    std::weak_ptr<host::ui::View> m_line;
};
