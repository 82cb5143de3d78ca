/*
 * Copies widget settings out of rapidjson values into the setters of labels, text fields, panels
 * and scroll views. The methods keep no state between calls and read through the shared
 * DictionaryHelper. Those meant for one widget class cast the pointer first and return without
 * touching anything when the cast fails, so a caller need not test the class beforehand. Textures
 * and cap insets are handed back as values instead, because the load or inset call belongs to the
 * caller. Some keys are tested for presence before their setter runs, which leaves the widget's
 * own value in place when the key is absent.
 */
#include "Studio/Reader/WidgetJsonProperties.h"

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

namespace {

// Fetched again in each method rather than stored: SceneReader::purge ends the JSON helper, so a
// pointer kept across calls could go stale.
DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// Wraps instead of clamping: 300 gives 44, 256 gives 0 and -1 gives 255. The cast to unsigned
// comes first so that the mask works on a well-defined bit pattern for negative numbers too.
GLubyte lowByte(int value)
{
    return static_cast<GLubyte>(static_cast<unsigned int>(value) & 0xff);
}

} // namespace

WidgetJsonProperties::Texture WidgetJsonProperties::resourceRecord(const rapidjson::Value &record,
                                                                   const std::string &basePath)
{
    Texture texture;
    const int type = json()->getIntValue_json(record, "resourceType");
    const char *path = json()->getStringValue_json(record, "path");
    // The path is appended to the base path with no separator in between, so "ui/" and "a.png"
    // give "ui/a.png", while "ui" would give "uia.png". An empty path leaves the name null,
    // because the base path alone would name a directory.
    if (type == ui::UI_TEX_TYPE_LOCAL) {
        texture.type = ui::UI_TEX_TYPE_LOCAL;
        if (path && *path) {
            // The name points into storage, so the Texture has to stay alive and its storage
            // unchanged for as long as the name is in use.
            texture.storage = basePath + path;
            texture.name = texture.storage.c_str();
        }
    } else if (type == ui::UI_TEX_TYPE_PLIST) {
        texture.type = ui::UI_TEX_TYPE_PLIST;
        // A sprite frame is looked up by name, not by file, so the base path is left off. Here
        // storage stays empty and the name is the helper's own pointer, which may be null.
        texture.name = path;
    } else {
        texture.load = false;
    }
    return texture;
}

WidgetJsonProperties::Texture WidgetJsonProperties::plainName(const rapidjson::Value &options, const char *key,
                                                              bool merged, const std::string &basePath)
{
    Texture texture;
    const char *name = json()->getStringValue_json(options, key);
    // The caller's merged flag picks the kind of texture, as there is no type field in this
    // format. With base path "ui/" and the name "a.png", merged gives the frame "a.png" and
    // unmerged gives the file "ui/a.png". Unlike resourceRecord, this leaves load at true in both
    // cases.
    if (merged) {
        texture.type = ui::UI_TEX_TYPE_PLIST;
        texture.name = name;
    } else if (name && *name) {
        texture.storage = basePath + name;
        texture.name = texture.storage.c_str();
    }
    return texture;
}

void WidgetJsonProperties::colorProps(ui::Widget *widget, const rapidjson::Value &options)
{
    DictionaryHelper *dic = json();
    // Tested for presence so that a record without the key keeps the opacity the widget already
    // has.
    if (dic->checkObjectExist_json(options, "opacity"))
        widget->setOpacity(lowByte(dic->getIntValue_json(options, "opacity")));
    // Missing components count as 255, so a record without colours resets the widget to white, and
    // one with only "colorR" set to 0 gives (0, 255, 255).
    widget->setColor(ccc3(lowByte(dic->getIntValue_json(options, "colorR", 255)),
                          lowByte(dic->getIntValue_json(options, "colorG", 255)),
                          lowByte(dic->getIntValue_json(options, "colorB", 255))));
    // The default depends on the widget type and is applied to each axis on its own: a plain
    // widget with only "anchorPointX" set to 0 gets (0, 0.5).
    const float anchor = widget->getWidgetType() == ui::WidgetTypeWidget ? 0.5f : 0.0f;
    widget->setAnchorPoint(CCPoint(dic->getFloatValue_json(options, "anchorPointX", anchor),
                                   dic->getFloatValue_json(options, "anchorPointY", anchor)));
    widget->setFlipX(dic->getBooleanValue_json(options, "flipX"));
    widget->setFlipY(dic->getBooleanValue_json(options, "flipY"));
}

