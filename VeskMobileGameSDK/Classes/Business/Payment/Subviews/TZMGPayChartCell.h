// A row of the charge centre: a subtitle-style cell (picture at the left, title over a smaller
// subtitle) with an arrow near its right edge. The arrow is made by the first display pass and placed
// again by every one, so a reused cell keeps exactly one. Main thread.
#pragma once

#include "ui/ImageView.h"
#include "ui/TableView.h"

#include <memory>
#include <string>

class TZMGPayChartCell : public host::ui::TableViewCell
{
public:
    static constexpr const char *kReuseIdentifier = "goodsInfoListCell";
    static constexpr int kArrowTag = 10000;
    static constexpr const char *kArrowImage = "ridedidar_cell_big.png";
    static constexpr float kArrowSide = 16;

    static std::shared_ptr<TZMGPayChartCell> initWithStyle(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    const std::shared_ptr<host::ui::ImageView> &imageView() const { return m_imageView; }
    const std::shared_ptr<host::ui::Label> &textLabel() const { return m_textLabel; }
    const std::shared_ptr<host::ui::Label> &detailTextLabel() const { return m_detailTextLabel; }
    // The arrow; null until the first display pass.
    const std::shared_ptr<host::ui::ImageView> &imgview() const { return m_imgview; }

    void drawRect(const host::ui::Rect &rect) override;

protected:
    explicit TZMGPayChartCell(const std::string &reuseIdentifier);
    void layoutSubviews() override;

private:
    std::shared_ptr<host::ui::ImageView> m_imageView;
    std::shared_ptr<host::ui::Label> m_textLabel;
    std::shared_ptr<host::ui::Label> m_detailTextLabel;
    std::shared_ptr<host::ui::ImageView> m_imgview;
};
