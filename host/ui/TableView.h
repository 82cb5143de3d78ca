// A list in sections: a scroll view whose content is a column of rows of one height, each section led by
// an optional header view. Only the rows and headers that show are views: a row that scrolls out leaves
// the content and waits in a queue under its cell's reuse identifier, from which the data source takes
// cells again. Headers stay at the top while their section scrolls under them (the plain style).
// Main thread only.
#pragma once

#include "ui/ImageView.h"
#include "ui/ScrollView.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace ui {

struct IndexPath
{
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath &other) const { return section == other.section && row == other.row; }
    bool operator<(const IndexPath &other) const
    {
        return section != other.section ? section < other.section : row < other.row;
    }
};

// One row. Its parts go into contentView(), which fills the cell.
class TableViewCell : public View
{
public:
    static std::shared_ptr<TableViewCell> create(const std::string &reuseIdentifier);
    bool isKindOfClass(const std::string &className) const override;

    const std::string &reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<View> &contentView() const { return m_contentView; }

    // The default style's parts in the content view, made on first use: an image 15 points in at the
    // left, centred, at its own size, and a one-line label from beside it to 15 points short of the edge.
    Label &textLabel();
    ImageView &imageView();

protected:
    explicit TableViewCell(const std::string &reuseIdentifier);
    void layoutSubviews() override;

private:
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<ImageView> m_imageView;
};

class TableView;

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView &tableView)
    {
        (void)tableView;
        return 1;
    }
    virtual int numberOfRowsInSection(TableView &tableView, int section) = 0;
    // A cell for the row; null leaves the row empty (logged).
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView &tableView, const IndexPath &indexPath) = 0;
};

class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    // Asked when the section's header comes into view; the view is kept while it shows.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView &tableView, int section)
    {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual void didSelectRowAtIndexPath(TableView &tableView, const IndexPath &indexPath)
    {
        (void)tableView;
        (void)indexPath;
    }
    // The row's own height; a negative answer (the default) takes the table's rowHeight().
    virtual float heightForRowAtIndexPath(TableView &tableView, const IndexPath &indexPath)
    {
        (void)tableView;
        (void)indexPath;
        return -1;
    }
};

class TableView : public ScrollView
{
public:
    static std::shared_ptr<TableView> create(const Rect &frame = Rect());
    bool isKindOfClass(const std::string &className) const override;

    // Held weakly: the screen that owns the table is usually both.
    void setDataSource(const std::weak_ptr<TableViewDataSource> &dataSource) { m_dataSource = dataSource; }
    void setDelegate(const std::weak_ptr<TableViewDelegate> &delegate) { m_delegate = delegate; }

    // Every row's height (44 unless set) and the height each section's header takes (0 unless set: no
    // header room). A header view is shown at that height whatever its own.
    float rowHeight() const { return m_rowHeight; }
    void setRowHeight(float height);
    float sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(float height);

    // Asks the data source for its counts again now, lets every row and header go (cells to the reuse
    // queue), sets the content size and shows the rows and headers in view at the next layout pass.
    void reloadData();
    // Lets those rows' cells go (to the reuse queue), asks the rows' heights again and asks the data
    // source for the rows anew at the next layout pass. Rows that do not exist are ignored.
    void reloadRowsAtIndexPaths(const std::vector<IndexPath> &indexPaths);
    // A cell of that identifier waiting for reuse, taken out of the queue; null when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string &identifier);
    size_t reusableCellCount() const;

    int numberOfSections() const { return static_cast<int>(m_rows.size()); }
    int numberOfRowsInSection(int section) const;
    // In content coordinates; empty for a section or row that does not exist.
    Rect rectForHeaderInSection(int section) const;
    Rect rectForRowAtIndexPath(const IndexPath &indexPath) const;

    // What shows now, as of the last layout pass: the rows' cells in index order and the headers.
    std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> visibleCells() const;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath &indexPath) const;
    std::shared_ptr<View> headerViewForSection(int section) const;
    std::vector<std::pair<int, std::shared_ptr<View>>> visibleHeaders() const;

protected:
    explicit TableView(const Rect &frame);
    void layoutSubviews() override;
    void contentTapped(const Point &point) override;

private:
    void recount();
    void measureRows();
    void enqueue(const std::shared_ptr<TableViewCell> &cell);
    void tileRows(float top, float bottom);
    void tileHeaders(float top, float bottom);
    float sectionHeight(int section) const;
    // The row's top below its section's header, and its height.
    float rowOffset(const IndexPath &indexPath) const;
    float rowHeightAt(const IndexPath &indexPath) const;

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    float m_rowHeight = 44.0f;
    float m_headerHeight = 0.0f;
    std::vector<int> m_rows;
    std::vector<float> m_sectionTops;
    // Per section, each row's top below the header and, last, the rows' total height.
    std::vector<std::vector<float>> m_rowTops;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_cells;
    std::map<int, std::shared_ptr<View>> m_headers;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reuse;
};

} // namespace ui
} // namespace host
