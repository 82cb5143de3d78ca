/*
 * Lays out a sectioned list in a scroll view, holding views only for the rows and headers that
 * show. recount() takes the data source's counts, and measureRows() turns them and the row heights
 * into running offsets and a content size. Each layout pass reads those offsets to tile the rows
 * and then the headers, asking the data source or delegate for a view only where none is held. A
 * cell that leaves goes to the reuse queue under its identifier, where the data source can take it
 * again. After the data changes, the offsets stay stale until the counts are read again.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace ui {

std::shared_ptr<TableViewCell> TableViewCell::create(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TableViewCell>(new TableViewCell(reuseIdentifier));
}

// The content view starts at the cell's own size, so the flexible width and height keep it filling
// the cell as the cell is resized.
TableViewCell::TableViewCell(const std::string &reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), m_reuseIdentifier(reuseIdentifier), m_contentView(View::create(Rect{0, 0, 320, 44}))
{
    setBackgroundColor(Color::white());
    m_contentView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(m_contentView);
}

bool TableViewCell::isKindOfClass(const std::string &className) const
{
    return className == "TableViewCell" || View::isKindOfClass(className);
}

Label &TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = Label::create(std::string());
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return *m_textLabel;
}

// Asking for the image view creates it, but the label moves aside only once an image is set, as
// layoutSubviews() tests for the image too.
ImageView &TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = ImageView::create();
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return *m_imageView;
}

// In a 320 by 44 content view, a 24 by 24 image sits at y (44 - 24) / 2 = 10, the label starts at
// 15 + 24 + 15 = 54 and is 320 - 54 - 15 = 251 wide. Without an image the label starts at 15 and
// is 290 wide. In a very narrow cell its width stops at 0.
void TableViewCell::layoutSubviews()
{
    const float width = m_contentView->frame().width, height = m_contentView->frame().height;
    float textX = 15;
    if (m_imageView && m_imageView->image()) {
        const float w = m_imageView->image()->pointWidth(), h = m_imageView->image()->pointHeight();
        m_imageView->setFrame(Rect{15, std::round((height - h) / 2), w, h});
        textX = 15 + w + 15;
    } else if (m_imageView) {
        m_imageView->setFrame(Rect{15, 0, 0, 0});
    }
    if (m_textLabel)
        m_textLabel->setFrame(Rect{textX, 0, std::max(0.0f, width - textX - 15), height});
}

std::shared_ptr<TableView> TableView::create(const Rect &frame)
{
    return std::shared_ptr<TableView>(new TableView(frame));
}

TableView::TableView(const Rect &frame) : ScrollView(frame)
{
    setBackgroundColor(Color::white());
}

bool TableView::isKindOfClass(const std::string &className) const
{
    return className == "TableView" || ScrollView::isKindOfClass(className);
}

void TableView::setRowHeight(float height)
{
    // Clamped because the searches in tileRows() need row tops that never decrease. With 0 as the
    // first argument, std::max also turns NaN into 0.
    m_rowHeight = std::max(0.0f, height);
    recount();
}

void TableView::setSectionHeaderHeight(float height)
{
    m_headerHeight = std::max(0.0f, height);
    recount();
}

// Cells are queued before the recount, so the next layout pass can hand the same ones back.
// Headers have no queue: they are dropped and the delegate is asked for them again.
void TableView::reloadData()
{
    for (auto &entry : m_cells) {
        enqueue(entry.second);
    }
    m_cells.clear();
    for (auto &entry : m_headers) {
        entry.second->removeFromSuperview();
    }
    m_headers.clear();
    recount();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath> &indexPaths)
{
    for (const IndexPath &indexPath : indexPaths) {
        // A path listed twice is found only the first time, since its entry is then erased.
        auto it = m_cells.find(indexPath);
        if (it != m_cells.end()) {
            enqueue(it->second);
            m_cells.erase(it);
        }
    }
    // Only heights are measured again. The row counts stay as they were, so inserted or deleted
    // rows need reloadData().
    measureRows();
    setNeedsLayout();
}

// When the data source is gone the table ends up with no sections and a content height of 0.
// Negative counts are taken as 0.
void TableView::recount()
{
    m_rows.clear();
    if (std::shared_ptr<TableViewDataSource> source = m_dataSource.lock()) {
        const int sections = std::max(0, source->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            m_rows.push_back(std::max(0, source->numberOfRowsInSection(*this, s)));
        }
    }
    measureRows();
}

// Rows of 44, 44 and 60 give the tops 0, 44, 88 and the closing total 148. With a header height of
// 20 the section takes 168, so the next one starts 168 further down.
void TableView::measureRows()
{
    m_sectionTops.clear();
    m_rowTops.assign(m_rows.size(), std::vector<float>());
    std::shared_ptr<TableViewDelegate> delegate = m_delegate.lock();
    for (size_t s = 0; s < m_rows.size(); ++s) {
        std::vector<float> &tops = m_rowTops[s];
        tops.reserve(static_cast<size_t>(m_rows[s]) + 1);
        float top = 0;
        for (int r = 0; r < m_rows[s]; ++r) {
            tops.push_back(top);
            // The -1 used without a delegate fails the check below and so selects the table's row
            // height. The negated comparison catches NaN as well.
            float height = delegate ? delegate->heightForRowAtIndexPath(*this, IndexPath{static_cast<int>(s), r}) : -1;
            // A height that is no number or negative falls back to the table's own.
            if (!(height >= 0) || !std::isfinite(height)) {
                height = m_rowHeight;
            }
            top += height;
        }
        // The closing total gives the last row a lower edge for rowHeightAt(), and gives an empty
        // section one entry, so back() is valid in sectionHeight().
        tops.push_back(top);
    }
    float y = 0;
    for (size_t s = 0; s < m_rows.size(); ++s) {
        m_sectionTops.push_back(y);
        y += sectionHeight(static_cast<int>(s));
    }
    setContentSize(Point{frame().width, y});
}

float TableView::sectionHeight(int section) const
{
    return m_headerHeight + m_rowTops[static_cast<size_t>(section)].back();
}

// No range check here or in rowHeightAt(): the caller must pass a row that exists, as
// rectForRowAtIndexPath() makes sure of first.
float TableView::rowOffset(const IndexPath &indexPath) const
{
    return m_rowTops[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
}

float TableView::rowHeightAt(const IndexPath &indexPath) const
{
    const std::vector<float> &tops = m_rowTops[static_cast<size_t>(indexPath.section)];
    return tops[static_cast<size_t>(indexPath.row) + 1] - tops[static_cast<size_t>(indexPath.row)];
}

int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < numberOfSections() ? m_rows[static_cast<size_t>(section)] : 0;
}

Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) {
        return Rect();
    }
    return Rect{0, m_sectionTops[static_cast<size_t>(section)], frame().width, m_headerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    // A section out of range counts 0 rows, so this one test also rejects a bad section before any
    // array is indexed.
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) {
        return Rect();
    }
    const float y = m_sectionTops[static_cast<size_t>(indexPath.section)] + m_headerHeight + rowOffset(indexPath);
    return Rect{0, y, frame().width, rowHeightAt(indexPath)};
}

// Callers pass a reference to the entry in m_cells, so they must erase that entry only after this
// call. A cell with an empty identifier is not queued, and the table lets go of it.
void TableView::enqueue(const std::shared_ptr<TableViewCell> &cell)
{
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) {
        m_reuse[cell->reuseIdentifier()].push_back(cell);
    }
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string &identifier)
{
    auto it = m_reuse.find(identifier);
    // An identifier's list stays in the map after its last cell is taken, so an empty list has to
    // be checked for as well as a missing one.
    if (it == m_reuse.end() || it->second.empty()) {
        return nullptr;
    }
    std::shared_ptr<TableViewCell> cell = it->second.back();
    it->second.pop_back();
    return cell;
}

size_t TableView::reusableCellCount() const
{
    size_t count = 0;
    for (const auto &entry : m_reuse) {
        count += entry.second.size();
    }
    return count;
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A resized frame changes only the content's width here; the measured row offsets do not
    // depend on it.
    if (contentSize().x != frame().width) {
        setContentSize(Point{frame().width, contentSize().y});
    }
    const float top = contentOffset().y;
    const float bottom = top + frame().height;
    // Holds the table through the pass, as the data source and delegate called while tiling may
    // drop the last other reference to it.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    tileRows(top, bottom);
    tileHeaders(top, bottom);
}

namespace {

bool sameRect(const Rect &a, const Rect &b)
{
    // Exact comparison suits place(): unchanged offsets yield the same floats again, and any real
    // difference must set the frame.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Sets the frame only when it changes, so a view that stays put is not drawn again.
void place(View &view, const Rect &frame)
{
    if (!sameRect(view.frame(), frame)) {
        view.setFrame(frame);
    }
}

} // namespace

void TableView::tileRows(float top, float bottom)
{
    // The rows in view, found section by section from the geometry (no walk over every row).
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const float rowsTop = m_sectionTops[static_cast<size_t>(s)] + m_headerHeight;
        const std::vector<float> &tops = m_rowTops[static_cast<size_t>(s)];
        const int rows = m_rows[static_cast<size_t>(s)];
        // Touching an edge does not count as showing, so a section that ends exactly at the top is
        // skipped.
        if (rowsTop >= bottom || rowsTop + tops.back() <= top) {
            continue;
        }
        // The first row whose bottom lies below the top, up to the last whose top lies above the bottom;
        // rows of no height show nothing.
        const auto firstEnd = std::upper_bound(tops.begin() + 1, tops.end(), top - rowsTop);
        // With tops 0, 44, 88, 132 and a visible span from 50 to 100, the first search stops at 88
        // (index 2), so first is 1. The second finds no top of 100 or more and stops at index 3,
        // so last is 2. An empty section gives first 0 and last -1, and the loop does not run.
        const int first = static_cast<int>(firstEnd - tops.begin()) - 1;
        const auto lastEnd = std::lower_bound(tops.begin(), tops.end() - 1, bottom - rowsTop);
        const int last = std::min(rows, static_cast<int>(lastEnd - tops.begin())) - 1;
        for (int r = first; r <= last; ++r) {
            if (tops[static_cast<size_t>(r) + 1] > tops[static_cast<size_t>(r)]) {
                wanted.push_back(IndexPath{s, r});
            }
        }
    }
    // Cells out of view are queued before new ones are asked for, so this same pass can reuse
    // them. The binary search works because wanted was filled in IndexPath order.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            enqueue(it->second);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    std::shared_ptr<TableViewDataSource> source = m_dataSource.lock();
    for (const IndexPath &indexPath : wanted) {
        // Indexing adds a null entry for a row without a cell. If the data source is gone it stays
        // null, and the sweep at the end removes it, so that m_cells holds real cells only.
        std::shared_ptr<TableViewCell> &cell = m_cells[indexPath];
        if (!cell && source) {
            cell = source->cellForRowAtIndexPath(*this, indexPath);
            if (!cell) {
                std::fprintf(stderr, "host: table data source gave no cell for row %d of section %d\n", indexPath.row,
                             indexPath.section);
                m_cells.erase(indexPath);
                continue;
            }
            // Rows lie behind the headers.
            contentView()->insertSubview(cell, 0);
        }
        if (cell) {
            // Cells already held are placed too, since their rows may have moved after a new
            // measurement.
            place(*cell, rectForRowAtIndexPath(indexPath));
        }
    }
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        it = it->second ? std::next(it) : m_cells.erase(it);
    }
}

void TableView::tileHeaders(float top, float bottom)
{
    std::shared_ptr<TableViewDelegate> delegate = m_delegate.lock();
    std::map<int, std::shared_ptr<View>> shown;
    if (m_headerHeight > 0 && delegate) {
        // A header stays at the top of the visible area while its section is under it, and is pushed up
        // by the next one.
        const float pinnedTop = top + contentInset().top;
        for (int s = 0; s < numberOfSections(); ++s) {
            const float sectionTop = m_sectionTops[static_cast<size_t>(s)];
            const float sectionBottom = sectionTop + sectionHeight(s);
            if (sectionTop >= bottom || sectionBottom <= top) {
                continue;
            }
            // Take a header of 20 in a section from 100 to 300, with no inset. Scrolled to 150 it
            // is pinned at 150; scrolled to 290 it is held at 280, so half of it has been pushed
            // out by the next section.
            const float y = std::min(std::max(sectionTop, pinnedTop), sectionBottom - m_headerHeight);
            std::shared_ptr<View> header;
            auto known = m_headers.find(s);
            if (known != m_headers.end()) {
                header = known->second;
            } else {
                header = delegate->viewForHeaderInSection(*this, s);
                // A null answer is not remembered, so the delegate is asked again on each pass
                // while the section shows.
                if (!header) {
                    continue;
                }
            }
            place(*header, Rect{0, y, frame().width, m_headerHeight});
            if (header->superview() != contentView().get()) {
                contentView()->addSubview(header);
            }
            shown[s] = header;
        }
    }
    // With no delegate or no header height, shown is empty and every header is removed here.
    for (auto &entry : m_headers) {
        if (shown.find(entry.first) == shown.end()) {
            entry.second->removeFromSuperview();
        }
    }
    m_headers = std::move(shown);
}

std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> TableView::visibleCells() const
{
    return std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>>(m_cells.begin(), m_cells.end());
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    auto it = m_cells.find(indexPath);
    return it == m_cells.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

std::vector<std::pair<int, std::shared_ptr<View>>> TableView::visibleHeaders() const
{
    return std::vector<std::pair<int, std::shared_ptr<View>>>(m_headers.begin(), m_headers.end());
}

// Only rows that have a cell are tested, and only by y. The lower edge is excluded, so a tap on
// the line between two rows selects the lower one.
void TableView::contentTapped(const Point &point)
{
    std::shared_ptr<TableViewDelegate> delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    for (const auto &entry : m_cells) {
        const Rect r = rectForRowAtIndexPath(entry.first);
        if (point.y >= r.y && point.y < r.y + r.height) {
            delegate->didSelectRowAtIndexPath(*this, entry.first);
            return;
        }
    }
}

} // namespace ui
} // namespace host
