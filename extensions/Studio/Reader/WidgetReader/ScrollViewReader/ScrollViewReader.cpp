/*
 * Adds the scroll view's own settings on top of what LayoutReader applies, for the JSON and the
 * binary form. In both, the layout pass runs first, even for a widget that is not a scroll view;
 * the dynamic_cast then guards the rest. JSON values are looked up by key with defaults, while the
 * binary form is walked child by child and takes what is there.
 */
#include "Studio/Reader/WidgetReader/ScrollViewReader/ScrollViewReader.h"

#include <cstring>

#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {
ScrollViewReader *s_instance = nullptr;
}

void ScrollViewReader::applyDirection(ui::ScrollView *view, int value)
{
    // The range check relies on the direction constants running without gaps from NONE to BOTH.
    if (value >= ui::SCROLLVIEW_DIR_NONE && value <= ui::SCROLLVIEW_DIR_BOTH)
        view->setDirection(static_cast<ui::SCROLLVIEW_DIR>(value));
}

ObjectFactory::TInfo ScrollViewReader::Type("ScrollViewReader", &ScrollViewReader::createInstance);

CCObject *ScrollViewReader::createInstance()
{
    return getInstance();
}

ScrollViewReader *ScrollViewReader::getInstance()
{
    if (!s_instance)
        s_instance = new ScrollViewReader();
    return s_instance;
}

void ScrollViewReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    LayoutReader::setPropsFromJsonDictionary(widget, options);
    if (ui::ScrollView *view = dynamic_cast<ui::ScrollView *>(widget)) {
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        view->setInnerContainerSize(CCSize(dic->getFloatValue_json(options, "innerWidth", 200),
                                           dic->getFloatValue_json(options, "innerHeight", 200)));
        // Read as a float and truncated, so 1.9 selects direction 1; a missing key also gives 1.
        applyDirection(view, readerFloatToInt(dic->getFloatValue_json(options, "direction", 1)));
        view->setBounceEnabled(dic->getBooleanValue_json(options, "bounceEnable"));
    }
    // Outside the cast, so opacity, colour, anchor and flips are applied to other widget types
    // too.
    setColorPropsFromJsonDictionary(widget, options);
}

void ScrollViewReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
    ui::ScrollView *view = dynamic_cast<ui::ScrollView *>(widget);
    if (!view || !loader || !options)
        return;
    // Width and height are separate children that may come in either order, so they are collected
    // here and set once after the loop. A dimension that is not in the file stays 0, unlike the
    // 200 of the JSON form.
    CCSize inner = CCSizeZero;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        const char *key = children[i].GetName(loader);
        const std::string value = children[i].GetValue(loader);
        if (std::strcmp(key, "innerWidth") == 0)
            inner.width = valueToFloat(value);
        else if (std::strcmp(key, "innerHeight") == 0)
            inner.height = valueToFloat(value);
        else if (std::strcmp(key, "direction") == 0)
            applyDirection(view, valueToInt(value));
        else if (std::strcmp(key, "bounceEnable") == 0)
            view->setBounceEnabled(valueToBool(value));
    }
    view->setInnerContainerSize(inner);
}

} // namespace extension
} // namespace tern2d
