/*
 * Applies a text field's properties from either file form. The JSON path runs the base pass, then
 * reads the field's keys, then runs the colour pass. The binary path opens the common block,
 * offers each child to setBasicPropertyFromBinary, handles the names left over and closes the
 * block, which writes size, colour, opacity, anchor and position to the field. The field's own
 * properties are set as soon as their child is met.
 */
#include "Studio/Reader/WidgetReader/TextFieldReader/TextFieldReader.h"

#include <cstring>
#include <string>

#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"

namespace tern2d {
namespace extension {

namespace {
TextFieldReader *s_instance = nullptr;
}

ObjectFactory::TInfo TextFieldReader::Type("TextFieldReader", &TextFieldReader::createInstance);

CCObject *TextFieldReader::createInstance()
{
    return getInstance();
}

TextFieldReader *TextFieldReader::getInstance()
{
    if (!s_instance)
        s_instance = new TextFieldReader();
    return s_instance;
}

void TextFieldReader::setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options)
{
    WidgetReader::setPropsFromJsonDictionary(widget, options);
    if (ui::TextField *field = dynamic_cast<ui::TextField *>(widget)) {
        DictionaryHelper *dic = DictionaryHelper::shareHelper();
        const char *placeHolder = dic->getStringValue_json(options, "placeHolder", "inputs words here");
        // The result is tested although a default was given, so that a null does not reach the
        // setter.
        field->setPlaceHolder(placeHolder ? placeHolder : "");
        const char *text = dic->getStringValue_json(options, "text", "Text Field");
        field->setText(text ? text : "");
        field->setFontSize(dic->getIntValue_json(options, "fontSize", 20));
        // The editor's default font; names are passed as written, never relative to the layout.
        const char *font = dic->getStringValue_json(options, "fontName", "微软雅黑");
        field->setFontName(font ? font : "");
        // Both keys are needed: with one alone the field keeps its touch size. The binary form
        // takes either by itself.
        if (dic->checkObjectExist_json(options, "touchSizeWidth") && dic->checkObjectExist_json(options, "touchSizeHeight"))
            field->setTouchSize(CCSize(dic->getFloatValue_json(options, "touchSizeWidth"),
                                       dic->getFloatValue_json(options, "touchSizeHeight")));
        const bool maxLengthEnabled = dic->getBooleanValue_json(options, "maxLengthEnable");
        field->setMaxLengthEnabled(maxLengthEnabled);
        // The limit is passed on only when the switch is on, and then defaults to 10; the switch
        // itself is written either way.
        if (maxLengthEnabled)
            field->setMaxLength(dic->getIntValue_json(options, "maxLength", 10));
        const bool password = dic->getBooleanValue_json(options, "passwordEnable");
        field->setPasswordEnabled(password);
        if (password)
            field->setPasswordStyleText(dic->getStringValue_json(options, "passwordStyleText", "*"));
        // As with the touch size, one key alone changes nothing.
        if (dic->checkObjectExist_json(options, "areaWidth") && dic->checkObjectExist_json(options, "areaHeight"))
            field->setTextAreaSize(CCSize(dic->getFloatValue_json(options, "areaWidth"),
                                          dic->getFloatValue_json(options, "areaHeight")));
        // Alignment values outside their tables are not passed on.
        if (dic->checkObjectExist_json(options, "hAlignment")) {
            // A missing key keeps the field's alignment, and so does a number outside the range.
            // The check counts on the constants running from left to right without gaps.
            const int value = dic->getIntValue_json(options, "hAlignment");
            if (value >= kCCTextAlignmentLeft && value <= kCCTextAlignmentRight)
                field->setTextHorizontalAlignment(static_cast<CCTextAlignment>(value));
        }
        if (dic->checkObjectExist_json(options, "vAlignment")) {
            const int value = dic->getIntValue_json(options, "vAlignment");
            if (value >= kCCVerticalTextAlignmentTop && value <= kCCVerticalTextAlignmentBottom)
                field->setTextVerticalAlignment(static_cast<CCVerticalTextAlignment>(value));
        }
    }
    // Stands outside the cast, so a widget that is no text field still gets its colour, opacity,
    // anchor and flips.
    setColorPropsFromJsonDictionary(widget, options);
}

void TextFieldReader::setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    ui::TextField *field = dynamic_cast<ui::TextField *>(widget);
    if (!field || !loader || !options)
        return;
    // The pending fields are shared by all calls on this reader, so begin and end must enclose the
    // loop of one widget.
    beginSetBasicProperties(field);
    stExpStudioNode *children = options->GetChildArray(loader);
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        // True means the common block has used the attribute; only other names go on to the
        // comparisons.
        if (setBasicPropertyFromBinary(field, loader, attribute))
            continue;
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        // The binary form has no text area and no alignments: those names are skipped with the others.
        if (std::strcmp(key, "placeHolder") == 0) {
            field->setPlaceHolder(value);
        } else if (std::strcmp(key, "text") == 0) {
            field->setText(value);
        } else if (std::strcmp(key, "fontSize") == 0) {
            field->setFontSize(valueToInt(value));
        } else if (std::strcmp(key, "fontName") == 0) {
            field->setFontName(value);
        } else if (std::strcmp(key, "touchSizeWidth") == 0) {
            // Width and height come as separate attributes, so each keeps the other's current
            // value: with 100 x 40, a width of "200" gives 200 x 40.
            field->setTouchSize(CCSize(valueToFloat(value), field->getTouchSize().height));
        } else if (std::strcmp(key, "touchSizeHeight") == 0) {
            field->setTouchSize(CCSize(field->getTouchSize().width, valueToFloat(value)));
        } else if (std::strcmp(key, "maxLengthEnable") == 0) {
            field->setMaxLengthEnabled(valueToBool(value));
        } else if (std::strcmp(key, "maxLength") == 0) {
            // Set whatever the switch says, since "maxLengthEnable" may come later in the file.
            field->setMaxLength(valueToInt(value));
        } else if (std::strcmp(key, "passwordEnable") == 0) {
            field->setPasswordEnabled(valueToBool(value));
        } else if (std::strcmp(key, "passwordStyleText") == 0) {
            field->setPasswordStyleText(value.c_str());
        }
    }
    // The collected size, percents, position, anchor, colour and opacity of the file reach the
    // field only here.
    endSetBasicProperties(field);
}

} // namespace extension
} // namespace tern2d
