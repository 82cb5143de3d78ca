/*
 * Applies saved layout attributes to a LabelBMFont widget, from JSON or from a binary node tree.
 * Each path resolves the font file record, loads it only when its type is local, and sets the
 * text. In JSON the common properties come first and the colours last; in the binary form common
 * attributes are offered to the base reader one by one, and endSetBasicProperties closes the pass.
 */
#include "Studio/Reader/WidgetReader/LabelBMFontReader/LabelBMFontReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"

namespace tern2d {
namespace extension {

namespace {
LabelBMFontReader *s_instance = nullptr;
}

ObjectFactory::TInfo LabelBMFontReader::Type("LabelBMFontReader", &LabelBMFontReader::createInstance);

CCObject *LabelBMFontReader::createInstance()
{
    return getInstance();
}

LabelBMFontReader *LabelBMFontReader::getInstance()
{
    if (!s_instance)
        s_instance = new LabelBMFontReader();
    return s_instance;
}

void LabelBMFontReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::LabelBMFont *label = dynamic_cast<ui::LabelBMFont *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const rapidjson::Value &record = dic->getSubDictionary_json(options, "fileNameData");
        // Font files are always files beside the layout; a sprite-frame record names nothing here.
        if (dic->getIntValue_json(record, "resourceType") == ui::UI_TEX_TYPE_LOCAL) {
            const WidgetJsonProperties::Texture font = WidgetJsonProperties::resourceRecord(record, basePath);
            // A record without a name leaves the label's font as it was, and the text is still set
            // below.
            if (font.name)
                label->setFntFile(font.name);
        }
        // An absent key shows "Text Label"; a null result becomes an empty string. In the binary
        // form an absent text attribute leaves the label's text alone.
        const char *text = dic->getStringValue_json(options, "text", "Text Label");
        label->setText(text ? text : "");
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LabelBMFontReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ui::LabelBMFont *label = dynamic_cast<ui::LabelBMFont *>(widget);
    if (!label || !loader || !options)
        return;
    beginSetBasicProperties(label);
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        if (setBasicPropertyFromBinary(label, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        if (std::strcmp(key, "fileNameData") == 0) {
            std::string name;
            ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
            // binaryTexture fills both name and type, so the type test must come after it. When it
            // returns false the font is not touched.
            if (binaryTexture(loader, attribute, name, type) && type == ui::UI_TEX_TYPE_LOCAL)
                label->setFntFile(name.c_str());
        } else if (std::strcmp(key, "text") == 0) {
            label->setText(attribute->GetValue(loader));
        }
    }
    endSetBasicProperties(label);
}

} // namespace extension
} // namespace tern2d
