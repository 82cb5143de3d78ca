// A sprite showing text rendered with a system font; the texture is rendered again whenever the text or
// one of its layout settings changes. Main thread only.
#pragma once

#include <string>

#include "include/CCProtocols.h"
#include "include/ccTextTypes.h"
#include "sprite_nodes/CCSprite.h"

namespace tern2d {

class CCLabelTTF : public CCSprite, public CCLabelProtocol
{
public:
    CCLabelTTF();
    virtual ~CCLabelTTF();

    // Autoreleased, or null when initialisation fails. The three-argument form centres the text.
    static CCLabelTTF *create();
    static CCLabelTTF *create(const char *string, const char *fontName, float fontSize);
    static CCLabelTTF *create(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                              CCTextAlignment hAlignment);
    static CCLabelTTF *create(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                              CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    // An empty "Helvetica" 12-point label, left and top aligned.
    virtual bool init() override;
    // Left and top aligned, in the text's own size.
    bool initWithString(const char *string, const char *fontName, float fontSize);
    bool initWithString(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                        CCTextAlignment hAlignment);
    bool initWithString(const char *string, const char *fontName, float fontSize, const CCSize &dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    // Renders again only when the text changes; null counts as empty text.
    virtual void setString(const char *label) override;
    virtual const char *getString() override;

    // Each setter stores a changed value and renders again when there is text to show.
    CCTextAlignment getHorizontalAlignment() { return m_hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() { return m_vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment verticalAlignment);
    // In points; (0, 0) lays the text out in its own size.
    const CCSize &getDimensions() { return m_tDimensions; }
    void setDimensions(const CCSize &dim);
    float getFontSize() { return m_fFontSize; }
    void setFontSize(float fontSize);
    const char *getFontName() { return m_pFontName.c_str(); }
    // Null counts as no name, which renders with the default font.
    void setFontName(const char *fontName);

    // The settings as the text renderer takes them: font size and box in pixels when adjusting for the
    // director's content scale factor, in points otherwise.
    ccFontDefinition _prepareTextDefinition(bool adjustForResolution);

protected:
    bool updateTexture();

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string m_pFontName;
    float m_fFontSize;
    std::string m_string;

    // Nothing changes these after construction: text renders white, without shadow or stroke.
    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowOpacity;
    float m_shadowBlur;
    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;
    ccColor3B m_textFillColor;

private:
    CCLabelTTF(const CCLabelTTF &) = delete;
    CCLabelTTF &operator=(const CCLabelTTF &) = delete;
};

} // namespace tern2d
