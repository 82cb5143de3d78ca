// The widget-tree builders of UI layouts: the shared base with the class-name helpers, and the reader of
// the current format (version 250 and later), which builds a widget per record through the object
// factory, applies its options through the property reader of its class and attaches its children.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocoa/CCObject.h"

namespace tern2d {

namespace ui {
class Widget;
}

namespace extension {

class StudioLoader;
class WidgetReaderProtocol;
struct stExpStudioNode;

// One per load (or per subtree), on the main thread.
class WidgetPropertiesReader : public CCObject
{
public:
    // Records deeper than this are not built, so a hostile file cannot exhaust the stack; the editor's
    // layouts stay far below it.
    static constexpr int kMaxTreeDepth = 128;

    virtual ui::Widget *createWidget(const rapidjson::Value &document, const char *fullPath,
                                     const char *fileName) = 0;
    virtual ui::Widget *widgetFromJsonDictionary(const rapidjson::Value &data) = 0;
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                        const rapidjson::Value &options) = 0;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string &classType, ui::Widget *widget,
                                                              const rapidjson::Value &customOptions) = 0;
    virtual ui::Widget *createWidgetFromBinary(StudioLoader *loader, stExpStudioNode *rootNode,
                                               const char *fileName) = 0;
    virtual ui::Widget *widgetFromBinary(StudioLoader *loader, stExpStudioNode *node) = 0;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                StudioLoader *loader, stExpStudioNode *options) = 0;

    // The factory's widget under the translated class name; null when none is registered or it is not
    // a widget.
    ui::Widget *createGUI(const std::string &classname);
    // "Panel" → "Layout", "TextArea" → "Label", "TextButton" → "Button"; any other name unchanged.
    std::string getGUIClassName(const std::string &name);
    // The factory's object under the name when it is a property reader, else null.
    WidgetReaderProtocol *createWidgetReaderProtocol(const std::string &classname);
    // The reader name of a class name from a file: the translated name followed by "Reader".
    std::string getWidgetReaderClassName(const std::string &classname);
    // The reader of the first widget class (in an order where subclasses come first) that the widget is,
    // "WidgetReader" for any other widget, "" for none.
    std::string getWidgetReaderClassName(ui::Widget *widget);

    const std::string &getFilePath() const { return m_strFilePath; }

protected:
    // The top level of a JSON layout, the same in both formats: base path, sprite sheets, design size,
    // the tree from "widgetTree" (through widgetFromJsonDictionary), root size and animation.
    ui::Widget *createWidgetFromJsonDocument(const rapidjson::Value &document, const char *fullPath,
                                             const char *fileName);

    std::string m_strFilePath;
};

// Layouts of version 250 and later, JSON and binary.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader
{
public:
    WidgetPropertiesReader0300();
    virtual ~WidgetPropertiesReader0300();

    virtual ui::Widget *createWidget(const rapidjson::Value &document, const char *fullPath,
                                     const char *fileName) override;
    virtual ui::Widget *widgetFromJsonDictionary(const rapidjson::Value &data) override;
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                        const rapidjson::Value &options) override;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string &classType, ui::Widget *widget,
                                                              const rapidjson::Value &customOptions) override;
    virtual ui::Widget *createWidgetFromBinary(StudioLoader *loader, stExpStudioNode *rootNode,
                                               const char *fileName) override;
    virtual ui::Widget *widgetFromBinary(StudioLoader *loader, stExpStudioNode *node) override;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                StudioLoader *loader, stExpStudioNode *options) override;

    // Per-widget JSON operations of the current format, kept beside the property readers: the builder
    // does not call them. Each applies the common keys first and the colour keys last.
    virtual void setPropsForWidgetFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setColorPropsForWidgetFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForButtonFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForCheckBoxFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForImageViewFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForLabelFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForLabelAtlasFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForLabelBMFontFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForLoadingBarFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForSliderFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForTextFieldFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForLayoutFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForPageViewFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForScrollViewFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    virtual void setPropsForListViewFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);

private:
    ui::Widget *widgetFromJsonDictionary(const rapidjson::Value &data, int depth);
    ui::Widget *widgetFromBinary(StudioLoader *loader, stExpStudioNode *node, int depth);
};

} // namespace extension
} // namespace tern2d