void WidgetJsonProperties::labelProps(ui::Widget *widget, const rapidjson::Value &options)
{
    ui::Label *label = dynamic_cast<ui::Label *>(widget);
    if (!label)
        return;
    DictionaryHelper *dic = json();
    label->setTouchScaleChangeEnabled(dic->getBooleanValue_json(options, "touchScaleEnable"));
    const char *text = dic->getStringValue_json(options, "text", "");
    // The text is set even when the key is absent, which clears what the label held before. The
    // null test keeps a null pointer from reaching the setter.
    label->setText(text ? text : "");
    if (dic->checkObjectExist_json(options, "fontSize"))
        label->setFontSize(dic->getIntValue_json(options, "fontSize"));
    // A null name skips the call, so the label keeps its current font.
    if (const char *font = dic->getStringValue_json(options, "fontName"))
        label->setFontName(font);
    // Both sides have to be present. A width without a height changes nothing, so the label never
    // gets an area with one side made up.
    if (dic->checkObjectExist_json(options, "areaWidth") && dic->checkObjectExist_json(options, "areaHeight"))
        label->setTextAreaSize(
            CCSize(dic->getFloatValue_json(options, "areaWidth"), dic->getFloatValue_json(options, "areaHeight")));
    if (dic->checkObjectExist_json(options, "hAlignment"))
        label->setTextHorizontalAlignment(static_cast<CCTextAlignment>(dic->getIntValue_json(options, "hAlignment")));
    if (dic->checkObjectExist_json(options, "vAlignment"))
        label->setTextVerticalAlignment(
            static_cast<CCVerticalTextAlignment>(dic->getIntValue_json(options, "vAlignment")));
}

