#include "text/TextDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "device/DeviceProfile.h"
#include "text/FontRegistry.h"

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace host {
namespace text {

namespace {

// Length of the valid UTF-8 sequence at `s[i]`, or 0 when none starts there.
size_t validSequenceLength(const std::string &s, size_t i)
{
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return c == 0 ? 0 : 1; // NUL would end the text for Pango
    size_t length = 0;
    uint32_t code = 0;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The scale and rotation of `cr`'s matrix (xx, yx, xy, yy).
void linearPart(cairo_t *cr, double *out)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    out[0] = m.xx;
    out[1] = m.yx;
    out[2] = m.xy;
    out[3] = m.yy;
}

// `matrix`, when given, gets the scale and rotation the layout is made for.
PangoLayout *makeLayout(cairo_t *cr, const std::string &utf8, const TextStyle &style, double *matrix = nullptr)
{
    PangoFontMap *map = fonts::acquireFontMap();
    if (!map)
        return nullptr;
    PangoContext *context = pango_font_map_create_context(map);
    g_object_unref(map);
    if (cr) {
        pango_cairo_update_context(cr, context);
        if (matrix)
            linearPart(cr, matrix);
    } else {
        // A text measured without a target is measured as the views draw it, at the device's scale: the
        // hinted advances differ between scales, and a size taken at scale 1 can be a line short at 2.
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t *measuring = cairo_create(surface);
        const double scale = DeviceProfile::current().scale;
        cairo_scale(measuring, scale, scale);
        pango_cairo_update_context(measuring, context);
        if (matrix)
            linearPart(measuring, matrix);
        cairo_destroy(measuring);
        cairo_surface_destroy(surface);
    }
    // Sizes are in the context's user units (points); the context's scale makes them pixels.
    pango_cairo_context_set_resolution(context, 72.0);
    if (style.direction != Direction::Natural)
        pango_context_set_base_dir(context, style.direction == Direction::RightToLeft ? PANGO_DIRECTION_RTL
                                                                                      : PANGO_DIRECTION_LTR);
    PangoLayout *layout = pango_layout_new(context);
    g_object_unref(context);
    // Otherwise each paragraph takes the direction of its own first strong character.
    if (style.direction != Direction::Natural)
        pango_layout_set_auto_dir(layout, FALSE);

    PangoFontDescription *font = pango_font_description_new();
    const std::string family = fonts::resolveFamily(style.family.empty() ? nullptr : style.family.c_str());
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    const std::string valid = sanitizeUtf8(utf8);
    pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
    return layout;
}

} // namespace

std::string directionMark(Direction direction)
{
    return direction == Direction::RightToLeft ? "\xE2\x80\x8F" : "\xE2\x80\x8E";
}

bool operator==(const TextStyle &a, const TextStyle &b)
{
    return a.family == b.family && a.size == b.size && a.bold == b.bold && a.r == b.r && a.g == b.g &&
           a.b == b.b && a.a == b.a && a.alignment == b.alignment && a.lines == b.lines && a.top == b.top &&
           a.ellipsizeMiddle == b.ellipsizeMiddle && a.wrapChars == b.wrapChars && a.underline == b.underline &&
           a.direction == b.direction;
}

std::string sanitizeUtf8(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = validSequenceLength(utf8, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(utf8, i, length);
            i += length;
        }
    }
    return out;
}

namespace {

void setBox(PangoLayout *layout, double width, double height, const TextStyle &style);

// `utf8` laid out in a box `width` by `height` points as drawText draws it; null when there is nothing
// to lay out.
PangoLayout *boxLayout(cairo_t *cr, const std::string &utf8, double width, double height, const TextStyle &style,
                       double *matrix = nullptr)
{
    PangoLayout *layout = makeLayout(cr, utf8, style, matrix);
    if (layout)
        setBox(layout, width, height, style);
    return layout;
}

void setBox(PangoLayout *layout, double width, double height, const TextStyle &style)
{
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, style.wrapChars ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, style.ellipsizeMiddle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    if (std::isinf(height)) {
        // Without an ellipsis the height limits nothing: every line is laid out.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    } else if (style.lines > 0) {
        // A negative height counts lines.
        pango_layout_set_height(layout, -style.lines);
    } else {
        pango_layout_set_height(layout, static_cast<int>(height * PANGO_SCALE));
    }
    // A natural paragraph's sides are turned round by Pango itself where it runs right to left; a given
    // direction's are not.
    const bool turned = style.direction == Direction::RightToLeft;
    switch (style.alignment) {
    case Alignment::Left:
        pango_layout_set_alignment(layout, turned ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        break;
    case Alignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case Alignment::Right:
        pango_layout_set_alignment(layout, turned ? PANGO_ALIGN_LEFT : PANGO_ALIGN_RIGHT);
        break;
    }
}

// The top of the layout's first line in the box: at the box's top, or centred in it.
double layoutTop(PangoLayout *layout, double y, double height, const TextStyle &style)
{
    if (style.top)
        return y;
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_size(layout, &textWidth, &textHeight);
    return y + (height - static_cast<double>(textHeight) / PANGO_SCALE) / 2;
}

} // namespace

void drawText(cairo_t *cr, const std::string &utf8, double x, double y, double width, double height,
              const TextStyle &style)
{
    if (utf8.empty())
        return;
    BoxLayout(cr, utf8, width, height, style).draw(cr, x, y);
}

BoxLayout::BoxLayout(cairo_t *cr, const std::string &utf8, double width, double height, const TextStyle &style,
                     const std::vector<size_t> &directionMarks)
    : m_width(width)
    , m_height(std::isinf(height) ? 0.0 : height)
    , m_style(style)
{
    if (!(width > 0) || !(height > 0) || !(style.size > 0))
        return;
    m_layout = boxLayout(cr, utf8, width, height, style, m_matrix);
    if (!m_layout)
        return;
    if (!directionMarks.empty()) {
        PangoAttrList *attributes = pango_attr_list_new();
        for (const size_t at : directionMarks) {
            PangoAttribute *size = pango_attr_size_new_absolute(PANGO_SCALE / 4);
            size->start_index = static_cast<guint>(at);
            size->end_index = static_cast<guint>(at + kDirectionMarkBytes);
            pango_attr_list_insert(attributes, size);
        }
        pango_layout_set_attributes(m_layout, attributes);
        pango_attr_list_unref(attributes);
    }
    // The layout holds the sanitized text: offsets are offsets into what it holds.
    m_text = pango_layout_get_text(m_layout);
    if (std::isinf(height)) {
        int textHeight = 0;
        pango_layout_get_size(m_layout, nullptr, &textHeight);
        m_height = static_cast<double>(textHeight) / PANGO_SCALE;
    }
    m_top = layoutTop(m_layout, 0, m_height, style);
}

std::unique_ptr<BoxLayout> BoxLayout::line(cairo_t *cr, const std::string &utf8, double height, const TextStyle &style)
{
    std::unique_ptr<BoxLayout> line(new BoxLayout());
    line->m_height = height;
    line->m_style = style;
    if (!(height > 0) || !(style.size > 0))
        return line;
    line->m_layout = makeLayout(cr, utf8, style, line->m_matrix);
    if (!line->m_layout)
        return line;
    line->m_text = pango_layout_get_text(line->m_layout);
    // The box ends a point past the text, as a box measured for it does; a text that breaks into lines
    // (a line break set by program) shows its first in that box.
    line->m_width = line->textWidth() + 1.0;
    if (pango_layout_get_line_count(line->m_layout) > 1)
        setBox(line->m_layout, line->m_width, height, style);
    line->m_top = layoutTop(line->m_layout, 0, height, style);
    return line;
}

BoxLayout::~BoxLayout()
{
    if (m_layout)
        g_object_unref(m_layout);
}

double BoxLayout::textWidth() const
{
    if (!m_layout)
        return 0;
    int width = 0;
    pango_layout_get_size(m_layout, &width, nullptr);
    return static_cast<double>(width) / PANGO_SCALE;
}

size_t BoxLayout::lineCount() const
{
    return m_layout ? static_cast<size_t>(pango_layout_get_line_count(m_layout)) : 0;
}

bool BoxLayout::cut() const
{
    // Lines past a box's height are left out without an ellipsis where the line before ends a paragraph.
    return ellipsized() || end() < m_text.size();
}

bool BoxLayout::ellipsized() const
{
    return m_layout && pango_layout_is_ellipsized(m_layout);
}

size_t BoxLayout::end() const
{
    const int lines = m_layout ? pango_layout_get_line_count(m_layout) : 0;
    const PangoLayoutLine *last = lines > 0 ? pango_layout_get_line_readonly(m_layout, lines - 1) : nullptr;
    return last ? static_cast<size_t>(last->start_index + last->length) : m_text.size();
}

bool BoxLayout::madeFor(cairo_t *cr) const
{
    if (!m_layout)
        return true;
    // A font registered since may draw the text otherwise: registering one starts a new font map.
    PangoFontMap *map = fonts::acquireFontMap();
    const bool sameFonts = map == pango_context_get_font_map(pango_layout_get_context(m_layout));
    if (map)
        g_object_unref(map);
    if (!sameFonts)
        return false;
    if (!cr)
        return true;
    double matrix[4];
    linearPart(cr, matrix);
    return std::equal(matrix, matrix + 4, m_matrix);
}

bool BoxLayout::caret(size_t index, double *x, double *y, double *height) const
{
    if (!m_layout)
        return false;
    PangoRectangle cursor{};
    pango_layout_get_cursor_pos(m_layout, static_cast<int>(std::min(index, m_text.size())), &cursor, nullptr);
    if (x)
        *x = static_cast<double>(cursor.x) / PANGO_SCALE;
    if (y)
        *y = m_top + static_cast<double>(cursor.y) / PANGO_SCALE;
    if (height)
        *height = static_cast<double>(cursor.height) / PANGO_SCALE;
    return true;
}

const std::vector<BoxLayout::Line> &BoxLayout::lines() const
{
    if (m_lines.empty() && m_layout) {
        PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
        do {
            PangoRectangle logical{};
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const double top = m_top + static_cast<double>(logical.y) / PANGO_SCALE;
            m_lines.push_back(Line{top, top + static_cast<double>(logical.height) / PANGO_SCALE,
                                   m_top + static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE,
                                   static_cast<double>(logical.x) / PANGO_SCALE,
                                   static_cast<size_t>(pango_layout_iter_get_line_readonly(iter)->start_index)});
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    return m_lines;
}

bool BoxLayout::inkWithinLines(double top, double bottom) const
{
    const std::vector<Line> &all = lines();
    auto line = std::upper_bound(all.begin(), all.end(), top, [](double at, const Line &l) { return at < l.bottom; });
    for (; line != all.end() && line->top < bottom; ++line) {
        PangoRectangle ink{}, logical{};
        pango_layout_line_get_extents(
            pango_layout_get_line_readonly(m_layout, static_cast<int>(line - all.begin())), &ink, &logical);
        if (ink.height > 0 && (ink.y < logical.y || ink.y + ink.height > logical.y + logical.height))
            return false;
    }
    return true;
}

size_t BoxLayout::lineStart(double y, double *top) const
{
    const std::vector<Line> &all = lines();
    // The last line whose top is at or above `y`, else the first.
    auto line = std::upper_bound(all.begin(), all.end(), y, [](double at, const Line &l) { return at < l.top; });
    if (line != all.begin())
        --line;
    if (top)
        *top = line == all.end() ? m_top : line->top;
    return line == all.end() ? 0 : line->start;
}

size_t BoxLayout::indexAt(double px, double py) const
{
    if (!m_layout || m_text.empty())
        return 0;
    int layoutWidth = 0;
    int layoutHeight = 0;
    pango_layout_get_size(m_layout, &layoutWidth, &layoutHeight);
    const double y = py - m_top;
    if (y >= static_cast<double>(layoutHeight) / PANGO_SCALE)
        return m_text.size();
    const double clampedX = std::clamp(px, -1e6, 1e6);
    const double clampedY = std::max(y, 0.0);
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(m_layout, static_cast<int>(clampedX * PANGO_SCALE), static_cast<int>(clampedY * PANGO_SCALE),
                             &index, &trailing);
    // `trailing` counts the characters of the grapheme the point lies past the middle of.
    const char *text = m_text.c_str();
    const char *at = text + index;
    for (; trailing > 0 && *at; --trailing)
        at = g_utf8_next_char(at);
    return static_cast<size_t>(at - text);
}

std::vector<BoxLayout::Area> BoxLayout::selection(size_t start, size_t end) const
{
    std::vector<Area> areas;
    if (!m_layout || start >= end)
        return areas;
    PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
    do {
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
        const size_t lineStart = static_cast<size_t>(line->start_index);
        const size_t lineEnd = lineStart + static_cast<size_t>(line->length);
        if (lineStart >= end || lineEnd < start)
            continue;
        PangoRectangle logical{};
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int *ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, static_cast<int>(std::max(start, lineStart)),
                                       static_cast<int>(std::min(end, m_text.size())), &ranges, &count);
        for (int i = 0; i < count; ++i) {
            const double left = static_cast<double>(ranges[2 * i]) / PANGO_SCALE;
            const double right = static_cast<double>(ranges[2 * i + 1]) / PANGO_SCALE;
            if (right > left)
                areas.push_back(Area{left, m_top + static_cast<double>(logical.y) / PANGO_SCALE, right - left,
                                     static_cast<double>(logical.height) / PANGO_SCALE});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return areas;
}

void BoxLayout::draw(cairo_t *cr, double x, double y) const
{
    if (!m_layout || m_text.empty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, m_width, m_height);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, m_style.r, m_style.g, m_style.b, m_style.a);
    double clipTop = 0, clipBottom = 0;
    cairo_clip_extents(cr, nullptr, &clipTop, nullptr, &clipBottom);
    if (clipTop <= y + m_top && y + m_height <= clipBottom) {
        cairo_move_to(cr, x, y + m_top);
        pango_cairo_show_layout(cr, m_layout);
    } else {
        // A tall text seen through a small clip (a scrolled stretch): only the lines that show are drawn.
        const std::vector<Line> &all = lines();
        auto line = std::upper_bound(all.begin(), all.end(), clipTop - y,
                                     [](double at, const Line &l) { return at < l.bottom; });
        for (; line != all.end() && y + line->top < clipBottom; ++line) {
            cairo_move_to(cr, x + line->x, y + line->baseline);
            pango_cairo_show_layout_line(
                cr, pango_layout_get_line_readonly(m_layout, static_cast<int>(line - all.begin())));
        }
    }
    cairo_restore(cr);
}

namespace {

// Whether the caret before byte `index` is drawn at x on the line whose top is `top`.
bool drawnAt(PangoLayout *layout, int index, int x, int top)
{
    PangoRectangle strong{};
    pango_layout_get_cursor_pos(layout, index, &strong, nullptr);
    return strong.x == x && strong.y == top;
}

// The caret position before byte `index` (`forward`, after it) in `layout`; the text's end past the last.
int cursorBeside(PangoLayout *layout, const char *text, int index, bool forward)
{
    int count = 0;
    const PangoLogAttr *attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    glong k = g_utf8_pointer_to_offset(text, text + index);
    do {
        k += forward ? 1 : -1;
    } while (k > 0 && k < count - 1 && !attributes[k].is_cursor_position);
    k = std::clamp<glong>(k, 0, count - 1);
    return static_cast<int>(g_utf8_offset_to_pointer(text, k) - text);
}

} // namespace

size_t BoxLayout::caretBeside(size_t index, bool right) const
{
    if (!m_layout)
        return right ? kPastText : kBeforeText;
    // Pango's own visual move (pango_layout_move_cursor_visually) costs the square of its line's length: 48 ms
    // over 1 KB of a line, 9 s over 16 KB. The same step is found here from Pango's hit tests and carets, each
    // one walk over the line: the character drawn beside the caret that way, and the byte whose caret is drawn
    // at that character's far edge.
    const char *text = m_text.c_str();
    const int from = static_cast<int>(std::min(index, m_text.size()));
    PangoRectangle caret{};
    pango_layout_get_cursor_pos(m_layout, from, &caret, nullptr);
    const int y = caret.y + caret.height / 2;
    // The caret's line, and the lines before and after it.
    PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
    PangoRectangle extents{};
    const PangoLayoutLine *line = nullptr;
    const PangoLayoutLine *before = nullptr;
    do {
        before = line;
        line = pango_layout_iter_get_line_readonly(iter);
        pango_layout_iter_get_line_extents(iter, nullptr, &extents);
    } while (y >= extents.y + extents.height && pango_layout_iter_next_line(iter));
    const PangoLayoutLine *after = pango_layout_iter_next_line(iter) ? pango_layout_iter_get_line_readonly(iter) : nullptr;
    pango_layout_iter_free(iter);

    const bool lineRightToLeft = line->resolved_dir == PANGO_DIRECTION_RTL;
    const int left = extents.x;
    const int rightEdge = extents.x + extents.width;
    if (right ? caret.x >= rightEdge : caret.x <= left) {
        // Past the line's edge: Right goes on to the next line where the line runs left to right, back to the
        // one before where it runs right to left, and Left the other way. Onto the next line at its start, and
        // onto the one before at its end; where that is the byte the caret stands at (a line broken inside a
        // paragraph ends where the next begins), a character further.
        if (right != lineRightToLeft) {
            if (!after)
                return kPastText;
            return static_cast<size_t>(after->start_index != from ? after->start_index
                                                                   : cursorBeside(m_layout, text, from, true));
        }
        if (!before)
            return kBeforeText;
        const int end = before->start_index + before->length;
        return static_cast<size_t>(end != from ? end : cursorBeside(m_layout, text, from, false));
    }
    // The character drawn beside the caret that way, whole (a letter with its marks), and where its far edge
    // is drawn.
    const int step = right ? 1 : -1;
    const auto graphemeAt = [&](int x, int *start, int *end) {
        int index = 0;
        int trailing = 0;
        pango_layout_xy_to_index(m_layout, x, y, &index, &trailing);
        *end = cursorBeside(m_layout, text, index, true);
        *start = cursorBeside(m_layout, text, *end, false);
        PangoRectangle drawn{};
        pango_layout_index_to_pos(m_layout, *start, &drawn);
        return drawn;
    };
    int start = 0;
    int end = 0;
    const PangoRectangle drawn = graphemeAt(caret.x + step, &start, &end);
    const int far = right ? std::max(drawn.x, drawn.x + drawn.width) : std::min(drawn.x, drawn.x + drawn.width);
    // Its far edge is its end where it runs the way the caret moves (a width below 0 runs right to left).
    const int candidate = right == (drawn.width >= 0) ? end : start;
    if (drawnAt(m_layout, candidate, far, caret.y))
        return static_cast<size_t>(candidate);
    // At the edge of a run in the other direction the caret drawn there may be that of the byte on the edge's
    // other side: the next character's near edge, or at the line's own edge the line's end on that side.
    int other = right != lineRightToLeft ? line->start_index + line->length : line->start_index;
    if (right ? far < rightEdge : far > left) {
        const PangoRectangle next = graphemeAt(far + step, &start, &end);
        other = right == (next.width >= 0) ? start : end;
    }
    return static_cast<size_t>(drawnAt(m_layout, other, far, caret.y) ? other : candidate);
}

bool BoxLayout::caretPositionBetween(size_t a, size_t b, const std::function<bool(size_t)> &counts) const
{
    if (!m_layout)
        return false;
    a = std::min(a, m_text.size());
    b = std::min(b, m_text.size());
    if (a > b)
        std::swap(a, b);
    int count = 0;
    const PangoLogAttr *attributes = pango_layout_get_log_attrs_readonly(m_layout, &count);
    const char *text = m_text.c_str();
    glong k = g_utf8_pointer_to_offset(text, text + a);
    for (const char *p = g_utf8_next_char(text + a); p < text + b; p = g_utf8_next_char(p)) {
        if (++k < count && attributes[k].is_cursor_position && (!counts || counts(static_cast<size_t>(p - text))))
            return true;
    }
    return false;
}

bool BoxLayout::leftToRightOnly() const
{
    if (!m_layout)
        return true;
    if (!m_leftToRightOnly) {
        bool only = true;
        for (GSList *l = pango_layout_get_lines_readonly(m_layout); l && only; l = l->next) {
            const PangoLayoutLine *line = static_cast<const PangoLayoutLine *>(l->data);
            only = line->resolved_dir == PANGO_DIRECTION_LTR;
            for (GSList *r = line->runs; r && only; r = r->next)
                only = static_cast<const PangoGlyphItem *>(r->data)->item->analysis.level % 2 == 0;
        }
        m_leftToRightOnly = only;
    }
    return *m_leftToRightOnly;
}

bool BoxLayout::rightToLeftAt(size_t index) const
{
    if (!m_layout)
        return false;
    int line = 0;
    pango_layout_index_to_line_x(m_layout, static_cast<int>(std::min(index, m_text.size())), FALSE, &line, nullptr);
    const PangoLayoutLine *at = pango_layout_get_line_readonly(m_layout, line);
    return at && at->resolved_dir == PANGO_DIRECTION_RTL;
}

int unknownGlyphCount(const std::string &utf8, const TextStyle &style)
{
    PangoLayout *layout = makeLayout(nullptr, utf8, style);
    if (!layout)
        return static_cast<int>(utf8.size());
    const int count = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return count;
}

void measureText(const std::string &utf8, const TextStyle &style, double *width, double *height)
{
    int w = 0;
    int h = 0;
    if (PangoLayout *layout = makeLayout(nullptr, utf8, style)) {
        pango_layout_get_size(layout, &w, &h);
        g_object_unref(layout);
    }
    if (width)
        *width = static_cast<double>(w) / PANGO_SCALE;
    if (height)
        *height = static_cast<double>(h) / PANGO_SCALE;
}

namespace {

// The runs as one layout wrapped within `width`, each in its own font and colour; null for no text.
PangoLayout *runsLayout(cairo_t *cr, const std::vector<TextRun> &runs, double width)
{
    std::string all;
    for (const TextRun &run : runs)
        all += sanitizeUtf8(run.text);
    if (all.empty() || !(width > 0) || runs.empty())
        return nullptr;
    PangoLayout *layout = makeLayout(cr, all, runs.front().style);
    if (!layout)
        return nullptr;
    PangoAttrList *attributes = pango_attr_list_new();
    guint start = 0;
    for (const TextRun &run : runs) {
        const guint end = start + static_cast<guint>(sanitizeUtf8(run.text).size());
        const TextStyle &s = run.style;
        const auto add = [&](PangoAttribute *attribute) {
            attribute->start_index = start;
            attribute->end_index = end;
            pango_attr_list_insert(attributes, attribute);
        };
        const std::string family = fonts::resolveFamily(s.family.empty() ? nullptr : s.family.c_str());
        add(pango_attr_family_new(family.c_str()));
        add(pango_attr_size_new_absolute(static_cast<int>(s.size * PANGO_SCALE)));
        add(pango_attr_weight_new(s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
        const auto channel = [](float c) { return static_cast<guint16>(std::lround(std::clamp(c, 0.0f, 1.0f) * 65535)); };
        add(pango_attr_foreground_new(channel(s.r), channel(s.g), channel(s.b)));
        add(pango_attr_foreground_alpha_new(static_cast<guint16>(std::max<long>(1, std::lround(std::clamp(s.a, 0.0f, 1.0f) * 65535)))));
        if (s.underline)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        start = end;
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    return layout;
}

} // namespace

void drawRuns(cairo_t *cr, const std::vector<TextRun> &runs, double x, double y, double width, double height)
{
    if (!(height > 0))
        return;
    PangoLayout *layout = runsLayout(cr, runs, width);
    if (!layout)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

int runAtPoint(const std::vector<TextRun> &runs, double width, double px, double py)
{
    PangoLayout *layout = runsLayout(nullptr, runs, width);
    if (!layout)
        return -1;
    int index = 0;
    int trailing = 0;
    const bool inside = pango_layout_xy_to_index(layout, static_cast<int>(px * PANGO_SCALE),
                                                 static_cast<int>(py * PANGO_SCALE), &index, &trailing);
    g_object_unref(layout);
    if (!inside)
        return -1;
    size_t start = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t end = start + sanitizeUtf8(runs[i].text).size();
        if (static_cast<size_t>(index) >= start && static_cast<size_t>(index) < end)
            return static_cast<int>(i);
        start = end;
    }
    return -1;
}

void measureWrapped(const std::string &utf8, const TextStyle &style, double maxWidth, double *width,
                    double *height)
{
    int w = 0;
    int h = 0;
    if (PangoLayout *layout = makeLayout(nullptr, utf8, style)) {
        // Pango holds a width as an int of 1/1024 points: one beyond it (FLT_MAX, infinity, as callers
        // write "any width") is no limit, as it would be.
        if (maxWidth > 0 && maxWidth * PANGO_SCALE < INT_MAX) {
            pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, style.wrapChars ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        }
        if (style.lines > 0) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, -style.lines);
        }
        pango_layout_get_size(layout, &w, &h);
        g_object_unref(layout);
    }
    if (width)
        *width = static_cast<double>(w) / PANGO_SCALE;
    if (height)
        *height = static_cast<double>(h) / PANGO_SCALE;
}

} // namespace text
} // namespace host
