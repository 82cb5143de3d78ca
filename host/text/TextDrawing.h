// Text drawn with Pango on a Cairo context, for the native view tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace host {
namespace text {

enum class Alignment
{
    Left,
    Center,
    Right,
};

// A paragraph's base direction: its own, from its first strong character, or one given by its writer (a
// stretch of a longer text takes the whole text's).
enum class Direction
{
    Natural,
    LeftToRight,
    RightToLeft,
};

struct TextStyle
{
    std::string family; // empty or unknown: the fallback family
    float size = 17.0f; // points
    bool bold = false;
    float r = 0, g = 0, b = 0, a = 1;
    // Left and Right are the sides where a left-to-right paragraph starts and ends: a right-to-left one
    // takes them the other way round, in a given direction as in its natural one.
    Alignment alignment = Alignment::Left;
    Direction direction = Direction::Natural;
    int lines = 1; // 0: as many as fit
    bool top = false; // from the top of the box instead of centred in it
    bool ellipsizeMiddle = false; // a cut text loses its middle instead of its end
    bool wrapChars = false; // lines break at any character, not at word ends first
    bool underline = false; // drawn runs only (drawRuns)
};

// A character of no width that a paragraph finding its own direction takes as its first strong character:
// U+200E (left to right) or U+200F (right to left), kDirectionMarkBytes long.
std::string directionMark(Direction direction);
constexpr size_t kDirectionMarkBytes = 3;

bool operator==(const TextStyle &a, const TextStyle &b);
inline bool operator!=(const TextStyle &a, const TextStyle &b)
{
    return !(a == b);
}

// `utf8` with every byte that starts no valid sequence (and every overlong or surrogate form) replaced
// by U+FFFD, so that Pango is never handed invalid text.
std::string sanitizeUtf8(const std::string &utf8);

// Draws `utf8` inside the box (x, y, width, height) in the context's user units, wrapped by characters
// and words over at most `lines` lines (ending with an ellipsis when cut), centred vertically unless
// `top` is set. Nothing
// for an empty text or an empty box.
void drawText(cairo_t *cr, const std::string &utf8, double x, double y, double width, double height,
              const TextStyle &style);

// A text laid out once as drawText lays it out in a box `width` x `height`, for a text being edited: where
// a caret stands, which caret position a point hits, the rectangles a selection covers, and the drawing
// itself. An infinite height lays the whole text out with no ellipsis, in a box as tall as it is. Offsets
// are bytes of `utf8`, which must be valid UTF-8 (sanitizeUtf8) for them to hold; positions are from the
// box's top-left, in the context's user units. Without a context it is laid out as measureText lays out. It
// may be kept between draws: drawing lays nothing out again. Main thread only.
class BoxLayout
{
public:
    // `directionMarks`: the offsets of direction marks in `utf8`, laid out too small to make a line taller (a
    // mark in the base font beside a script of a smaller one would).
    BoxLayout(cairo_t *cr, const std::string &utf8, double width, double height, const TextStyle &style,
              const std::vector<size_t> &directionMarks = {});
    // `utf8` in one line however long it is (no wrap, no ellipsis), in a box as wide as the line and
    // `height` tall, centred in it as in any box.
    static std::unique_ptr<BoxLayout> line(cairo_t *cr, const std::string &utf8, double height, const TextStyle &style);
    ~BoxLayout();
    BoxLayout(const BoxLayout &) = delete;
    BoxLayout &operator=(const BoxLayout &) = delete;

