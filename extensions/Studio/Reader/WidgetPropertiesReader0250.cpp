/*
 * Builds the widget tree of an old-format JSON layout. Control enters at createWidget, passes
 * through the base class's top-level code and comes back into widgetFromJsonDictionary, which
 * looks the record's class name up in kOldClasses, creates the widget, runs the matching operation
 * on its options and then recurses into the children. The operations are framed by the same
 * common-key and colour-key steps, and they take file paths relative to m_strFilePath, so the base
 * path must be set before the tree is built. The binary and reader-based entry points inherited
 * from the base do nothing here.
 */
#include "Studio/Reader/WidgetPropertiesReader0250.h"

#include <cstring>

#include "CCDirector.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Reader/WidgetJsonProperties.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

using ui::Widget;
using Texture = WidgetJsonProperties::Texture;

namespace {

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// The getters hand back some value even for a missing key, so this test is what lets an absent key
// leave the widget's own setting alone.
bool has(const rapidjson::Value &options, const char *key)
{
    return json()->checkObjectExist_json(options, key);
}

// One flag covers every texture of a record. Operations with several textures therefore read it
// once and use the same answer for the names and for the texture type.
bool merged(const rapidjson::Value &options)
{
    return json()->getBooleanValue_json(options, "useMergedTexture");
}

typedef Widget *(*Create)();
// A pointer to a virtual member still dispatches virtually, so a subclass that overrides an
// operation has its version called through the table.
typedef void (WidgetPropertiesReader0250::*Apply)(Widget *, const rapidjson::Value &);

// Each class's create returns its own pointer type, and function pointers with different return
// types do not convert to one another. This wrapper gives them all the one signature the table can
// hold.
template <class T> Widget *make()
{
    return T::create();
}

// The old class names, the widget each makes and the operation that reads its options.
const struct OldClass
{
    // Matched whole and case-sensitively: "Panel" finds its row, "panel" finds none.
    const char *name;
    Create create;
    // Called only with a widget made by the same row, but the operations are public and so check
    // the class again themselves.
    Apply apply;
} kOldClasses[] = {
    {"Button", &make<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"TextButton", &make<ui::Button>, &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"CheckBox", &make<ui::CheckBox>, &WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary},
    {"ImageView", &make<ui::ImageView>, &WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary},
    {"Label", &make<ui::Label>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"TextArea", &make<ui::Label>, &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"LabelAtlas", &make<ui::LabelAtlas>, &WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary},
    {"LabelBMFont", &make<ui::LabelBMFont>, &WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary},
    {"LoadingBar", &make<ui::LoadingBar>, &WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary},
    {"Slider", &make<ui::Slider>, &WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary},
    {"TextField", &make<ui::TextField>, &WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary},
    {"Panel", &make<ui::Layout>, &WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary},
    {"ScrollView", &make<ui::ScrollView>, &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
    {"DragPanel", &make<ui::ScrollView>, &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
};

// An old cell size in points: the file's pixels divided by the content scale factor. A factor that is not
// above 0 divides nothing, so the size is taken as read.
int cellSize(float pixels)
{
    // Example: a 24-pixel cell at factor 2 becomes 24 / 2 = 12 points; at factor 0 it stays 24.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    return readerFloatToInt(scale > 0 ? static_cast<double>(pixels) / scale : pixels);
}

} // namespace

WidgetPropertiesReader0250::WidgetPropertiesReader0250() {}

WidgetPropertiesReader0250::~WidgetPropertiesReader0250() {}

Widget *WidgetPropertiesReader0250::createWidget(const rapidjson::Value &document, const char *fullPath,
                                                 const char *fileName)
{
    // The old format needs nothing of its own at the top level. The base calls the virtual
    // one-argument widgetFromJsonDictionary for the tree, which lands in this class.
    return createWidgetFromJsonDocument(document, fullPath, fileName);
}

Widget *WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value &data)
{
    // Starts the depth count for a new tree. The recursion must keep to the two-argument overload:
    // going through this one would reset the depth to 0 at every level and the limit would never
    // be reached.
    return widgetFromJsonDictionary(data, 0);
}

// Handles one record: widget first, then its options, then its children depth first. The parent's
// own options are therefore in place before the first child is attached.
Widget *WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value &data, int depth)
{
    // The root has depth 0, so depths 0 to 128 are built and a record at depth 129 yields null.
    // The test comes before anything is read, so the whole subtree below that record is skipped,
    // and the parent's null check leaves it out.
    if (depth > kMaxTreeDepth)
        return nullptr;
    DictionaryHelper *dic = json();
    const char *classname = dic->getStringValue_json(data, "classname");
    // Bound by reference because rapidjson values cannot be copied with a plain copy; it is only
    // valid while the document lives.
    const rapidjson::Value &options = dic->getSubDictionary_json(data, "options");
    Widget *widget = nullptr;
    // strcmp must not be given null, so a record without a class name skips the lookup and is
    // treated like one of an unknown class.
    if (classname) {
        for (const OldClass &oldClass : kOldClasses) {
            // The comparison covers the whole string, so "Label" does not catch "LabelAtlas" and
            // the order of the rows does not matter.
            if (std::strcmp(oldClass.name, classname) == 0) {
                widget = oldClass.create();
                // If creation fails the options are skipped, but the loop still ends and the
                // children are walked as for an unknown class.
                if (widget)
                    (this->*oldClass.apply)(widget, options);
                break;
            }
        }
    }
    const int children = dic->getArrayCount_json(data, "children");
    for (int i = 0; i < children; ++i) {
        // Children are built and added in file order. Each child comes back with its options,
        // including ZOrder, already applied.
        Widget *child = widgetFromJsonDictionary(dic->getSubDictionary_json(data, "children", i), depth + 1);
        // Either side can be null: the child when its class is unknown or it lies too deep, the
        // parent when its own class is unknown. A Panel holding an unknown record that holds a
        // Button ends up with neither, because the Button has no parent to join and is not moved
        // up to the Panel.
        if (child && widget)
            widget->addChild(child);
    }
    return widget;
}

