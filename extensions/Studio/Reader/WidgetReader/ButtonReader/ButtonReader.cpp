/*
 * Applies stored options to a ui::Button, either from a JSON dictionary or from a tree of binary
 * nodes. Both paths run the base reader first and then set the button's textures, nine-slice data
 * and title. The JSON path looks keys up by name, so it chooses its own order. The binary path
 * meets nodes in stored order, so it collects values that belong together and applies them after
 * the loop. The object factory gets createInstance, which hands out one shared reader.
 */
#include "Studio/Reader/WidgetReader/ButtonReader/ButtonReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {
// A null pointer constant is in place before any static object with a constructor is set up, so
// getInstance gives the right answer even when called that early.
ButtonReader *s_instance = nullptr;
}

// Ties the class name to createInstance. What is passed is the function's address, not a reader.
ObjectFactory::TInfo ButtonReader::Type("ButtonReader", &ButtonReader::createInstance);

CCObject *ButtonReader::createInstance()
{
    return getInstance();
}

ButtonReader *ButtonReader::getInstance()
{
    if (!s_instance)
        s_instance = new ButtonReader();
    return s_instance;
}

// The base pass and the closing colour pass sit outside the cast, so a widget of another type
// still receives both.
void ButtonReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::Button *button = dynamic_cast<ui::Button *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        // The loaders share one signature, so a table of keys and member pointers can replace
        // three copies of the same code. A state whose record has its load flag unset keeps its
        // present texture.
        typedef void (ui::Button::*Load)(const char *, ui::TextureResType);
        static const struct {
            const char *key;
            Load load;
        } kTextures[] = {
            {"normalData", &ui::Button::loadTextureNormal},
            {"pressedData", &ui::Button::loadTexturePressed},
            {"disabledData", &ui::Button::loadTextureDisabled},
        };
        for (const auto &texture : kTextures) {
            const WidgetJsonProperties::Texture record =
                WidgetJsonProperties::resourceRecord(dic->getSubDictionary_json(options, texture.key), basePath);
            if (record.load)
                (button->*texture.load)(record.name, record.type);
        }
        if (scale9) {
            button->setCapInsets(WidgetJsonProperties::capInsets(options));
            // Both keys are required because the size is replaced as a whole; one alone would
            // bring in a fallback for the other side.
            if (dic->checkObjectExist_json(options, "scale9Width") && dic->checkObjectExist_json(options, "scale9Height"))
                button->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width"),
                                       dic->getFloatValue_json(options, "scale9Height")));
        }
        if (const char *text = dic->getStringValue_json(options, "text"))
            button->setTitleText(text);
        button->setTitleColor(ccc3(readerLowByte(dic->getIntValue_json(options, "textColorR", 255)),
                                   readerLowByte(dic->getIntValue_json(options, "textColorG", 255)),
                                   readerLowByte(dic->getIntValue_json(options, "textColorB", 255))));
        // Unlike the title text, the font size and font name are always written: a missing size
        // sets 14 rather than keeping the button's own.
        button->setTitleFontSize(dic->getFloatValue_json(options, "fontSize", 14));
        // The editor's default title font.
        button->setTitleFontName(dic->getStringValue_json(options, "fontName", "微软雅黑"));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

// Walks the child nodes once. Null arguments are tested only after the base call, which therefore
// receives them as they came.
void ButtonReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    WidgetReader::setPropsFromBinary(widget, loader, options);
    ui::Button *button = dynamic_cast<ui::Button *>(widget);
    if (!button || !loader || !options)
        return;
    beginSetBasicProperties(button);
    // These starting values are what a missing node leaves behind: zero for insets and size, 255
    // for each colour channel.
    CCRect capInsets = CCRectZero;
    CCSize scale9Size = CCSizeZero;
    int titleColor[3] = {255, 255, 255};
    stExpStudioNode *children = options->GetChildArray(loader);
    // A null child array forces the count to zero, so the loop never indexes it.
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // The common block gets the first look at each node. A key it accepts never reaches the
        // comparisons below, so a button key must not share a name with a common one.
        if (setBasicPropertyFromBinary(button, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        std::string name;
        ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
        if (std::strcmp(key, "scale9Enable") == 0) {
            button->setScale9Enabled(valueToBool(value));
        } else if (std::strcmp(key, "normalData") == 0) {
            // binaryTexture fills in name and type; when it returns false the present texture
            // stays.
            if (binaryTexture(loader, attribute, name, type))
                button->loadTextureNormal(name.c_str(), type);
        } else if (std::strcmp(key, "pressedData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                button->loadTexturePressed(name.c_str(), type);
        } else if (std::strcmp(key, "disabledData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                button->loadTextureDisabled(name.c_str(), type);
        } else if (std::strcmp(key, "text") == 0) {
            button->setTitleText(value);
        } else if (std::strcmp(key, "capInsetsX") == 0) {
            capInsets.origin.x = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsY") == 0) {
            capInsets.origin.y = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsWidth") == 0) {
            capInsets.size.width = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsHeight") == 0) {
            capInsets.size.height = valueToFloat(value);
        } else if (std::strcmp(key, "scale9Width") == 0) {
            scale9Size.width = valueToFloat(value);
        } else if (std::strcmp(key, "scale9Height") == 0) {
            scale9Size.height = valueToFloat(value);
        } else if (std::strcmp(key, "textColorR") == 0) {
            titleColor[0] = valueToInt(value);
        } else if (std::strcmp(key, "textColorG") == 0) {
            titleColor[1] = valueToInt(value);
        } else if (std::strcmp(key, "textColorB") == 0) {
            titleColor[2] = valueToInt(value);
        } else if (std::strcmp(key, "fontSize") == 0) {
            button->setTitleFontSize(valueToFloat(value));
        } else if (std::strcmp(key, "fontName") == 0) {
            button->setTitleFontName(value.c_str());
        }
    }
    endSetBasicProperties(button);
    // The flag is asked of the button after the loop, so the scale9Enable node may come before or
    // after the inset and size nodes. Coming after endSetBasicProperties, the size written here is
    // the last one set.
    if (button->isScale9Enabled()) {
        button->setCapInsets(capInsets);
        button->setSize(scale9Size);
    }
    // The channels arrive as separate nodes but are set together: with only textColorG stored as
    // 128, the title becomes 255, 128, 255.
    button->setTitleColor(
        ccc3(readerLowByte(titleColor[0]), readerLowByte(titleColor[1]), readerLowByte(titleColor[2])));
}

} // namespace extension
} // namespace tern2d
