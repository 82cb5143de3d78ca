// The current format's per-widget JSON operations. The tree builder reads options through the property
// readers instead; these stay for callers that apply one widget's options directly.
#include "Studio/Reader/WidgetPropertiesReader.h"

#include "CCDirector.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Reader/WidgetJsonProperties.h"
#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

using ui::Widget;
using Texture = WidgetJsonProperties::Texture;

namespace {

// Each method here reads through this one shared helper; none of them keeps a reader or parse
// state of its own between calls.
DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// Keeps the low eight bits instead of clamping. Going through unsigned makes a negative wrap in a
// defined way: 300 becomes 44 and -1 becomes 255.
GLubyte lowByte(int value)
{
    return static_cast<GLubyte>(static_cast<unsigned int>(value) & 0xff);
}

// Tells an absent key from one stored as zero or false. A setter guarded by it leaves the widget's
// present value alone when the key is missing, while an unguarded one writes whatever the helper
// returns for a missing key.
bool has(const rapidjson::Value &options, const char *key)
{
    return json()->checkObjectExist_json(options, key);
}

} // namespace

// The common block that every typed method below runs first, either directly or through the layout
// method. It must come before the typed part, because some of those go on to replace the size or
// add to the state set here.
void WidgetPropertiesReader0300::setPropsForWidgetFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    // The typed methods pass their widget down unchecked, so null has to stop here. Where they go
    // on to dynamic_cast it, null casts to null and the typed block is skipped as well.
    if (!widget)
        return;
    DictionaryHelper *dic = json();
    if (has(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(dic->getBooleanValue_json(options, "ignoreSize"));
    // Any number other than the percent one becomes absolute, so an unexpected integer in the file
    // never reaches the setter as an invalid enum value. The position type below follows the same
    // rule.
    widget->setSizeType(dic->getIntValue_json(options, "sizeType") == ui::SIZE_PERCENT ? ui::SIZE_PERCENT
                                                                                         : ui::SIZE_ABSOLUTE);
    widget->setPositionType(dic->getIntValue_json(options, "positionType") == ui::POSITION_PERCENT
                                ? ui::POSITION_PERCENT
                                : ui::POSITION_ABSOLUTE);
    // The percent pairs are written whichever type was chosen above, and so are the plain x and y
    // further down. The type flags decide nothing in this method about which values are read.
    widget->setSizePercent(
        CCPoint(dic->getFloatValue_json(options, "sizePercentX"), dic->getFloatValue_json(options, "sizePercentY")));
    widget->setPositionPercent(CCPoint(dic->getFloatValue_json(options, "positionPercentX"),
                                       dic->getFloatValue_json(options, "positionPercentY")));
    widget->setTag(dic->getIntValue_json(options, "tag"));
    widget->setActionTag(dic->getIntValue_json(options, "actiontag"));
    widget->setTouchEnabled(dic->getBooleanValue_json(options, "touchAble"));
    const char *name = dic->getStringValue_json(options, "name");
    // Only a null name is replaced by "default". An empty string is a valid pointer and is kept as
    // the name.
    widget->setName(name ? name : "default");
    widget->setPosition(CCPoint(dic->getFloatValue_json(options, "x"), dic->getFloatValue_json(options, "y")));
    // Scale is guarded by the key check because an unguarded read would write the helper's
    // fallback over the widget's own scale, and a fallback of zero would collapse the widget. The
    // two axes are checked apart, so either may be stored alone.
    if (has(options, "scaleX"))
        widget->setScaleX(dic->getFloatValue_json(options, "scaleX"));
    if (has(options, "scaleY"))
        widget->setScaleY(dic->getFloatValue_json(options, "scaleY"));
    if (has(options, "rotation"))
        widget->setRotation(dic->getFloatValue_json(options, "rotation"));
    // Guarded for the same reason: options without this key must not change whether the widget
    // shows.
    if (has(options, "visible"))
        widget->setVisible(dic->getBooleanValue_json(options, "visible"));
    widget->setZOrder(dic->getIntValue_json(options, "ZOrder"));
    // The nested dictionary is fetched only once its key is known to exist. Without it the widget
    // keeps the layout parameter it already has.
    if (has(options, "layoutParameter"))
        WidgetReader::setLayoutParameterFromJsonDictionary(widget,
                                                           dic->getSubDictionary_json(options, "layoutParameter"));
}

// The colour pass, which the typed methods run after their own properties. It has its own null
// check because it is also called directly with a widget that nothing has tested.
void WidgetPropertiesReader0300::setColorPropsForWidgetFromJsonDictionary(Widget *widget,
                                                                          const rapidjson::Value &options)
{
    if (widget)
        WidgetJsonProperties::colorProps(widget, options);
}

// Runs the common block, then the button's own properties, then the colour pass. The first and
// last sit outside the cast, so a widget that is not a button still gets both and only the middle
// part is skipped.
void WidgetPropertiesReader0300::setPropsForButtonFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::Button *button = dynamic_cast<ui::Button *>(widget)) {
        DictionaryHelper *dic = json();
        // Read once and used twice: for the switch itself here, and below to decide whether cap
        // insets and size apply.
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        // resourceRecord turns the sub-dictionary and the base path into a name, a texture type
        // and a load flag. When the flag is false the button keeps the texture it has for that
        // state, so the three states can be given independently.
        const Texture normal = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "normalData"), m_strFilePath);
        if (normal.load)
            button->loadTextureNormal(normal.name, normal.type);
        const Texture pressed = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "pressedData"), m_strFilePath);
        if (pressed.load)
            button->loadTexturePressed(pressed.name, pressed.type);
        const Texture disabled = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "disabledData"), m_strFilePath);
        if (disabled.load)
            button->loadTextureDisabled(disabled.name, disabled.type);
        if (scale9) {
            button->setCapInsets(WidgetJsonProperties::capInsets(options));
            // The size is written as a whole, so both keys are needed. With only a width of 120
            // stored, going ahead would also write the helper's fallback as the height.
            if (has(options, "scale9Width") && has(options, "scale9Height"))
                button->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width"),
                                       dic->getFloatValue_json(options, "scale9Height")));
        }
        // A null result leaves the present title alone, whereas an empty string is passed on and
        // clears it.
        if (const char *text = dic->getStringValue_json(options, "text"))
            button->setTitleText(text);
        // Each missing channel counts as 255, so options with no colour keys give a white title,
        // and a lone textColorG of 128 gives 255, 128, 255. Out-of-range numbers wrap through
        // lowByte.
        button->setTitleColor(ccc3(lowByte(dic->getIntValue_json(options, "textColorR", 255)),
                                   lowByte(dic->getIntValue_json(options, "textColorG", 255)),
                                   lowByte(dic->getIntValue_json(options, "textColorB", 255))));
        // The size is read as an integer and then widened to float. A missing key keeps the
        // button's own font size.
        if (has(options, "fontSize"))
            button->setTitleFontSize(static_cast<float>(dic->getIntValue_json(options, "fontSize")));
        if (const char *font = dic->getStringValue_json(options, "fontName"))
            button->setTitleFontName(font);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// The same three stages as for the button, with the five state textures driven by a table instead
