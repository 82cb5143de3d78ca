// The slider reader: nine-slice switch and bar length, bar, ball and progress-bar textures, percent.
#pragma once

#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

// One reader object, made on first use and never released. Main thread only.
class SliderReader : public WidgetReader
{
public:
    static CCObject *createInstance();
    static SliderReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;
};

} // namespace extension
} // namespace tern2d
