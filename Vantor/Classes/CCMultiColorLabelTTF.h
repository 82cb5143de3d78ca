// A one-line system-font label whose text may switch colour inline: "#c" and six hexadecimal digits RRGGBB
// start a child label in that colour, placed right after the text before it. The text before the first
// code is the label's own, in the label's own colour.
#pragma once

#include "label_nodes/CCLabelTTF.h"

// Main thread only.
class CCMultiColorLabelTTF : public tern2d::CCLabelTTF
{
public:
    // "Helvetica" 12 with no text.
    static CCMultiColorLabelTTF *create();
    // That font and size, then the text through setString; a null text is empty.
    static CCMultiColorLabelTTF *create(const char *text, const char *fontName, float fontSize);

    // Rebuilds the pieces from `text` (null is empty).
    virtual void setString(const char *text) override;
    // The parsed text is not kept: always "".
    virtual const char *getString() override;

    // Applied to the label and to every child label; the pieces keep their positions.
    void setFontName(const char *fontName);
    void setFontSize(float fontSize);
};
