/*
 * Applies stored options to a ui::ImageView from JSON or from binary nodes, after the base reader
 * has handled the common ones. The JSON path loads the picture and then sets nine-slice mode, size
 * and insets in a fixed order. The binary path sets most values as their nodes turn up and holds
 * back only the cap insets. A single shared reader, made on demand, serves the object factory.
 */
#include "Studio/Reader/WidgetReader/ImageViewReader/ImageViewReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"

namespace tern2d {
namespace extension {

namespace {
ImageViewReader *s_instance = nullptr;
}

ObjectFactory::TInfo ImageViewReader::Type("ImageViewReader", &ImageViewReader::createInstance);

CCObject *ImageViewReader::createInstance()
{
    return getInstance();
}

ImageViewReader *ImageViewReader::getInstance()
{
    if (!s_instance)
        s_instance = new ImageViewReader();
    return s_instance;
}

// The typed part is skipped for a widget that is not an image view, but the base and colour passes
// still run.
void ImageViewReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::ImageView *image = dynamic_cast<ui::ImageView *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const WidgetJsonProperties::Texture record =
            WidgetJsonProperties::resourceRecord(dic->getSubDictionary_json(options, "fileNameData"), basePath);
        if (record.load)
            image->loadTexture(record.name, record.type);
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        if (scale9) {
            // Each missing side falls back to 80, so a stored width of 120 alone gives 120 by 80.
            // Outside nine-slice mode the size is left alone.
            image->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width", 80),
                                  dic->getFloatValue_json(options, "scale9Height", 80)));
            image->setCapInsets(WidgetJsonProperties::capInsets(options, 1));
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

// The base reader runs before the null checks, then the loop offers each node to the common block
// before trying the image's own keys.
void ImageViewReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    ui::ImageView *image = dynamic_cast<ui::ImageView *>(widget);
    if (!image || !loader || !options)
        return;
    beginSetBasicProperties(image);
    // The four inset values come in separate nodes and are gathered here; a missing one stays
    // zero.
    CCRect capInsets = CCRectZero;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        if (setBasicPropertyFromBinary(image, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "scale9Enable") == 0) {
            image->setScale9Enabled(valueToBool(value));
        } else if (std::strcmp(key, "fileNameData") == 0) {
            std::string name;
            ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
            if (binaryTexture(loader, attribute, name, type))
                image->loadTexture(name.c_str(), type);
        } else if (std::strcmp(key, "scale9Width") == 0) {
            // Each side is replaced alone and the other is read back from the image, so the two
            // nodes may come in either order. From 50 by 50, a width of 120 gives 120 by 50, and a
            // height of 40 then gives 120 by 40. The nine-slice flag is not consulted.
            image->setSize(CCSize(valueToFloat(value), image->getSize().height));
        } else if (std::strcmp(key, "scale9Height") == 0) {
            image->setSize(CCSize(image->getSize().width, valueToFloat(value)));
        } else if (std::strcmp(key, "capInsetsX") == 0) {
            capInsets.origin.x = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsY") == 0) {
            capInsets.origin.y = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsWidth") == 0) {
            capInsets.size.width = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsHeight") == 0) {
            capInsets.size.height = valueToFloat(value);
        }
    }
    // Tested after the loop because the scale9Enable node may follow the inset nodes.
    if (image->isScale9Enabled())
        image->setCapInsets(capInsets);
    endSetBasicProperties(image);
}

} // namespace extension
} // namespace tern2d
