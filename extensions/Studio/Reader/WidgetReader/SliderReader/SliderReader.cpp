/*
 * Applies a slider's file properties from the JSON or the binary form. The JSON path runs the base
 * pass, looks up the slider's keys in a fixed order and closes with the colour pass. The binary
 * path follows the file's order instead: beginSetBasicProperties fills the base class's pending
 * fields, each child goes first to setBasicPropertyFromBinary and then to the slider's own keys,
 * and endSetBasicProperties writes the pending values to the widget. Percent and length wait until
 * after that.
 */
#include "Studio/Reader/WidgetReader/SliderReader/SliderReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"

namespace tern2d {
namespace extension {

namespace {
SliderReader *s_instance = nullptr;
}

ObjectFactory::TInfo SliderReader::Type("SliderReader", &SliderReader::createInstance);

CCObject *SliderReader::createInstance()
{
    return getInstance();
}

SliderReader *SliderReader::getInstance()
{
    if (!s_instance)
        s_instance = new SliderReader();
    return s_instance;
}

void SliderReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::Slider *slider = dynamic_cast<ui::Slider *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        // Builds the texture record of one key; a record whose load flag is unset leaves that
        // texture of the slider alone.
        auto record = [&](const char *key) {
            return WidgetJsonProperties::resourceRecord(dic->getSubDictionary_json(options, key), basePath);
        };
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        slider->setScale9Enabled(scale9);
        const float length = dic->getFloatValue_json(options, "length", 290);
        const WidgetJsonProperties::Texture bar = record("barFileNameData");
        if (bar.load)
            slider->loadBarTexture(bar.name, bar.type);
        // Only a nine-slice slider takes the length. The height is read after the bar texture has
        // been loaded, so it is the content height at that point.
        if (scale9)
            slider->setSize(CCSize(length, slider->getContentSize().height));
        const WidgetJsonProperties::Texture normal = record("ballNormalData");
        if (normal.load)
            slider->loadSlidBallTextureNormal(normal.name, normal.type);
        const WidgetJsonProperties::Texture pressed = record("ballPressedData");
        if (pressed.load)
            slider->loadSlidBallTexturePressed(pressed.name, pressed.type);
        const WidgetJsonProperties::Texture disabled = record("ballDisabledData");
        if (disabled.load)
            slider->loadSlidBallTextureDisabled(disabled.name, disabled.type);
        slider->setPercent(dic->getIntValue_json(options, "percent"));
        const WidgetJsonProperties::Texture progress = record("progressBarData");
        if (progress.load)
            slider->loadProgressBarTexture(progress.name, progress.type);
    }
    // Runs last, and for a widget that is no slider as well, since only the slider's own keys sit
    // inside the cast.
    setColorPropsFromJsonDictionary(widget, options);
}

// No base pass: the common block alone, then the percent and the nine-slice length.
void SliderReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ui::Slider *slider = dynamic_cast<ui::Slider *>(widget);
    if (!slider || !loader || !options)
        return;
    // From here to endSetBasicProperties the pending fields of this shared reader belong to this
    // slider; another begin in between would overwrite them.
    beginSetBasicProperties(slider);
    // Starts at 0 and is passed on after the loop in any case, so a node without "percent" puts
    // the slider at 0.
    int percent = 0;
    float length = 0;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // A name the common block knows is finished here and does not reach the comparisons below.
        if (setBasicPropertyFromBinary(slider, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        // Fresh for each attribute, because binaryTexture writes them only when it returns true.
        std::string name;
        ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
        if (std::strcmp(key, "scale9Enable") == 0) {
            slider->setScale9Enabled(valueToBool(value));
        } else if (std::strcmp(key, "percent") == 0) {
            percent = valueToInt(value);
        } else if (std::strcmp(key, "length") == 0) {
            length = valueToFloat(value);
        } else if (std::strcmp(key, "barFileNameData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                slider->loadBarTexture(name.c_str(), type);
        } else if (std::strcmp(key, "ballNormalData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                slider->loadSlidBallTextureNormal(name.c_str(), type);
        } else if (std::strcmp(key, "ballPressedData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                slider->loadSlidBallTexturePressed(name.c_str(), type);
        } else if (std::strcmp(key, "ballDisabledData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                slider->loadSlidBallTextureDisabled(name.c_str(), type);
        } else if (std::strcmp(key, "progressBarData") == 0) {
            if (binaryTexture(loader, attribute, name, type))
                slider->loadProgressBarTexture(name.c_str(), type);
        }
    }
    endSetBasicProperties(slider);
    slider->setPercent(percent);
    // Must follow endSetBasicProperties, which sets the size from width and height: if that gave a
    // width of 200, a length of 290 replaces it. Asking the slider here, not in the loop, lets
    // "scale9Enable" come before or after "length".
    if (slider->isScale9Enabled())
        slider->setSize(CCSize(length, slider->getContentSize().height));
}

} // namespace extension
} // namespace tern2d
