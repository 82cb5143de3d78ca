/*
 * Applies stored options to a ui::CheckBox from JSON or from binary nodes. One table pairs each
 * texture key with the loader for that state, and both paths use it: JSON goes through the table
 * and looks up each key, while binary goes through the nodes and searches the table for each name.
 * One shared reader is created on demand and handed to the object factory.
 */
#include "Studio/Reader/WidgetReader/CheckBoxReader/CheckBoxReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"

namespace tern2d {
namespace extension {

namespace {

// All five loaders must keep this signature to fit in the table.
typedef void (ui::CheckBox::*Load)(const char *, ui::TextureResType);

// The five state textures, in the JSON form's order.
const struct {
    const char *key;
    // Called on a box with the ->* operator; it is a member function pointer, not the load flag
    // found in a texture record.
    Load load;
} kTextures[] = {
    {"backGroundBoxData", &ui::CheckBox::loadTextureBackGround},
    {"backGroundBoxSelectedData", &ui::CheckBox::loadTextureBackGroundSelected},
    {"frontCrossData", &ui::CheckBox::loadTextureFrontCross},
    {"backGroundBoxDisabledData", &ui::CheckBox::loadTextureBackGroundDisabled},
    {"frontCrossDisabledData", &ui::CheckBox::loadTextureFrontCrossDisabled},
};

} // namespace

namespace {
CheckBoxReader *s_instance = nullptr;
}

ObjectFactory::TInfo CheckBoxReader::Type("CheckBoxReader", &CheckBoxReader::createInstance);

CCObject *CheckBoxReader::createInstance()
{
    return getInstance();
}

CheckBoxReader *CheckBoxReader::getInstance()
{
    if (!s_instance)
        s_instance = new CheckBoxReader();
    return s_instance;
}

// Base properties first, then the textures, then colours. A widget that is not a check box gets
// only the first and last.
void CheckBoxReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::CheckBox *box = dynamic_cast<ui::CheckBox *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        for (const auto &texture : kTextures) {
            const WidgetJsonProperties::Texture record = WidgetJsonProperties::resourceRecord(
                DictionaryHelper::shareHelper()->getSubDictionary_json(options, texture.key), basePath);
            if (record.load)
                (box->*texture.load)(record.name, record.type);
        }
    }
    setColorPropsFromJsonDictionary(widget, options);
}

// No base pass: the common block alone, the textures loaded in the order the file stores them.
void CheckBoxReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ui::CheckBox *box = dynamic_cast<ui::CheckBox *>(widget);
    // Returning before beginSetBasicProperties keeps the begin and end calls paired.
    if (!box || !loader || !options)
        return;
    beginSetBasicProperties(box);
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // Nodes used up by the common block skip the table search.
        if (setBasicPropertyFromBinary(box, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        for (const auto &texture : kTextures) {
            // A name that matches no row runs off the end of the table and is ignored.
            if (std::strcmp(key, texture.key) != 0)
                continue;
            std::string name;
            ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
            if (binaryTexture(loader, attribute, name, type))
                (box->*texture.load)(name.c_str(), type);
            // The keys in the table are distinct, so the search can stop at the first match, even
            // when that node had no texture to load.
            break;
        }
    }
    endSetBasicProperties(box);
}

} // namespace extension
} // namespace tern2d
