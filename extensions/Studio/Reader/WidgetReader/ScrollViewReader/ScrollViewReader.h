// The scroll view reader: the panel's keys, then the inner size, the direction and bouncing.
#pragma once

#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"

namespace tern2d {

namespace ui {
class ScrollView;
}

namespace extension {

// One reader object, made on first use and never released. Main thread only.
class ScrollViewReader : public LayoutReader
{
public:
    static CCObject *createInstance();
    static ScrollViewReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;

protected:
    // A direction outside the table is not passed on: the view keeps its own.
    static void applyDirection(ui::ScrollView *view, int value);
};

} // namespace extension
} // namespace tern2d
