// What the widget tree builder asks of a property reader: apply one widget's options, read from a JSON
// layout or from a binary container.
#pragma once

#include <rapidjson/document.h>

namespace tern2d {
namespace ui {
class Widget;
}

namespace extension {

class StudioLoader;
struct stExpStudioNode;

// Readers are shared singletons that nothing deletes through this interface, hence no virtual destructor.
class WidgetReaderProtocol
{
public:
    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) = 0;
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) = 0;
};

} // namespace extension
} // namespace tern2d
