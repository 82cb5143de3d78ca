// A widget that lays out runs of text, images and arbitrary nodes left to right, on one unbounded line
// or wrapped into lines no wider than its size. The layout is rebuilt when the widget is next drawn
// after a change.
#pragma once

#include <list>
#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"

namespace tern2d {

class CCArray;

namespace ui {

// One run of a rich text: its kind, a tag kept for the caller, and the colour and opacity it is shown
// with.
class RichElement : public CCObject
{
public:
    enum Type {
        RICH_TEXT = 0,
        RICH_IMAGE = 1,
        RICH_CUSTOM = 2,
    };

    RichElement();
    virtual ~RichElement();

    virtual bool init(int tag, const ccColor3B &color, GLubyte opacity);

    int getType() const { return m_eType; }
    int getTag() const { return m_nTag; }
    const ccColor3B &getColor() const { return m_color; }
    GLubyte getOpacity() const { return m_nOpacity; }

protected:
    int m_eType;
    int m_nTag;
    ccColor3B m_color;
    GLubyte m_nOpacity;
};

class RichElementText : public RichElement
{
public:
    RichElementText();
    virtual ~RichElementText();

    // Null text or font name counts as empty.
    static RichElementText *create(int tag, const ccColor3B &color, GLubyte opacity, const char *text,
                                   const char *fontName, float fontSize);
    virtual bool init(int tag, const ccColor3B &color, GLubyte opacity, const char *text, const char *fontName,
                      float fontSize);

    const std::string &getText() const { return m_strText; }
    const std::string &getFontName() const { return m_strFontName; }
    float getFontSize() const { return m_fFontSize; }

protected:
    std::string m_strText;
    std::string m_strFontName;
    float m_fFontSize;
};

class RichElementImage : public RichElement
{
public:
    RichElementImage();
    virtual ~RichElementImage();

    // Null for a null path.
    static RichElementImage *create(int tag, const ccColor3B &color, GLubyte opacity, const char *filePath);
    virtual bool init(int tag, const ccColor3B &color, GLubyte opacity, const char *filePath);

    const std::string &getFilePath() const { return m_strFilePath; }

protected:
    std::string m_strFilePath;
};

class RichElementCustomNode : public RichElement
{
public:
    RichElementCustomNode();
    virtual ~RichElementCustomNode();

    // Null for a null node. The node is retained while the element lives.
    static RichElementCustomNode *create(int tag, const ccColor3B &color, GLubyte opacity, CCNode *customNode);
    virtual bool init(int tag, const ccColor3B &color, GLubyte opacity, CCNode *customNode);

    CCNode *getCustomNode() const { return m_pCustomNode; }

protected:
    CCNode *m_pCustomNode; // retained
};

// Not registered with the object factory: scripts build it element by element. With content adapt on
// the elements share one unbounded line; with it off they wrap at the widget's width, lines running down
// from its top. Main thread only.
class RichText : public Widget
{
public:
    RichText();
    virtual ~RichText();

    static RichText *create();
    virtual bool init() override;
    virtual std::string getDescription() const override;

    // A null element, or an index outside 0..count, changes nothing.
    void insertElement(RichElement *element, int index);
    void pushBackElement(RichElement *element);
    // An index outside the elements, or an element not among them, changes nothing.
    void removeElement(int index);
    void removeElement(RichElement *element);
    // Takes effect at the next rebuild that something else causes.
    void setVerticalSpace(float space) { m_fVerticalSpace = space; }
    float getVerticalSpace() const { return m_fVerticalSpace; }

    // Rebuilds the layout when it is out of date.
    void formatText();

    virtual void visit() override;
    virtual void ignoreContentAdaptWithSize(bool ignore) override;
    virtual void setAnchorPoint(const CCPoint &anchor) override;
    // The size of the laid-out lines.
    virtual const CCSize &getContentSize() override;

protected:
    virtual void initRenderer() override;

    void handleTextRenderer(const std::string &text, const std::string &fontName, float fontSize,
                            const ccColor3B &color, GLubyte opacity);
    void handleImageRenderer(const std::string &filePath, const ccColor3B &color, GLubyte opacity);
    void handleCustomRenderer(CCNode *renderer);
    void formarRenderers();
    void addNewLine();
    void pushToContainer(CCNode *renderer);

    bool m_bFormatTextDirty;
    CCArray *m_pRichElements; // retained
    std::list<CCArray *> m_elementRenders; // retained, one per line while a layout is built
    float m_fLeftSpaceWidth;
    float m_fVerticalSpace;
    CCNode *m_pElementRenderersContainer; // a node child at z 0
};

} // namespace ui
} // namespace tern2d