// of written out one by one.
void WidgetPropertiesReader0300::setPropsForCheckBoxFromJsonDictionary(Widget *widget,
                                                                       const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::CheckBox *box = dynamic_cast<ui::CheckBox *>(widget)) {
        // The five loaders share one signature, which is what lets a single pointer-to-member type
        // hold them all. A loader with other parameters would not fit in this table.
        typedef void (ui::CheckBox::*Loader)(const char *, ui::TextureResType);
        // The table is static and const, so it is set up once and shared by all calls. To support
        // another state texture, add a row with its key and loader; the loop needs no change.
        static const struct {
            const char *key;
            Loader load;
        } kRecords[] = {
            {"backGroundBoxData", &ui::CheckBox::loadTextureBackGround},
            {"backGroundBoxSelectedData", &ui::CheckBox::loadTextureBackGroundSelected},
            {"frontCrossData", &ui::CheckBox::loadTextureFrontCross},
            {"backGroundBoxDisabledData", &ui::CheckBox::loadTextureBackGroundDisabled},
            {"frontCrossDisabledData", &ui::CheckBox::loadTextureFrontCrossDisabled},
        };
        for (const auto &record : kRecords) {
            const Texture texture = WidgetJsonProperties::resourceRecord(
                json()->getSubDictionary_json(options, record.key), m_strFilePath);
            // The two members called load differ: texture.load is the flag saying there is
            // something to load, and record.load is the member function to run on this box.
            if (texture.load)
                (box->*record.load)(texture.name, texture.type);
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Loads the picture first and then settles nine-slice mode, size and cap insets. Here the size is
// set before the insets, the reverse of the button's order.
void WidgetPropertiesReader0300::setPropsForImageViewFromJsonDictionary(Widget *widget,
                                                                        const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::ImageView *image = dynamic_cast<ui::ImageView *>(widget)) {
        DictionaryHelper *dic = json();
        const Texture texture = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "fileNameData"), m_strFilePath);
        if (texture.load)
            image->loadTexture(texture.name, texture.type);
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        // Outside nine-slice mode neither size nor insets are touched. Inside it the insets are
        // always written, but the size only when both of its keys exist.
        if (scale9) {
            if (has(options, "scale9Width") && has(options, "scale9Height"))
                image->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width"),
                                      dic->getFloatValue_json(options, "scale9Height")));
            image->setCapInsets(WidgetJsonProperties::capInsets(options));
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// The label's own properties come from the shared helper, placed between the common block and the
// colour pass. The helper receives the plain widget, with no cast made here.
void WidgetPropertiesReader0300::setPropsForLabelFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    WidgetJsonProperties::labelProps(widget, options);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// The atlas takes its text, picture, cell size and first character in a single call, so nothing is
// set unless every one of the needed keys is there. A partial set leaves the atlas as it was,
// apart from the common and colour properties.
void WidgetPropertiesReader0300::setPropsForLabelAtlasFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    ui::LabelAtlas *atlas = dynamic_cast<ui::LabelAtlas *>(widget);
    DictionaryHelper *dic = json();
    const char *charMap = dic->getStringValue_json(options, "charMapFile");
    // charMapFile serves only as a condition: it must be present and not empty. The picture that
    // is actually used comes from the charMapFileData record read below, so both keys have to be
    // stored.
    if (atlas && has(options, "stringValue") && charMap && *charMap && has(options, "itemWidth") &&
        has(options, "itemHeight") && has(options, "startCharMap")) {
        const rapidjson::Value &record = dic->getSubDictionary_json(options, "charMapFileData");
        const Texture texture = WidgetJsonProperties::resourceRecord(record, m_strFilePath);
        // setProperty is given a name but no texture type, so only a record of the local type is
        // accepted. Any other type leaves the atlas unchanged.
        if (texture.load && texture.type == ui::UI_TEX_TYPE_LOCAL) {
            const char *value = dic->getStringValue_json(options, "stringValue", "");
            const char *start = dic->getStringValue_json(options, "startCharMap", "");
            // Each string is checked once more, so that a null pointer turns into an empty string
            // before the call.
            atlas->setProperty(value ? value : "", texture.name ? texture.name : "",
                               dic->getIntValue_json(options, "itemWidth"),
                               dic->getIntValue_json(options, "itemHeight"), start ? start : "");
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Sets the font file and then the text, so the text is set on a label that already has its font.
void WidgetPropertiesReader0300::setPropsForLabelBMFontFromJsonDictionary(Widget *widget,
                                                                          const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::LabelBMFont *label = dynamic_cast<ui::LabelBMFont *>(widget)) {
        DictionaryHelper *dic = json();
        const Texture texture = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "fileNameData"), m_strFilePath);
        // Needs a name as well as the load flag, since the name is all that setFntFile receives.
        // When either is missing the label keeps its present font.
        if (texture.load && texture.name)
            label->setFntFile(texture.name);
        label->setText(dic->getStringValue_json(options, "text"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Sets the texture, then nine-slice mode and size, then direction and percent, between the common
// block and the colour pass.
void WidgetPropertiesReader0300::setPropsForLoadingBarFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::LoadingBar *bar = dynamic_cast<ui::LoadingBar *>(widget)) {
        DictionaryHelper *dic = json();
        const Texture texture = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "textureData"), m_strFilePath);
        if (texture.load)
            bar->loadTexture(texture.name, texture.type);
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        // In nine-slice mode the bar takes its size from width and height, not from the
        // scale9Width and scale9Height keys that buttons and images use. Both values are written
        // without a presence check.
        if (scale9) {
            bar->setCapInsets(WidgetJsonProperties::capInsets(options));
            bar->setSize(CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
        }
        // A direction outside the table is not passed on.
        const int direction = dic->getIntValue_json(options, "direction");
        if (direction == ui::LoadingBarTypeLeft || direction == ui::LoadingBarTypeRight)
            bar->setDirection(static_cast<ui::LoadingBarType>(direction));
        // Written on every call, so options without a percent replace the bar's present value with
        // the helper's fallback.
        bar->setPercent(dic->getIntValue_json(options, "percent"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Covers the bar, the three ball states, the percent and the progress texture. Each texture is
// skipped separately when its record has nothing to load.
void WidgetPropertiesReader0300::setPropsForSliderFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::Slider *slider = dynamic_cast<ui::Slider *>(widget)) {
        DictionaryHelper *dic = json();
        // The slider has its own key for nine-slice mode. The plain scale9Enable key is not read
        // here.
        const bool scale9 = dic->getBooleanValue_json(options, "barTextureScale9Enable");
        slider->setScale9Enabled(scale9);
        const float length = dic->getFloatValue_json(options, "length");
        // barFileName is only tested for presence; the texture comes from barFileNameData. The
        // length is applied inside this branch too, so without barFileName it has no effect even
        // in nine-slice mode.
        if (has(options, "barFileName")) {
            const Texture bar = WidgetJsonProperties::resourceRecord(
                dic->getSubDictionary_json(options, "barFileNameData"), m_strFilePath);
            if (bar.load)
                slider->loadBarTexture(bar.name, bar.type);
            // The length replaces the width alone. The height is read back from the slider, and
            // only after the bar texture was loaded, so keep that order: a length of 200 with a
            // content height of 14 gives 200 by 14.
            if (scale9)
                slider->setSize(CCSize(length, slider->getContentSize().height));
        }
        const Texture normal = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "ballNormalData"), m_strFilePath);
        if (normal.load)
            slider->loadSlidBallTextureNormal(normal.name, normal.type);
        const Texture pressed = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "ballPressedData"), m_strFilePath);
        if (pressed.load)
            slider->loadSlidBallTexturePressed(pressed.name, pressed.type);
        const Texture disabled = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "ballDisabledData"), m_strFilePath);
        if (disabled.load)
            slider->loadSlidBallTextureDisabled(disabled.name, disabled.type);
        slider->setPercent(dic->getIntValue_json(options, "percent"));
        const Texture progress = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "progressBarData"), m_strFilePath);
        if (progress.load)
            slider->loadProgressBarTexture(progress.name, progress.type);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Like the label, this leaves the typed part to a shared helper and adds the common block before