    // False for an empty box or a font that cannot be had: every answer below is then empty or 0.
    bool valid() const { return m_layout != nullptr; }
    // The width of the text as laid out (of its widest line), in the context's user units.
    double textWidth() const;
    // Whether some of the text does not show: cut with an ellipsis, or lines past the box's height left out.
    bool cut() const;
    // Whether a line was cut with an ellipsis.
    bool ellipsized() const;
    // Where the last line laid out ends: the text's end, unless lines past the box's height were left out.
    size_t end() const;
    // How many lines the text is laid out in (those a box's height leaves out included).
    size_t lineCount() const;
    // The box's height: the text's own for an infinite one.
    double height() const { return m_height; }
    // Where the line at `y` begins (the first line above them all, the last below them) and, in `top`, its top.
    size_t lineStart(double y, double *top) const;
    // Whether a layout made now on `cr` would lay the text out as this one is: made for the same scale and
    // rotation (the hinted advances differ between scales; a translation changes nothing), with the fonts
    // registered now. Any scale will do without a context.
    bool madeFor(cairo_t *cr) const;
    // The caret before byte `index` (the end for an index past it): left, top and height.
    bool caret(size_t index, double *x, double *y, double *height) const;
    // The caret position nearest to (px, py): the end for a point below the last line.
    size_t indexAt(double px, double py) const;
    struct Area
    {
        double x, y, width, height;
    };
    // What the bytes [start, end) cover, a rectangle a line; a line the range runs past reaches the box's edge.
    std::vector<Area> selection(size_t start, size_t end) const;
    // Draws the text with its box's top-left at (x, y), clipped to the box, as drawText does; where the clip
    // leaves lines out, the lines it shows only.
    void draw(cairo_t *cr, double x, double y) const;
    // Whether each line whose box reaches between `top` and `bottom` (points from the box's top) keeps its ink
    // within its own top and bottom: marks stacked on a line reach over the lines above it.
    bool inkWithinLines(double top, double bottom) const;

    // Where Left or Right takes a caret before byte `index` as Pango steps a caret over the lines drawn: the
    // caret position drawn beside it on its right (`right`) or its left, or kBeforeText / kPastText where the
    // step leaves what is laid out before its first line or past its last (as at the text's ends as drawn).
    static constexpr size_t kBeforeText = SIZE_MAX - 1;
    static constexpr size_t kPastText = SIZE_MAX;
    size_t caretBeside(size_t index, bool right) const;
    // Whether Pango has a caret position strictly between bytes `a` and `b`, in either order, of those
    // `counts` takes where it is given.
    bool caretPositionBetween(size_t a, size_t b, const std::function<bool(size_t)> &counts = nullptr) const;
    // Whether every line runs left to right with nothing in it right to left: its caret positions are drawn
    // in the order of its bytes.
    bool leftToRightOnly() const;
    // Whether the line that holds byte `index` runs right to left.
    bool rightToLeftAt(size_t index) const;

private:
    BoxLayout() = default;
    // Where each line lies, found at the first need (Pango's walk over the lines counts their characters).
    struct Line
    {
        double top, bottom, baseline, x;
        size_t start;
    };
    const std::vector<Line> &lines() const;

    PangoLayout *m_layout = nullptr;
    // The context's scale and rotation the layout was made for (xx, yx, xy, yy).
    double m_matrix[4] = {1, 0, 0, 1};
    std::string m_text;
    double m_width = 0;
    double m_height = 0;
    double m_top = 0; // the first line's top in the box
    TextStyle m_style;
    mutable std::vector<Line> m_lines;
    mutable std::optional<bool> m_leftToRightOnly;
};

// How many characters of `utf8` no font has a glyph for (drawn as boxes).
int unknownGlyphCount(const std::string &utf8, const TextStyle &style);

// The size of `utf8` laid out in one line, in points, as drawText lays it out at the device's scale (the
// hinted glyph advances differ between scales).
void measureText(const std::string &utf8, const TextStyle &style, double *width, double *height);

// A piece of text in its own font (family, size, bold) and colour; alignment, lines and top are unused.
struct TextRun
{
    std::string text;
    TextStyle style;
};

// Draws the runs one after another as one text from the top-left of the box, wrapped by words within
// its width and clipped to it. Nothing for no text or an empty box.
void drawRuns(cairo_t *cr, const std::vector<TextRun> &runs, double x, double y, double width, double height);

// Which run drawRuns would draw at the point (px, py), given relative to the box's top-left, in a box
// `width` points wide; -1 for a point beside or below the text.
int runAtPoint(const std::vector<TextRun> &runs, double width, double px, double py);

// The size of `utf8` wrapped by words within `maxWidth` points (no limit when not positive, nor beyond two
// million points: FLT_MAX, infinity) over at most `style.lines` lines (0: any), in points.
void measureWrapped(const std::string &utf8, const TextStyle &style, double maxWidth, double *width,
                    double *height);

} // namespace text
} // namespace host