void WidgetJsonProperties::textFieldProps(ui::Widget *widget, const rapidjson::Value &options)
{
    ui::TextField *field = dynamic_cast<ui::TextField *>(widget);
    if (!field)
        return;
    DictionaryHelper *dic = json();
    // The placeholder is left alone when absent, whereas the text below is overwritten with an
    // empty string.
    if (const char *placeHolder = dic->getStringValue_json(options, "placeHolder"))
        field->setPlaceHolder(placeHolder);
    const char *text = dic->getStringValue_json(options, "text", "");
    field->setText(text ? text : "");
    if (dic->checkObjectExist_json(options, "fontSize"))
        field->setFontSize(dic->getIntValue_json(options, "fontSize"));
    if (const char *font = dic->getStringValue_json(options, "fontName"))
        field->setFontName(font);
    // Applied only as a pair, like the text area of a label.
    if (dic->checkObjectExist_json(options, "touchSizeWidth") && dic->checkObjectExist_json(options, "touchSizeHeight"))
        field->setTouchSize(CCSize(dic->getFloatValue_json(options, "touchSizeWidth"),
                                   dic->getFloatValue_json(options, "touchSizeHeight")));
    const bool maxLengthEnabled = dic->getBooleanValue_json(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    // The length is read only when the limit is switched on; a "maxLength" next to a disabled
    // switch has no effect.
    if (maxLengthEnabled)
        field->setMaxLength(dic->getIntValue_json(options, "maxLength"));
    const bool password = dic->getBooleanValue_json(options, "passwordEnable");
    field->setPasswordEnabled(password);
    // The masking text matters only in password mode, so it is skipped otherwise, even when the
    // file has it.
    if (password && dic->checkObjectExist_json(options, "passwordStyleText"))
        field->setPasswordStyleText(dic->getStringValue_json(options, "passwordStyleText"));
}

void WidgetJsonProperties::layoutColors(ui::Widget *widget, const rapidjson::Value &options)
{
    ui::Layout *panel = dynamic_cast<ui::Layout *>(widget);
    if (!panel)
        return;
    DictionaryHelper *dic = json();
    // Scroll views are panels too and pass the cast above, so they have to be singled out here;
    // their clipping is not to be driven by the file.
    if (!dynamic_cast<ui::ScrollView *>(panel))
        panel->setClippingEnabled(dic->getBooleanValue_json(options, "clipAble"));
    panel->setBackGroundImageScale9Enabled(dic->getBooleanValue_json(options, "backGroundScale9Enable"));
    panel->setBackGroundColorVector(
        CCPoint(dic->getFloatValue_json(options, "vectorX"), dic->getFloatValue_json(options, "vectorY")));
    // A colour type outside the table keeps the panel's own.
    const int colorType = dic->getIntValue_json(options, "colorType");
    // The range test comes before the cast, so that a number from the file never becomes an enum
    // value the panel does not know.
    if (colorType >= ui::LAYOUT_COLOR_NONE && colorType <= ui::LAYOUT_COLOR_GRADIENT)
        panel->setBackGroundColorType(static_cast<ui::LayoutBackGroundColorType>(colorType));
    // Two overloads of the same setter: this one takes the start and end colours of the gradient,
    // the next one the single solid colour. Both are filled whatever the colour type is, so the
    // panel holds values for either.
    panel->setBackGroundColor(ccc3(lowByte(dic->getIntValue_json(options, "bgStartColorR")),
                                   lowByte(dic->getIntValue_json(options, "bgStartColorG")),
                                   lowByte(dic->getIntValue_json(options, "bgStartColorB"))),
                              ccc3(lowByte(dic->getIntValue_json(options, "bgEndColorR")),
                                   lowByte(dic->getIntValue_json(options, "bgEndColorG")),
                                   lowByte(dic->getIntValue_json(options, "bgEndColorB"))));
    panel->setBackGroundColor(ccc3(lowByte(dic->getIntValue_json(options, "bgColorR")),
                                   lowByte(dic->getIntValue_json(options, "bgColorG")),
                                   lowByte(dic->getIntValue_json(options, "bgColorB"))));
    panel->setBackGroundColorOpacity(lowByte(dic->getIntValue_json(options, "bgColorOpacity")));
}

CCRect WidgetJsonProperties::capInsets(const rapidjson::Value &options, float sizeDefault)
{
    DictionaryHelper *dic = json();
    // The default stands in for each missing side separately: with sizeDefault 1 and only
    // "capInsetsWidth" given as 20, the result is (0, 0, 20, 1).
    return CCRect(dic->getFloatValue_json(options, "capInsetsX"), dic->getFloatValue_json(options, "capInsetsY"),
                  dic->getFloatValue_json(options, "capInsetsWidth", sizeDefault),
                  dic->getFloatValue_json(options, "capInsetsHeight", sizeDefault));
}

void WidgetJsonProperties::scrollProps(ui::Widget *widget, const rapidjson::Value &options, bool bounce)
{
    // A list view also passes this cast, as it derives from the scroll view.
    ui::ScrollView *scroll = dynamic_cast<ui::ScrollView *>(widget);
    if (!scroll)
        return;
    DictionaryHelper *dic = json();
    scroll->setInnerContainerSize(
        CCSize(dic->getFloatValue_json(options, "innerWidth"), dic->getFloatValue_json(options, "innerHeight")));
    // A direction outside the table is not passed on.
    const int direction = readerFloatToInt(dic->getFloatValue_json(options, "direction"));
    // Tested after the conversion to int, so the whole part decides: 1.7 is judged as 1.
    if (direction >= ui::SCROLLVIEW_DIR_NONE && direction <= ui::SCROLLVIEW_DIR_BOTH)
        scroll->setDirection(static_cast<ui::SCROLLVIEW_DIR>(direction));
    // When bounce is false the key is not even read and the view keeps its own switch.
    if (bounce)
        scroll->setBounceEnabled(dic->getBooleanValue_json(options, "bounceEnable"));
}

} // namespace extension
} // namespace tern2d
