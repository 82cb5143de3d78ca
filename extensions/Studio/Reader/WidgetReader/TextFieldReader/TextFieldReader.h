// The text field reader: placeholder, text, font, touch size, maximum length, password mode, text area
// and alignments.
#pragma once

#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

// One reader object, made on first use and never released. Main thread only. It does not run the base
// binary pass.
class TextFieldReader : public WidgetReader
{
public:
    static CCObject *createInstance();
    static TextFieldReader *getInstance();
    static ObjectFactory::TInfo Type;

    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;
};

} // namespace extension
} // namespace tern2d
