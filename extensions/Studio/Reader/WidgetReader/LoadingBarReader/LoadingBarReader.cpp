/*
 * Applies saved layout attributes to a LoadingBar widget: texture, nine-slice settings, direction
 * and fill percentage, from JSON or from a binary node tree. The JSON path sets them in a fixed
 * order between the base reader's properties and the colour keys. The binary path applies texture,
 * scale mode and direction as they turn up, but holds the percentage and cap insets until after
 * the end step.
 */
#include "Studio/Reader/WidgetReader/LoadingBarReader/LoadingBarReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"

namespace tern2d {
namespace extension {

namespace {

// A direction outside the table is not passed on: the bar keeps its own.
void applyDirection(ui::LoadingBar *bar, int value)
{
    // Compares with the two known values one by one, so it does not rely on them being adjacent
    // numbers.
    if (value == ui::LoadingBarTypeLeft || value == ui::LoadingBarTypeRight)
        bar->setDirection(static_cast<ui::LoadingBarType>(value));
}

} // namespace

namespace {
LoadingBarReader *s_instance = nullptr;
}

ObjectFactory::TInfo LoadingBarReader::Type("LoadingBarReader", &LoadingBarReader::createInstance);

CCObject *LoadingBarReader::createInstance()
{
    return getInstance();
}

LoadingBarReader *LoadingBarReader::getInstance()
{
    if (!s_instance)
        s_instance = new LoadingBarReader();
    return s_instance;
}

void LoadingBarReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::LoadingBar *bar = dynamic_cast<ui::LoadingBar *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const WidgetJsonProperties::Texture record =
            WidgetJsonProperties::resourceRecord(dic->getSubDictionary_json(options, "textureData"), basePath);
        // When the record has nothing to load, the bar keeps its texture and the remaining
        // properties are still applied.
        if (record.load)
            bar->loadTexture(record.name, record.type);
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        // Insets and an explicit size are set here only for a nine-slice bar. For a plain bar the
        // width and height keys are not read in this method.
        if (scale9) {
            bar->setCapInsets(WidgetJsonProperties::capInsets(options, 1));
            bar->setSize(CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
        }
        applyDirection(bar, dic->getIntValue_json(options, "direction"));
        // An absent key means a full bar. In the binary form the percentage starts at 0, so
        // leaving it out gives an empty one.
        bar->setPercent(dic->getIntValue_json(options, "percent", 100));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LoadingBarReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    // The common attributes go through the base reader here and are offered again in the loop,
    // this time between this method's own begin and end steps.
    WidgetReader::setPropsFromBinary(widget, loader, options);
    ui::LoadingBar *bar = dynamic_cast<ui::LoadingBar *>(widget);
    if (!bar || !loader || !options)
        return;
    beginSetBasicProperties(bar);
    CCRect capInsets = CCRectZero;
    int percent = 0;
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // Attributes taken by the base reader do not reach the key comparisons, so a common key is
        // not handled twice in one turn of the loop.
        if (setBasicPropertyFromBinary(bar, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "scale9Enable") == 0) {
            bar->setScale9Enabled(valueToBool(value));
        } else if (std::strcmp(key, "textureData") == 0) {
            std::string name;
            ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
            // name and type are filled by binaryTexture and used only when it reports success;
            // otherwise the bar keeps its texture.
            if (binaryTexture(loader, attribute, name, type))
                bar->loadTexture(name.c_str(), type);
        } else if (std::strcmp(key, "capInsetsX") == 0) {
            // The four inset attributes each fill one part of the rectangle; a missing one leaves
            // that part 0.
            capInsets.origin.x = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsY") == 0) {
            capInsets.origin.y = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsWidth") == 0) {
            capInsets.size.width = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsHeight") == 0) {
            capInsets.size.height = valueToFloat(value);
        } else if (std::strcmp(key, "direction") == 0) {
            applyDirection(bar, valueToInt(value));
        } else if (std::strcmp(key, "percent") == 0) {
            percent = valueToInt(value);
        }
    }
    endSetBasicProperties(bar);
    // Set after the end step, so the percentage is applied to a bar that already has its basic
    // properties. It runs even if the attribute was absent.
    bar->setPercent(percent);
    // Asks the bar itself, since the scale attribute was applied in the loop and may have come
    // after the insets.
    if (bar->isScale9Enabled())
        bar->setCapInsets(capInsets);
}

} // namespace extension
} // namespace tern2d
