/*
 * Reads a page view's properties by passing both the JSON and the binary form unchanged to
 * LayoutReader, in one step each. The class adds a shared reader object of its own and a type
 * entry that leads to it.
 */
#include "Studio/Reader/WidgetReader/PageViewReader/PageViewReader.h"

namespace tern2d {
namespace extension {

namespace {
PageViewReader *s_instance = nullptr;
}

ObjectFactory::TInfo PageViewReader::Type("PageViewReader", &PageViewReader::createInstance);

CCObject *PageViewReader::createInstance()
{
    return getInstance();
}

PageViewReader *PageViewReader::getInstance()
{
    if (!s_instance)
        s_instance = new PageViewReader();
    return s_instance;
}

void PageViewReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    LayoutReader::setPropsFromJsonDictionary(widget, options);
}

void PageViewReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    LayoutReader::setPropsFromBinary(widget, loader, options);
}

} // namespace extension
} // namespace tern2d
