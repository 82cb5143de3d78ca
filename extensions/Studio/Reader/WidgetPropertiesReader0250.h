// The widget-tree reader of layouts older than version 250: JSON only, with no property-reader classes.
// It knows every old class name and its keys itself, creates each widget directly and applies its options
// with its own per-widget operations.
#pragma once

#include "Studio/Reader/WidgetPropertiesReader.h"

namespace tern2d {
namespace extension {

// One per load, on the main thread.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader
{
public:
    WidgetPropertiesReader0250();
    virtual ~WidgetPropertiesReader0250();

    virtual ui::Widget *createWidget(const rapidjson::Value &document, const char *fullPath,
                                     const char *fileName) override;
    // The widget of the record's class with its options applied and its children attached; null for a
    // class outside the old table (its children are still built, and dropped).
    virtual ui::Widget *widgetFromJsonDictionary(const rapidjson::Value &data) override;
    // The old format has no binary form and no custom widgets: these build and apply nothing.
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                        const rapidjson::Value &options) override;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string &classType, ui::Widget *widget,
                                                              const rapidjson::Value &customOptions) override;
    virtual ui::Widget *createWidgetFromBinary(StudioLoader *loader, stExpStudioNode *rootNode,
                                               const char *fileName) override;
    virtual ui::Widget *widgetFromBinary(StudioLoader *loader, stExpStudioNode *node) override;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol *reader, ui::Widget *widget,
                                                StudioLoader *loader, stExpStudioNode *options) override;

    // Per-widget operations: each applies the common keys first, its own keys, the colour keys last.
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
    // The layout operation (common and colour keys included), the scroll keys, the colour keys again.
    virtual void setPropsForScrollViewFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);

private:
    ui::Widget *widgetFromJsonDictionary(const rapidjson::Value &data, int depth);
};

} // namespace extension
} // namespace tern2d
