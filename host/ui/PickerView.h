// A one-column picker: a wheel of titled rows whose middle row is the selected one. The rows come from
// a data source and their titles from the delegate, which also hears of every row the player scrolls
// the wheel to. Like the phone's picker it keeps its standard height whatever frame it is given.
#pragma once

#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {

class PickerView;

class PickerViewDataSource
{
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfRowsInPickerView(PickerView &picker) = 0;
};

class PickerViewDelegate
{
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView &picker, int row)
    {
        (void)picker;
        (void)row;
        return std::string();
    }
    // The player scrolled the wheel to `row` (a row set by selectRow is not told).
    virtual void didSelectRow(PickerView &picker, int row)
    {
        (void)picker;
        (void)row;
    }
};

// Main thread only. Data source and delegate are held weakly.
class PickerView : public View
{
public:
    // Points: the picker's height and the height of one row.
    static constexpr float kStandardHeight = 216.0f;
    static constexpr float kRowHeight = 32.0f;

    // Takes the frame's origin and width; the height is the standard one.
    static std::shared_ptr<PickerView> create(const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;

    void setDataSource(const std::weak_ptr<PickerViewDataSource> &dataSource);
    void setDelegate(const std::weak_ptr<PickerViewDelegate> &delegate);
    std::shared_ptr<PickerViewDelegate> delegate() const { return m_delegate.lock(); }

    // Asks the data source and the delegate again. The selected row stays where it was, moved to the
    // last row when the rows got fewer, and to the first when rows appear in an empty picker.
    void reloadAllComponents();
    int numberOfRows() const { return static_cast<int>(m_titles.size()); }
    // Empty outside the rows.
    std::string titleForRow(int row) const;

    // -1 while there are no rows.
    int selectedRow() const { return m_selected; }
    // Puts `row` in the middle without telling the delegate; refused (false) outside the rows.
    bool selectRow(int row, bool animated);
    // The player turns the wheel until `row` stands in the middle: the delegate hears of it. Refused
    // (false) outside the rows.
    bool scrollToRow(int row);

    bool showsSelectionIndicator() const { return m_showsIndicator; }
    void setShowsSelectionIndicator(bool shows);

    // A drag turns the wheel by whole rows; a tap on a row above or below the middle scrolls to it.
    void touchesBegan(const std::vector<Touch> &touches) override;
    void touchesMoved(const std::vector<Touch> &touches) override;
    void touchesEnded(const std::vector<Touch> &touches) override;
    void touchesCancelled(const std::vector<Touch> &touches) override;

protected:
    explicit PickerView(const Rect &frame);
    Rect constrainFrame(const Rect &frame) const override;
    // The rows around the middle one, fading towards the edges, and the indicator's two lines.
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<std::string> m_titles;
    int m_selected = -1;
    bool m_showsIndicator = false;
    bool m_tracking = false;
    Point m_touchStart;
    float m_dragged = 0;
};

} // namespace ui
} // namespace host
