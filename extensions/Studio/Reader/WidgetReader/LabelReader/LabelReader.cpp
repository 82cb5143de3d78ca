/*
 * Applies saved layout attributes to a Label widget: text, font, text area, alignment and touch
 * scaling, from JSON or from a binary node tree. The alignment helpers are shared by both paths
 * and filter out values that their enums do not cover. The paths differ in how they build the font
 * name: JSON adds the layout's folder only for names that isTrueTypeFile accepts, while the binary
 * form adds it every time. Setters are called as the values are read, and the colour keys or the
 * end step come last.
 */
#include "Studio/Reader/WidgetReader/LabelReader/LabelReader.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"

namespace tern2d {
namespace extension {

namespace {

LabelReader *s_instance = nullptr;

// The editor's default font for text widgets.
const char *const kDefaultFontName = "微软雅黑";

// Only a name ending in ".TTF" (any case) after its last "." is a font file beside the layout.
bool isTrueTypeFile(const std::string &fontName)
{
    // "fonts/Title.v2.ttf" gives ".ttf", which is raised to ".TTF" and accepted. "Arial" has no
    // dot and is refused, as is "Title.ttf.bak", whose last part is ".bak".
    const size_t dot = fontName.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = fontName.substr(dot);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of a UTF-8 name can have where char is signed.
    for (char &c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == ".TTF";
}

// Alignment values outside their tables are not passed on.
void applyHorizontal(ui::Label *label, int value)
{
    // The range is tested before the cast, so a bad number from a file never reaches the label as
    // an enum value.
    if (value >= kCCTextAlignmentLeft && value <= kCCTextAlignmentRight)
        label->setTextHorizontalAlignment(static_cast<CCTextAlignment>(value));
}

void applyVertical(ui::Label *label, int value)
{
    if (value >= kCCVerticalTextAlignmentTop && value <= kCCVerticalTextAlignmentBottom)
        label->setTextVerticalAlignment(static_cast<CCVerticalTextAlignment>(value));
}

} // namespace

ObjectFactory::TInfo LabelReader::Type("LabelReader", &LabelReader::createInstance);

CCObject *LabelReader::createInstance()
{
    return getInstance();
}

LabelReader *LabelReader::getInstance()
{
    if (!s_instance)
        s_instance = new LabelReader();
    return s_instance;
}

void LabelReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::Label *label = dynamic_cast<ui::Label *>(widget)) {
        const std::string basePath = GUIReader::shareReader()->getFilePath();
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        label->setTouchScaleChangeEnabled(dic->getBooleanValue_json(options, "touchScaleEnable"));
        const char *text = dic->getStringValue_json(options, "text", "Text Label");
        label->setText(text ? text : "");
        label->setFontSize(dic->getIntValue_json(options, "fontSize", 20));
        // The default name has no dot, so it goes to the label without the folder in front.
        const char *font = dic->getStringValue_json(options, "fontName", kDefaultFontName);
        const std::string fontName = font ? font : "";
        // With a base path of "ui/", "hei.ttf" becomes "ui/hei.ttf", while "Arial" is passed on
        // unchanged as a font name.
        label->setFontName(isTrueTypeFile(fontName) ? basePath + fontName : fontName);
        // Both keys must be present; one alone leaves the text area as it was. The binary form
        // accepts either on its own.
        if (dic->checkObjectExist_json(options, "areaWidth") && dic->checkObjectExist_json(options, "areaHeight"))
            label->setTextAreaSize(CCSize(dic->getFloatValue_json(options, "areaWidth"),
                                          dic->getFloatValue_json(options, "areaHeight")));
        // Checked first so that an absent alignment keeps the label's own instead of applying a
        // fallback number.
        if (dic->checkObjectExist_json(options, "hAlignment"))
            applyHorizontal(label, dic->getIntValue_json(options, "hAlignment"));
        if (dic->checkObjectExist_json(options, "vAlignment"))
            applyVertical(label, dic->getIntValue_json(options, "vAlignment"));
    }
    setColorPropsFromJsonDictionary(widget, options);
}

void LabelReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ui::Label *label = dynamic_cast<ui::Label *>(widget);
    if (!label || !loader || !options)
        return;
    beginSetBasicProperties(label);
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // True means the base reader took the attribute as a common one, so the key tests below
        // are skipped.
        if (setBasicPropertyFromBinary(label, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "touchScaleEnable") == 0) {
            label->setTouchScaleChangeEnabled(valueToBool(value));
        } else if (std::strcmp(key, "text") == 0) {
            label->setText(value);
        } else if (std::strcmp(key, "fontSize") == 0) {
            label->setFontSize(valueToInt(value));
        } else if (std::strcmp(key, "fontName") == 0) {
            // Binary layouts name every font relative to the layout, whatever its extension.
            label->setFontName(GUIReader::shareReader()->getFilePath() + value);
        } else if (std::strcmp(key, "areaWidth") == 0) {
            // Width and height arrive as separate attributes in either order, so each step reads
            // the other half back from the label. With 200 for the width and then 50 for the
            // height, the area becomes (200, old height) and then (200, 50).
            label->setTextAreaSize(CCSize(valueToFloat(value), label->getTextAreaSize().height));
        } else if (std::strcmp(key, "areaHeight") == 0) {
            label->setTextAreaSize(CCSize(label->getTextAreaSize().width, valueToFloat(value)));
        } else if (std::strcmp(key, "hAlignment") == 0) {
            applyHorizontal(label, valueToInt(value));
        } else if (std::strcmp(key, "vAlignment") == 0) {
            applyVertical(label, valueToInt(value));
        }
    }
    endSetBasicProperties(label);
}

} // namespace extension
} // namespace tern2d
