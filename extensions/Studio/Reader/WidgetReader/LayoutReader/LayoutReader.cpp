/*
 * Applies saved layout attributes to a Layout panel: size, clipping, background colours, gradient,
 * image and layout type, from JSON or from a binary node tree. The JSON path reads each key by
 * name and falls back to colours chosen by the panel's class. The binary path meets attributes in
 * file order, so it gathers the ones that belong together in locals and applies them after the
 * loop. Both paths pass enum numbers through toColorType and applyLayoutType, and reduce colour
 * components with readerLowByte.
 */
#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"

#include <cstring>
#include <string>

#include "CCDirector.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetJsonProperties.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {

LayoutReader *s_instance = nullptr;

// Fallback colours for one panel class: color is the single fill, start and end are the two
// gradient colours.
struct BackgroundDefaults
{
    ccColor3B color;
    ccColor3B start;
    ccColor3B end;
};

// The JSON form's background colours when a file gives none, by the panel's class (subclasses first).
BackgroundDefaults defaultsFor(ui::Widget *widget)
{
    if (dynamic_cast<ui::PageView *>(widget))
        return {ccc3(150, 150, 100), ccc3(255, 255, 255), ccc3(255, 150, 100)};
    if (dynamic_cast<ui::ListView *>(widget))
        return {ccc3(150, 150, 255), ccc3(255, 255, 255), ccc3(150, 150, 255)};
    if (dynamic_cast<ui::ScrollView *>(widget))
        return {ccc3(255, 150, 100), ccc3(255, 255, 255), ccc3(255, 150, 100)};
    // Reached by a plain panel and by other widgets that match none of the casts above.
    return {ccc3(150, 200, 255), ccc3(255, 255, 255), ccc3(150, 200, 255)};
}

// Each component falls back separately. For a plain panel whose file gives only bgColorR as 10,
// the fill becomes (10, 200, 255), with green and blue taken from the defaults.
ccColor3B jsonColor(const rapidjson::Value &options, const char *r, const char *g, const char *b, ccColor3B fallback)
{
    DictionaryHelper *dic = DictionaryHelper::shareHelper();
    return ccc3(readerLowByte(dic->getIntValue_json(options, r, fallback.r)),
                readerLowByte(dic->getIntValue_json(options, g, fallback.g)),
                readerLowByte(dic->getIntValue_json(options, b, fallback.b)));
}

// A colour type outside the table shows no colour layer, as the panel does for one it does not know.
ui::LayoutBackGroundColorType toColorType(int value)
{
    // The test precedes the cast, so an unlisted number becomes LAYOUT_COLOR_NONE and not an
    // undefined enum value.
    return value >= ui::LAYOUT_COLOR_NONE && value <= ui::LAYOUT_COLOR_GRADIENT
               ? static_cast<ui::LayoutBackGroundColorType>(value)
               : ui::LAYOUT_COLOR_NONE;
}

// A layout type outside the table is not passed on: the panel keeps its own.
void applyLayoutType(ui::Layout *panel, int value)
{
    if (value >= ui::LAYOUT_ABSOLUTE && value <= ui::LAYOUT_RELATIVE)
        panel->setLayoutType(static_cast<ui::LayoutType>(value));
}

} // namespace

ObjectFactory::TInfo LayoutReader::Type("LayoutReader", &LayoutReader::createInstance);

CCObject *LayoutReader::createInstance()
{
    return getInstance();
}

LayoutReader *LayoutReader::getInstance()
{
    if (!s_instance)
        s_instance = new LayoutReader();
    return s_instance;
}

void LayoutReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    ui::Layout *panel = dynamic_cast<ui::Layout *>(widget);
    if (panel) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        // With adaptScreen set, the panel takes the window size and the file's width and height
        // are ignored. Either way this comes after the base reader, so the size set here is the
        // later one.
        if (dic->getBooleanValue_json(options, "adaptScreen"))
            panel->setSize(CCDirector::sharedDirector()->getWinSize());
        else
            panel->setSize(
                CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
        panel->setClippingEnabled(dic->getBooleanValue_json(options, "clipAble"));
        // Kept in a local because the same flag decides further down whether cap insets are read.
        const bool scale9 = dic->getBooleanValue_json(options, "backGroundScale9Enable");
        panel->setBackGroundImageScale9Enabled(scale9);
        // An absent vectorY gives -0.5, while the binary form starts from a zero vector.
        panel->setBackGroundColorVector(
            CCPoint(dic->getFloatValue_json(options, "vectorX"), dic->getFloatValue_json(options, "vectorY", -0.5f)));
        // An absent colorType means a solid fill here. The binary form starts from 0 instead, so
        // the two forms can differ for a file that omits the key.
        panel->setBackGroundColorType(toColorType(dic->getIntValue_json(options, "colorType", ui::LAYOUT_COLOR_SOLID)));
        const BackgroundDefaults defaults = defaultsFor(panel);
        // The two-argument overload sets the gradient ends and the one-argument overload below
        // sets the single fill. Both are set whatever the colour type is, so neither depends on
        // the type chosen above.
        panel->setBackGroundColor(jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start),
                                  jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end));
        panel->setBackGroundColor(jsonColor(options, "bgColorR", "bgColorG", "bgColorB", defaults.color));
        // This opacity belongs to the colour layer and defaults to 100; the image has its own
        // opacity below, from another key, defaulting to 255.
        panel->setBackGroundColorOpacity(readerLowByte(dic->getIntValue_json(options, "bgColorOpacity", 100)));
        const WidgetJsonProperties::Texture image = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "backGroundImageData"), basePath);
        // The load flag decides whether there is an image to set; when it is false the panel's
        // background image stays as it was.
        if (image.load)
            panel->setBackGroundImage(image.name, image.type);
        // The widget's colour keys tint the background image, each component on its own.
        panel->setBackGroundImageColor(jsonColor(options, "colorR", "colorG", "colorB", ccc3(255, 255, 255)));
        panel->setBackGroundImageOpacity(readerLowByte(dic->getIntValue_json(options, "opacity", 255)));
        // Insets are applied only to a nine-slice background, and after the image has been set.
        if (scale9)
            panel->setBackGroundImageCapInsets(WidgetJsonProperties::capInsets(options, 1));
        applyLayoutType(panel, dic->getIntValue_json(options, "layoutType"));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LayoutReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    // The base reader goes through the node first; the loop below then offers each child to
    // setBasicPropertyFromBinary again, within this method's own begin and end steps.
    WidgetReader::setPropsFromBinary(widget, loader, options);
    ui::Layout *panel = dynamic_cast<ui::Layout *>(widget);
    if (!panel || !loader || !options)
        return;
    beginSetBasicProperties(panel);
    // Components that the file omits stay 0, so a file without colour attributes gives black, not
    // the class colours of the JSON form.
    ccColor3B color = ccc3(0, 0, 0);
    ccColor3B start = ccc3(0, 0, 0);
    ccColor3B end = ccc3(0, 0, 0);
    CCPoint vector = CCPointZero;
    int colorOpacity = 0;
    int colorType = 0;
    int layoutType = 0;
    // Filled one side at a time in the loop and passed on only at the end, once the whole
    // rectangle is known.
    CCRect capInsets = CCRectZero;
    stExpStudioNode *children = options->GetChildArray(loader);
    // Without a child array the loop is skipped, but the steps after it still run and apply the
    // starting values.
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        if (setBasicPropertyFromBinary(panel, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "clipAble") == 0) {
            panel->setClippingEnabled(valueToBool(value));
        } else if (std::strcmp(key, "backGroundScale9Enable") == 0) {
            // Set on the panel at once and read back after the loop, so it does not matter whether
            // this attribute comes before or after the cap insets.
            panel->setBackGroundImageScale9Enabled(valueToBool(value));
        } else if (std::strcmp(key, "bgColorR") == 0) {
            // Each component is an attribute of its own, so the colour is complete only after the
            // loop.
            color.r = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgColorG") == 0) {
            color.g = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgColorB") == 0) {
            color.b = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgStartColorR") == 0) {
            start.r = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgStartColorG") == 0) {
            start.g = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgStartColorB") == 0) {
            start.b = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgEndColorR") == 0) {
            end.r = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgEndColorG") == 0) {
            end.g = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "bgEndColorB") == 0) {
            end.b = readerLowByte(valueToInt(value));
        } else if (std::strcmp(key, "vectorX") == 0) {
            vector.x = valueToFloat(value);
        } else if (std::strcmp(key, "vectorY") == 0) {
            vector.y = valueToFloat(value);
        } else if (std::strcmp(key, "bgColorOpacity") == 0) {
            colorOpacity = valueToInt(value);
        } else if (std::strcmp(key, "colorType") == 0) {
            colorType = valueToInt(value);
        } else if (std::strcmp(key, "backGroundImageData") == 0) {
            std::string name;
            ui::TextureResType type = ui::UI_TEX_TYPE_LOCAL;
            if (binaryTexture(loader, attribute, name, type))
                panel->setBackGroundImage(name.c_str(), type);
        } else if (std::strcmp(key, "capInsetsX") == 0) {
            capInsets.origin.x = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsY") == 0) {
            capInsets.origin.y = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsWidth") == 0) {
            capInsets.size.width = valueToFloat(value);
        } else if (std::strcmp(key, "capInsetsHeight") == 0) {
            capInsets.size.height = valueToFloat(value);
        } else if (std::strcmp(key, "layoutType") == 0) {
            layoutType = valueToInt(value);
        }
    }
    // From here on the gathered values are applied, in the same order as in the JSON path: vector,
    // type, gradient, fill, opacity.
    panel->setBackGroundColorVector(vector);
    panel->setBackGroundColorType(toColorType(colorType));
    panel->setBackGroundColor(start, end);
    panel->setBackGroundColor(color);
    panel->setBackGroundColorOpacity(readerLowByte(colorOpacity));
    // _color and _opacity are members inherited from the base reader, not values gathered by this
    // loop. As the reader is one shared object, they are state that outlives a single call.
    panel->setBackGroundImageColor(_color);
    panel->setBackGroundImageOpacity(readerLowByte(_opacity));
    if (panel->isBackGroundImageScale9Enabled())
        panel->setBackGroundImageCapInsets(capInsets);
    endSetBasicProperties(panel);
    // Applied after the end step. If the attribute is absent, the starting value 0 goes through
    // the same range test.
    applyLayoutType(panel, layoutType);
}

} // namespace extension
} // namespace tern2d
