/*
 * Adds the list-specific attributes to what ScrollViewReader applies: direction, gravity and the
 * margin between items. Both paths let the parent reader finish first and then set the list's
 * values, so these override what the parent set for the same widget. The binary path walks the
 * same child nodes a second time and has no begin and end steps of its own.
 */
#include "Studio/Reader/WidgetReader/ListViewReader/ListViewReader.h"

#include <cstring>

#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {

ListViewReader *s_instance = nullptr;

// A gravity outside the table is not passed on: the list keeps its own.
void applyGravity(ui::ListView *list, int value)
{
    // Tested before the cast, so only numbers between the two end values become a gravity.
    if (value >= ui::LISTVIEW_GRAVITY_LEFT && value <= ui::LISTVIEW_GRAVITY_CENTER_VERTICAL)
        list->setGravity(static_cast<ui::ListViewGravity>(value));
}

} // namespace

ObjectFactory::TInfo ListViewReader::Type("ListViewReader", &ListViewReader::createInstance);

CCObject *ListViewReader::createInstance()
{
    return getInstance();
}

ListViewReader *ListViewReader::getInstance()
{
    if (!s_instance)
        s_instance = new ListViewReader();
    return s_instance;
}

void ListViewReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    ScrollViewReader::setPropsFromJsonDictionary(widget, options);
    if (ui::ListView *list = dynamic_cast<ui::ListView *>(widget)) {
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        // Read as a float and then converted to an integer; an absent key gives 2.
        applyDirection(list, readerFloatToInt(dic->getFloatValue_json(options, "direction", 2)));
        // An absent gravity means top here, while the binary form leaves the list's gravity alone
        // when the attribute is missing.
        applyGravity(list, dic->getIntValue_json(options, "gravity", ui::LISTVIEW_GRAVITY_TOP));
        list->setItemsMargin(dic->getFloatValue_json(options, "itemMargin"));
    }
}

void ListViewReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    ui::ListView *list = dynamic_cast<ui::ListView *>(widget);
    if (!list || !loader || !options)
        return;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        // Keys that match none of the three names are passed over, including those meant for the
        // parent reader.
        const char *key = children[i].GetName(loader);
        const std::string value = children[i].GetValue(loader);
        if (std::strcmp(key, "direction") == 0)
            applyDirection(list, valueToInt(value));
        else if (std::strcmp(key, "gravity") == 0)
            applyGravity(list, valueToInt(value));
        else if (std::strcmp(key, "itemMargin") == 0)
            list->setItemsMargin(valueToFloat(value));
    }
}

} // namespace extension
} // namespace tern2d
