// Text drawn with Pango on a Cairo context, for the native view tree.
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace host {
namespace text {

enum class Alignment
{
    Left,
    Center,
    Right,
};

struct TextStyle
{
    std::string family; // empty or unknown: the fallback family
    float size = 17.0f; // points
    bool bold = false;
    float r = 0, g = 0, b = 0, a = 1;
    Alignment alignment = Alignment::Left;
    int lines = 1; // 0: as many as fit
    bool top = false; // from the top of the box instead of centred in it
    bool ellipsizeMiddle = false; // a cut text loses its middle instead of its end
    bool wrapChars = false; // lines break at any character, not at word ends first
    bool underline = false; // drawn runs only (drawRuns)
};

// `utf8` with every byte that starts no valid sequence (and every overlong or surrogate form) replaced
// by U+FFFD, so that Pango is never handed invalid text.
std::string sanitizeUtf8(const std::string &utf8);

// Draws `utf8` inside the box (x, y, width, height) in the context's user units, wrapped by characters
// and words over at most `lines` lines (ending with an ellipsis when cut), centred vertically unless
// `top` is set. Nothing
// for an empty text or an empty box.
void drawText(cairo_t *cr, const std::string &utf8, double x, double y, double width, double height,
              const TextStyle &style);

// Where a caret after the last character of `utf8` stands when drawText draws it in the same box: its
// left (x), top (y) and height, in the context's user units; for an empty text, the start of the box's
// first line. False for an empty box or a font that cannot be had.
bool textEnd(cairo_t *cr, const std::string &utf8, double x, double y, double width, double height,
             const TextStyle &style, double *caretX, double *caretY, double *caretHeight);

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
