/*
 * Applies saved layout attributes to a LabelAtlas widget, from either a JSON options object or a
 * binary node tree. Both paths gather the text, character image, cell size and first character,
 * then hand them to a single setProperty call, because the label is built from them together. The
 * JSON path runs the base reader first and the colour keys last. The binary path brackets its work
 * between beginSetBasicProperties and endSetBasicProperties, with the build just before the end
 * step. One lazily made reader object serves both.
 */
#include "Studio/Reader/WidgetReader/LabelAtlasReader/LabelAtlasReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {
LabelAtlasReader *s_instance = nullptr;
}

ObjectFactory::TInfo LabelAtlasReader::Type("LabelAtlasReader", &LabelAtlasReader::createInstance);

// Hands the factory the shared reader, not a fresh object, so two calls give the same pointer.
CCObject *LabelAtlasReader::createInstance()
{
    return getInstance();
}

LabelAtlasReader *LabelAtlasReader::getInstance()
{
    // The test and the assignment are not synchronised, so first use must not happen on two
    // threads at once.
    if (!s_instance)
        s_instance = new LabelAtlasReader();
    return s_instance;
}

void LabelAtlasReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::LabelAtlas *atlas = dynamic_cast<ui::LabelAtlas *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const rapidjson::Value &record = dic->getSubDictionary_json(options, "charMapFileData");
        if (dic->getIntValue_json(record, "resourceType") == ui::UI_TEX_TYPE_LOCAL) {
            const char *path = dic->getStringValue_json(record, "path");
            // A missing key shows the ten digits, while the cell size below falls back to 24 by
            // 32. The binary form has no such defaults: there an absent text stays empty and an
            // absent size stays 0.
            const char *value = dic->getStringValue_json(options, "stringValue", "0123456789");
            const int itemWidth = dic->getIntValue_json(options, "itemWidth", 24);
            const int itemHeight = dic->getIntValue_json(options, "itemHeight", 32);
            const char *start = dic->getStringValue_json(options, "startCharMap");
            // Without an image or a first character there is nothing to build the atlas from: the label
            // is left without one (it draws nothing) and the layout goes on loading.
            if (path && *path && start)
                atlas->setProperty(value ? value : "", basePath + path, itemWidth, itemHeight, start);
        }
    }
    // Outside the cast, so the colour keys are applied even when the widget is not a LabelAtlas.
    setColorPropsFromJsonDictionary(widget, options);
}

void LabelAtlasReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    // A null widget also ends here, since dynamic_cast of a null pointer yields null.
    ui::LabelAtlas *atlas = dynamic_cast<ui::LabelAtlas *>(widget);
    if (!atlas || !loader || !options)
        return;
    beginSetBasicProperties(atlas);
    std::string stringValue;
    std::string charMapFile;
    // Stays local when the image attribute is absent, so setProperty is still called, with an
    // empty image name.
    int resourceType = ui::UI_TEX_TYPE_LOCAL;
    float itemWidth = 0;
    float itemHeight = 0;
    std::string startCharMap;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        if (setBasicPropertyFromBinary(atlas, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "stringValue") == 0) {
            stringValue = value;
        } else if (std::strcmp(key, "charMapFileData") == 0) {
            // The resource type sits in the third child, index 2. A node with fewer than three
            // children keeps the local type. It must be read first because getResourcePath takes
            // it as an argument.
            stExpStudioNode *resource = attribute->GetChildArray(loader);
            if (resource && attribute->GetChildNum() >= 3)
                resourceType = valueToInt(resource[2].GetValue(loader));
            charMapFile = getResourcePath(loader, attribute, resourceType);
        } else if (std::strcmp(key, "itemWidth") == 0) {
            itemWidth = valueToFloat(value);
        } else if (std::strcmp(key, "itemHeight") == 0) {
            itemHeight = valueToFloat(value);
        } else if (std::strcmp(key, "startCharMap") == 0) {
            startCharMap = value;
        }
    }
    // Built before the end step, so the buffered size, colour, anchor and position apply to the built
    // label. An empty image name leaves the label without atlas.
    if (resourceType == ui::UI_TEX_TYPE_LOCAL)
        atlas->setProperty(stringValue, charMapFile, readerFloatToInt(itemWidth), readerFloatToInt(itemHeight),
                           startCharMap);
    endSetBasicProperties(atlas);
}

} // namespace extension
} // namespace tern2d
