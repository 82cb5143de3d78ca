// The list view reader: the scroll view's keys, then the direction again, the gravity and the items margin.
#pragma once

#include "Studio/Reader/WidgetReader/ScrollViewReader/ScrollViewReader.h"

namespace tern2d {
namespace extension {

// One reader object, made on first use and never released. Main thread only.
class ListViewReader : public ScrollViewReader
{
public:
    static CCObject *createInstance();
    static ListViewReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;
};

} // namespace extension
} // namespace tern2d
