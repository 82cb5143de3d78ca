// The page view reader: a page view is read as a panel is, with its own default background colours.
#pragma once

#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"

namespace tern2d {
namespace extension {

// One reader object, made on first use and never released. Main thread only.
class PageViewReader : public LayoutReader
{
public:
    static CCObject *createInstance();
    static PageViewReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;
};

} // namespace extension
} // namespace tern2d
