/*
 * Splits a marked-up string into runs of one colour and lays them side by side. The label itself
 * draws the first run, and each colour code adds a child label to its right. setString() does the
 * parsing and discards the old children first; font changes are then passed on to the children
 * that exist.
 */
#include "CCMultiColorLabelTTF.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cocoa/CCArray.h"

using namespace tern2d;

namespace {

// Applies `apply` to every child that is a label.
template <class F>
void forEachChildLabel(CCNode *node, F apply)
{
    CCArray *children = node->getChildren();
    if (!children) {
        return;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        // Children of other types may have been added to the node, and the cast skips them.
        if (CCLabelTTF *label = dynamic_cast<CCLabelTTF *>(children->objectAtIndex(i))) {
            apply(label);
        }
    }
}

} // namespace

CCMultiColorLabelTTF *CCMultiColorLabelTTF::create()
{
    CCMultiColorLabelTTF *label = new CCMultiColorLabelTTF();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

CCMultiColorLabelTTF *CCMultiColorLabelTTF::create(const char *text, const char *fontName, float fontSize)
{
    CCMultiColorLabelTTF *label = new CCMultiColorLabelTTF();
    // The label starts empty because the text must go through setString() below to have its colour
    // codes parsed.
    if (!label->initWithString("", fontName, fontSize)) {
        delete label;
        return nullptr;
    }
    label->setString(text);
    label->autorelease();
    return label;
}

void CCMultiColorLabelTTF::setString(const char *text)
{
    removeAllChildrenWithCleanup(true);
    CCLabelTTF::setString("");
    const std::string source = text ? text : "";

    // The piece being filled is the label itself until the first colour code, then the newest
    // child. For "ab#cff0000cd" the label shows "ab" and a red child at the width of "ab" shows
    // "cd".
    CCLabelTTF *piece = this;
    std::string pending;
    float x = 0;
    size_t i = 0;
    while (i < source.size()) {
        // The length test comes before the look at the next character, so a final '#' is ordinary
        // text, as is a '#' not followed by 'c'.
        if (source[i] != '#' || i + 1 >= source.size() || source[i + 1] != 'c') {
            pending += source[i++];
            continue;
        }
        // The piece so far gets its text; the next one starts where it ends.
        piece->CCLabelTTF::setString(pending.c_str());
        // The width is read after the text is set, since it is the width of the finished run. x
        // therefore adds up all the runs so far.
        x += piece->getContentSize().width;
        pending.clear();
        i += 2;
        if (source.size() - i < 6) {
            continue; // too short for a colour: the rest stays in the current piece
        }
        // A field that does not convert (and every field after it) stays 255.
        unsigned int rgb[3] = {255, 255, 255};
        const std::string digits = source.substr(i, 6);
        // Each field takes two digits, so "ff8000" gives 255, 128 and 0.
        std::sscanf(digits.c_str(), "%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
        i += 6;

        CCLabelTTF *child = CCLabelTTF::create("", getFontName(), getFontSize());
        if (!child) {
            continue;
        }
        // A bottom left anchor makes x the left edge of the run.
        child->setAnchorPoint(CCPoint(0, 0));
        child->setPosition(CCPoint(x, 0));
        addChild(child);
        child->setColor(ccc3(static_cast<GLubyte>(rgb[0]), static_cast<GLubyte>(rgb[1]),
                             static_cast<GLubyte>(rgb[2])));
        piece = child;
    }
    if (!pending.empty()) {
        // The qualified call bypasses the override, which for the label itself would parse again
        // and remove the children just made.
        piece->CCLabelTTF::setString(pending.c_str());
    }
}

const char *CCMultiColorLabelTTF::getString()
{
    return "";
}

void CCMultiColorLabelTTF::setFontName(const char *fontName)
{
    CCLabelTTF::setFontName(fontName);
    forEachChildLabel(this, [fontName](CCLabelTTF *label) { label->setFontName(fontName); });
}

void CCMultiColorLabelTTF::setFontSize(float fontSize)
{
    CCLabelTTF::setFontSize(fontSize);
    forEachChildLabel(this, [fontSize](CCLabelTTF *label) { label->setFontSize(fontSize); });
}