// The tree builder applies options through kOldClasses as soon as a widget is made, so there is no
// reader object to hand them to.
void WidgetPropertiesReader0250::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol *, Widget *,
                                                                        const rapidjson::Value &)
{
}

void WidgetPropertiesReader0250::setPropsForAllCustomWidgetFromJsonDictionary(const std::string &, Widget *,
                                                                              const rapidjson::Value &)
{
}

Widget *WidgetPropertiesReader0250::createWidgetFromBinary(StudioLoader *, stExpStudioNode *, const char *)
{
    // Null is the only result, so a caller must be ready to get no widget.
    return nullptr;
}

Widget *WidgetPropertiesReader0250::widgetFromBinary(StudioLoader *, stExpStudioNode *)
{
    return nullptr;
}

void WidgetPropertiesReader0250::setPropsForAllWidgetFromBinary(WidgetReaderProtocol *, Widget *, StudioLoader *,
                                                                stExpStudioNode *)
{
}

// --- Per-widget operations -----------------------------------------------------------------------------------

void WidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    // The specific operations call this before checking their own cast, so a null widget has to
    // pass through quietly.
    if (!widget)
        return;
    DictionaryHelper *dic = json();
    // Done before the size is set, so that setSize already meets the mode the file asks for.
    if (has(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(dic->getBooleanValue_json(options, "ignoreSize"));
    // Size, tags, touch flag, position and ZOrder are written without a presence test: a missing
    // key passes on the getter's default and overwrites what the widget had.
    widget->setSize(CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
    widget->setTag(dic->getIntValue_json(options, "tag"));
    widget->setActionTag(dic->getIntValue_json(options, "actiontag"));
    widget->setTouchEnabled(dic->getBooleanValue_json(options, "touchAble"));
    const char *name = dic->getStringValue_json(options, "name");
    // Only null is replaced; an empty name from the file is kept as it is.
    widget->setName(name ? name : "default");
    widget->setPosition(CCPoint(dic->getFloatValue_json(options, "x"), dic->getFloatValue_json(options, "y")));
    // From here to visible, a key counts only when present. A record with scaleX 0.5 and no scaleY
    // changes the horizontal scale and leaves the vertical one as the widget was created.
    if (has(options, "scaleX"))
        widget->setScaleX(dic->getFloatValue_json(options, "scaleX"));
    if (has(options, "scaleY"))
        widget->setScaleY(dic->getFloatValue_json(options, "scaleY"));
    if (has(options, "rotation"))
        widget->setRotation(dic->getFloatValue_json(options, "rotation"));
    if (has(options, "visible"))
        widget->setVisible(dic->getBooleanValue_json(options, "visible"));
    widget->setZOrder(dic->getIntValue_json(options, "ZOrder"));
}

void WidgetPropertiesReader0250::setColorPropsForWidgetFromJsonDictionary(Widget *widget,
                                                                          const rapidjson::Value &options)
{
    // The operations reach this call even when their cast has failed, so null must be handled here
    // as well.
    if (widget)
        WidgetJsonProperties::colorProps(widget, options);
}

void WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    // A widget of another class, or null, skips the button keys; the common and colour steps
    // around this block still run. The other operations that cast follow the same pattern.
    if (ui::Button *button = dynamic_cast<ui::Button *>(widget)) {
        DictionaryHelper *dic = json();
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        const bool sheet = merged(options);
        const Texture normal = WidgetJsonProperties::plainName(options, "normal", sheet, m_strFilePath);
        const Texture pressed = WidgetJsonProperties::plainName(options, "pressed", sheet, m_strFilePath);
        const Texture disabled = WidgetJsonProperties::plainName(options, "disabled", sheet, m_strFilePath);
        // The three names share one type argument, and it comes from the same flag that was given
        // to plainName, so names and type always agree.
        button->loadTextures(normal.name, pressed.name, disabled.name,
                             sheet ? ui::UI_TEX_TYPE_PLIST : ui::UI_TEX_TYPE_LOCAL);
        // Insets and the scale9 size apply only in scale9 mode and after the textures are loaded.
        if (scale9) {
            button->setCapInsets(WidgetJsonProperties::capInsets(options));
            // Both keys are needed. With scale9Width alone, the size from the common width and
            // height stays; with both, it is replaced.
            if (has(options, "scale9Width") && has(options, "scale9Height"))
                button->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width"),
                                       dic->getFloatValue_json(options, "scale9Height")));
        }
        if (const char *text = dic->getStringValue_json(options, "text"))
            button->setTitleText(text);
        // A missing channel counts as 255, so no keys at all give white, and textColorR 128 alone
        // gives (128, 255, 255). The title colour is therefore set on every button.
        button->setTitleColor(ccc3(readerLowByte(dic->getIntValue_json(options, "textColorR", 255)),
                                   readerLowByte(dic->getIntValue_json(options, "textColorG", 255)),
                                   readerLowByte(dic->getIntValue_json(options, "textColorB", 255))));
        if (has(options, "fontSize"))
            button->setTitleFontSize(static_cast<float>(dic->getIntValue_json(options, "fontSize")));
        // A null font name, like a null text above, leaves the button's own value in place.
        if (const char *font = dic->getStringValue_json(options, "fontName"))
            button->setTitleFontName(font);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(Widget *widget,
                                                                       const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::CheckBox *box = dynamic_cast<ui::CheckBox *>(widget)) {
        const bool sheet = merged(options);
        const Texture background = WidgetJsonProperties::plainName(options, "backGroundBox", sheet, m_strFilePath);
        const Texture selected =
            WidgetJsonProperties::plainName(options, "backGroundBoxSelected", sheet, m_strFilePath);
        const Texture cross = WidgetJsonProperties::plainName(options, "frontCross", sheet, m_strFilePath);
        const Texture backgroundDisabled =
            WidgetJsonProperties::plainName(options, "backGroundBoxDisabled", sheet, m_strFilePath);
        const Texture crossDisabled =
            WidgetJsonProperties::plainName(options, "frontCrossDisabled", sheet, m_strFilePath);
        // All five names have the same type, so the compiler will not notice a swap: normal box,
        // selected box, cross, then the disabled box and the disabled cross.
        box->loadTextures(background.name, selected.name, cross.name, backgroundDisabled.name, crossDisabled.name,
                          sheet ? ui::UI_TEX_TYPE_PLIST : ui::UI_TEX_TYPE_LOCAL);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(Widget *widget,
                                                                        const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::ImageView *image = dynamic_cast<ui::ImageView *>(widget)) {
        DictionaryHelper *dic = json();
        const bool scale9 = dic->getBooleanValue_json(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        const Texture texture = WidgetJsonProperties::plainName(options, "fileName", merged(options), m_strFilePath);
        // With a single texture, the type returned by plainName is used directly instead of being
        // worked out from the flag.
        image->loadTexture(texture.name, texture.type);
        if (scale9) {
            // As for the button, one key without the other leaves the common size in place.
            if (has(options, "scale9Width") && has(options, "scale9Height"))
                image->setSize(CCSize(dic->getFloatValue_json(options, "scale9Width"),
                                      dic->getFloatValue_json(options, "scale9Height")));
            image->setCapInsets(WidgetJsonProperties::capInsets(options));
        }
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    // The label keys are read by the shared helper; this method only fixes their place between the
    // common keys and the colours.
    WidgetJsonProperties::labelProps(widget, options);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    ui::LabelAtlas *atlas = dynamic_cast<ui::LabelAtlas *>(widget);
    DictionaryHelper *dic = json();
    const char *value = dic->getStringValue_json(options, "stringValue");
    const char *charMap = dic->getStringValue_json(options, "charMapFile");
    const char *start = dic->getStringValue_json(options, "startCharMap");
    // setProperty takes everything in one call, so one missing key means the atlas is not set up
    // at all. The empty charMapFile is ruled out too, since the joined path would then be only the
    // base path. An empty stringValue is accepted.
    if (atlas && value && charMap && *charMap && start && has(options, "itemWidth") && has(options, "itemHeight")) {
        // The character map is always a file under the base path; the merged-texture flag is not
        // consulted. Only the cell sizes are scaled to points.
        atlas->setProperty(value, m_strFilePath + charMap, cellSize(dic->getFloatValue_json(options, "itemWidth")),
                           cellSize(dic->getFloatValue_json(options, "itemHeight")), start);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(Widget *widget,
                                                                          const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::LabelBMFont *label = dynamic_cast<ui::LabelBMFont *>(widget)) {
        DictionaryHelper *dic = json();
        // The font path is also joined to the base path directly, whatever the merged-texture flag
        // says. Without the key the label keeps its current font, and the text is still set.
        if (const char *file = dic->getStringValue_json(options, "fileName"))
            label->setFntFile((m_strFilePath + file).c_str());
        label->setText(dic->getStringValue_json(options, "text"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::LoadingBar *bar = dynamic_cast<ui::LoadingBar *>(widget)) {
        DictionaryHelper *dic = json();
        const Texture texture = WidgetJsonProperties::plainName(options, "texture", merged(options), m_strFilePath);
        bar->loadTexture(texture.name, texture.type);
        // A direction outside the table is not passed on.
        const int direction = dic->getIntValue_json(options, "direction");
        // The number is compared before the cast, so the enum never holds a value from the file
        // that is neither of these two; otherwise the bar keeps its current direction.
        if (direction == ui::LoadingBarTypeLeft || direction == ui::LoadingBarTypeRight)
            bar->setDirection(static_cast<ui::LoadingBarType>(direction));
        bar->setPercent(dic->getIntValue_json(options, "percent"));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    if (ui::Slider *slider = dynamic_cast<ui::Slider *>(widget)) {
        DictionaryHelper *dic = json();
        const bool scale9 = dic->getBooleanValue_json(options, "barTextureScale9Enable");
        slider->setScale9Enabled(scale9);
        const float length = dic->getFloatValue_json(options, "length");
        const bool sheet = merged(options);
        // Only the bar texture depends on its key being present; the ball and progress textures
        // below are loaded in every case.
        if (has(options, "barFileName")) {
            const Texture bar = WidgetJsonProperties::plainName(options, "barFileName", sheet, m_strFilePath);
            slider->loadBarTexture(bar.name, bar.type);
            // Only the width comes from the file. The height is read back after loadBarTexture, so
            // this must stay behind the load: length 300 with a content height of 20 gives 300 x
            // 20, replacing the common size. Without scale9 or without barFileName, length has no
            // effect.
            if (scale9)
                slider->setSize(CCSize(length, slider->getContentSize().height));
        }
        const Texture normal = WidgetJsonProperties::plainName(options, "ballNormal", sheet, m_strFilePath);
        const Texture pressed = WidgetJsonProperties::plainName(options, "ballPressed", sheet, m_strFilePath);
        const Texture disabled = WidgetJsonProperties::plainName(options, "ballDisabled", sheet, m_strFilePath);
        slider->loadSlidBallTextures(normal.name, pressed.name, disabled.name,
                                     sheet ? ui::UI_TEX_TYPE_PLIST : ui::UI_TEX_TYPE_LOCAL);
        slider->setPercent(dic->getIntValue_json(options, "percent"));
        const Texture progress =
            WidgetJsonProperties::plainName(options, "progressBarFileName", sheet, m_strFilePath);
        slider->loadProgressBarTexture(progress.name, progress.type);
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(Widget *widget,
                                                                        const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    // Like the label, the text field leaves its own keys to the shared helper, between the common
    // keys and the colours.
    WidgetJsonProperties::textFieldProps(widget, options);
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    setPropsForWidgetFromJsonDictionary(widget, options);
    // This operation is also the first step for scroll views, so a change here affects ScrollView
    // and DragPanel records as well as Panel.
    if (ui::Layout *panel = dynamic_cast<ui::Layout *>(widget)) {
        WidgetJsonProperties::layoutColors(panel, options);
        const Texture image =
            WidgetJsonProperties::plainName(options, "backGroundImage", merged(options), m_strFilePath);
        panel->setBackGroundImage(image.name, image.type);
        // The insets are read only when the background is marked as scale9, and they are set once
        // the image has been given to the panel.
        if (json()->getBooleanValue_json(options, "backGroundScale9Enable"))
            panel->setBackGroundImageCapInsets(WidgetJsonProperties::capInsets(options));
    }
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(Widget *widget,
                                                                         const rapidjson::Value &options)
{
    setPropsForLayoutFromJsonDictionary(widget, options);
    WidgetJsonProperties::scrollProps(widget, options, true);
    // The layout operation has already applied the colours, but before the scroll keys. Running
    // them again keeps the rule that the colour keys come last.
    setColorPropsForWidgetFromJsonDictionary(widget, options);
}

} // namespace extension
} // namespace tern2d
