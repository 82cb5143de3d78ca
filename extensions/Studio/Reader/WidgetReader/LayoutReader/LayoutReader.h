// The panel reader: size, clipping, background colours, gradient and image, cap insets and layout type.
#pragma once

#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

// One reader object, made on first use and never released. Main thread only.
class LayoutReader : public WidgetReader
{
public:
    static CCObject *createInstance();
    static LayoutReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;
};

} // namespace extension
} // namespace tern2d