// it and the colour pass after it.
void WidgetPropertiesReader0300::setPropsForTextFieldFromJsonDictionary(Widget *widget,
                                                                        const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    WidgetJsonProperties::textFieldProps(widget, options);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Sets panel size, background colours, background image and layout type. The page view, scroll
// view and list view methods build on this one, so a change here reaches all of them.
void WidgetPropertiesReader0300::setPropsForLayoutFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::Layout *panel = dynamic_cast<ui::Layout *>(widget)) {
        DictionaryHelper *dic = json();
        // With adaptScreen set, the panel takes the director's window size and the stored width
        // and height are ignored.
        if (dic->getBooleanValue_json(options, "adaptScreen"))
            panel->setSize(CCDirector::sharedDirector()->getWinSize());
        else
            panel->setSize(
                CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
        WidgetJsonProperties::layoutColors(panel, options);
        const Texture image = WidgetJsonProperties::resourceRecord(
            dic->getSubDictionary_json(options, "backGroundImageData"), m_strFilePath);
        if (image.load)
            panel->setBackGroundImage(image.name, image.type);
        // The insets are written after the image and only when the nine-slice flag is stored as
        // true; otherwise the panel keeps those it has.
        if (dic->getBooleanValue_json(options, "backGroundScale9Enable"))
            panel->setBackGroundImageCapInsets(WidgetJsonProperties::capInsets(options));
        // A layout type outside the table keeps the panel's own.
        const int layoutType = dic->getIntValue_json(options, "layoutType");
        // The number is checked against the first and last enumerators before the cast. This
        // relies on the enum's values running without gaps between the two, so a new layout type
        // placed outside them would be dropped here.
        if (layoutType >= ui::LAYOUT_ABSOLUTE && layoutType <= ui::LAYOUT_RELATIVE)
            panel->setLayoutType(static_cast<ui::LayoutType>(layoutType));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// A page view has no options of its own in this reader, so the layout method does all the work,
// colour pass included.
void WidgetPropertiesReader0300::setPropsForPageViewFromJsonDictionary(Widget *widget,
                                                                       const rapidjson::Value &options)
{
    setPropsForLayoutFromJsonDictionary(widget, options);
}

// The colour pass runs twice here: once at the end of the layout method and again after the scroll
// properties. The true passed to scrollProps is the one argument that differs from the list view's
// call.
void WidgetPropertiesReader0300::setPropsForScrollViewFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForLayoutFromJsonDictionary(widget, options);
    WidgetJsonProperties::scrollProps(widget, options, true);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

// Builds on the layout method, then adds scroll properties, gravity and item spacing. The layout
// method has already run the colour pass, and it is not repeated here.
void WidgetPropertiesReader0300::setPropsForListViewFromJsonDictionary(Widget *widget,
                                                                       const rapidjson::Value &options)
{
    setPropsForLayoutFromJsonDictionary(widget, options);
    WidgetJsonProperties::scrollProps(widget, options, false);
    if (ui::ListView *list = dynamic_cast<ui::ListView *>(widget)) {
        DictionaryHelper *dic = json();
        // A gravity outside the table is not passed on.
        const int gravity = dic->getIntValue_json(options, "gravity");
        // As with the layout type, the range check counts on the gravity values being contiguous
        // from left to vertical centre. A rejected number leaves the list's present gravity.
        if (gravity >= ui::LISTVIEW_GRAVITY_LEFT && gravity <= ui::LISTVIEW_GRAVITY_CENTER_VERTICAL)
            list->setGravity(static_cast<ui::ListViewGravity>(gravity));
        // Written whether or not the key exists, unlike the gravity above.
        list->setItemsMargin(dic->getFloatValue_json(options, "itemMargin"));
    }
}

} // namespace extension
} // namespace tern2d
