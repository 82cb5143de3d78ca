/*
 * Applies the properties common to all widgets, and gives derived readers the helpers for their
 * own. JSON takes two calls, the general pass and the colour pass, so that a derived reader can
 * put its keys between them. Binary data has two routes: setPropsFromBinary writes each attribute
 * to the widget at once, while begin, setBasicPropertyFromBinary per attribute and end collect
 * paired values in member fields and write them together. Those fields belong to one widget at a
 * time, so the three calls must not be interleaved for two widgets.
 */
#include "Studio/Reader/WidgetReader/WidgetReader.h"

#include <cstring>

#include "CCDirector.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/Layouts/LayoutParameter.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"

namespace tern2d {
namespace extension {

using ui::Widget;

namespace {

// Private to this file: a derived reader with its own instance pointer also has its own copy of
// the pending fields. The null is set before any dynamic initialisation, so getInstance works even
// during static start-up.
WidgetReader *s_instance = nullptr;

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// File values outside an enumeration's table fall back to its neutral value, so no widget ever holds a
// value its switches do not know.
ui::SizeType toSizeType(int value)
{
    return value == ui::SIZE_PERCENT ? ui::SIZE_PERCENT : ui::SIZE_ABSOLUTE;
}

ui::PositionType toPositionType(int value)
{
    return value == ui::POSITION_PERCENT ? ui::POSITION_PERCENT : ui::POSITION_ABSOLUTE;
}

// The check treats the gravity constants as one unbroken range from NONE to CENTER_HORIZONTAL; a
// constant added after the last one would be turned into NONE until the bound is moved.
ui::LinearGravity toGravity(int value)
{
    return value >= ui::LINEAR_GRAVITY_NONE && value <= ui::LINEAR_GRAVITY_CENTER_HORIZONTAL
               ? static_cast<ui::LinearGravity>(value)
               : ui::LINEAR_GRAVITY_NONE;
}

// Works like toGravity, with RELATIVE_LOCATION_BELOW_RIGHTALIGN as the last value let through.
ui::RelativeAlign toAlign(int value)
{
    return value >= ui::RELATIVE_ALIGN_NONE && value <= ui::RELATIVE_LOCATION_BELOW_RIGHTALIGN
               ? static_cast<ui::RelativeAlign>(value)
               : ui::RELATIVE_ALIGN_NONE;
}

// Out-of-range numbers wrap instead of saturating: 256 becomes 0, 300 becomes 44 and -1 becomes
// 255.
GLubyte lowByte(int value)
{
    return readerLowByte(value);
}

} // namespace

// Pairs the class name with createInstance, which hands out the shared reader and not a new object
// per call.
ObjectFactory::TInfo WidgetReader::Type("WidgetReader", &WidgetReader::createInstance);

// These values only give the fields a defined start; beginSetBasicProperties sets every one of
// them again before a widget's attributes are collected.
WidgetReader::WidgetReader()
    : _sizePercentX(0), _sizePercentY(0), _positionPercentX(0), _positionPercentY(0), _width(0), _height(0),
      _color(ccc3(255, 255, 255)), _opacity(0), _position(CCPointZero), _isAdaptScreen(false),
      _originalAnchorPoint(CCPointZero)
{
}

WidgetReader::~WidgetReader() {}

// The caller gets the shared object and does not own it: s_instance is not reset anywhere, so
// releasing the pointer would leave it dangling.
CCObject *WidgetReader::createInstance()
{
    return getInstance();
}

WidgetReader *WidgetReader::getInstance()
{
    if (!s_instance)
        s_instance = new WidgetReader();
    return s_instance;
}

// --- JSON ----------------------------------------------------------------------------------------------------

void WidgetReader::setPropsFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    // The general JSON pass. It covers neither colour, opacity, anchor nor flips; those wait for
    // setColorPropsFromJsonDictionary, which derived readers call after their own keys.
    if (!widget)
        return;
    DictionaryHelper *dic = json();
    // Only "ignoreSize", "visible" and "layoutParameter" are tested for presence, so without them
    // the widget keeps its own state. The other properties here are written even when their key is
    // missing, with the helper's default.
    if (dic->checkObjectExist_json(options, "ignoreSize"))
        widget->ignoreContentAdaptWithSize(dic->getBooleanValue_json(options, "ignoreSize"));
    widget->setSizeType(toSizeType(dic->getIntValue_json(options, "sizeType")));
    widget->setPositionType(toPositionType(dic->getIntValue_json(options, "positionType")));
    widget->setSizePercent(
        CCPoint(dic->getFloatValue_json(options, "sizePercentX"), dic->getFloatValue_json(options, "sizePercentY")));
    widget->setPositionPercent(CCPoint(dic->getFloatValue_json(options, "positionPercentX"),
                                       dic->getFloatValue_json(options, "positionPercentY")));
    widget->setSize(CCSize(dic->getFloatValue_json(options, "width"), dic->getFloatValue_json(options, "height")));
    widget->setTag(dic->getIntValue_json(options, "tag"));
    widget->setActionTag(dic->getIntValue_json(options, "actiontag"));
    // "actionTag" (capital T) is the timeline's tag, carried as the user object even when absent.
    widget->setUserObject(studio::timeline::TimelineActionData::create(dic->getIntValue_json(options, "actionTag")));
    widget->setTouchEnabled(dic->getBooleanValue_json(options, "touchAble"));
    const char *name = dic->getStringValue_json(options, "name");
    // Only a null name becomes "default" here; the binary form does the same for an empty text.
    widget->setName(name ? name : "default");
    widget->setPosition(CCPoint(dic->getFloatValue_json(options, "x"), dic->getFloatValue_json(options, "y")));
    // The default of 1 keeps a node without scale keys at its natural size.
    widget->setScaleX(dic->getFloatValue_json(options, "scaleX", 1.0f));
    widget->setScaleY(dic->getFloatValue_json(options, "scaleY", 1.0f));
    widget->setRotation(dic->getFloatValue_json(options, "rotation"));
    if (dic->checkObjectExist_json(options, "visible"))
        widget->setVisible(dic->getBooleanValue_json(options, "visible"));
    widget->setZOrder(dic->getIntValue_json(options, "ZOrder"));
    if (dic->checkObjectExist_json(options, "layoutParameter"))
        setLayoutParameterFromJsonDictionary(widget, dic->getSubDictionary_json(options, "layoutParameter"));
}

// Builds one parameter object of the kind "type" names and attaches it last, when it is complete.
// Any other type, or a failed create, returns early and leaves the widget's present parameter in
// place.
void WidgetReader::setLayoutParameterFromJsonDictionary(Widget *widget, const rapidjson::Value &parameter)
{
    DictionaryHelper *dic = json();
    ui::LayoutParameter *made = nullptr;
    const int type = dic->getIntValue_json(parameter, "type");
    if (type == ui::LAYOUT_PARAMETER_RELATIVE) {
        ui::RelativeLayoutParameter *relative = ui::RelativeLayoutParameter::create();
        if (!relative)
            return;
        // The names are optional: a null result is passed on as an empty text.
        const char *relativeName = dic->getStringValue_json(parameter, "relativeName");
        const char *relativeToName = dic->getStringValue_json(parameter, "relativeToName");
        relative->setRelativeName(relativeName ? relativeName : "");
        relative->setRelativeToWidgetName(relativeToName ? relativeToName : "");
        relative->setAlign(toAlign(dic->getIntValue_json(parameter, "align")));
        made = relative;
    } else if (type == ui::LAYOUT_PARAMETER_LINEAR) {
        ui::LinearLayoutParameter *linear = ui::LinearLayoutParameter::create();
        if (!linear)
            return;
        linear->setGravity(toGravity(dic->getIntValue_json(parameter, "gravity")));
        made = linear;
    } else {
        return;
    }
    // Both kinds share the margin, so it is set through the common base pointer. The file's
    // "marginDown" goes in as the fourth value, the bottom.
    made->setMargin(ui::Margin(dic->getFloatValue_json(parameter, "marginLeft"),
                               dic->getFloatValue_json(parameter, "marginTop"),
                               dic->getFloatValue_json(parameter, "marginRight"),
                               dic->getFloatValue_json(parameter, "marginDown")));
    widget->setLayoutParameter(made);
}

// The closing JSON pass. Derived readers run it after their own properties, so the anchor, flips
// and colour are set once textures and sizes are in place.
void WidgetReader::setColorPropsFromJsonDictionary(Widget *widget, const rapidjson::Value &options)
{
    if (!widget)
        return;
    DictionaryHelper *dic = json();
    widget->setOpacity(lowByte(dic->getIntValue_json(options, "opacity", 255)));
    // The colour is changed only when all three components are present; a partial colour is
    // ignored and the widget keeps its own.
    if (dic->checkObjectExist_json(options, "colorR") && dic->checkObjectExist_json(options, "colorG") &&
        dic->checkObjectExist_json(options, "colorB")) {
        widget->setColor(ccc3(lowByte(dic->getIntValue_json(options, "colorR")),
                              lowByte(dic->getIntValue_json(options, "colorG")),
                              lowByte(dic->getIntValue_json(options, "colorB"))));
    }
    // A plain widget is anchored at its centre by default, the other types at 0, 0. Each axis
    // falls back separately, so "anchorPointX" alone leaves y at this default.
    const float anchorDefault = widget->getWidgetType() == ui::WidgetTypeWidget ? 0.5f : 0.0f;
    widget->setAnchorPoint(CCPoint(dic->getFloatValue_json(options, "anchorPointX", anchorDefault),
                                   dic->getFloatValue_json(options, "anchorPointY", anchorDefault)));
    widget->setFlipX(dic->getBooleanValue_json(options, "flipX"));
    widget->setFlipY(dic->getBooleanValue_json(options, "flipY"));
}

// --- Binary --------------------------------------------------------------------------------------------------

void WidgetReader::setPropsFromBinary(Widget *widget, StudioLoader *loader, stExpStudioNode *options)
{
    // The direct binary pass: each known attribute goes to the widget as it is met, and unknown
    // names are passed over. It does not use the pending fields, and it leaves opacity, colour,
    // flips, anchor and "adaptScreen" to the collecting route.
    if (!widget || !loader || !options)
        return;
    stExpStudioNode *children = options->GetChildArray(loader);
    // A null child array counts as no children, so the loop does not index it.
    const int count = children ? options->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *attribute = &children[i];
        const char *key = attribute->GetName(loader);
        const std::string value = attribute->GetValue(loader);
        if (std::strcmp(key, "ignoreSize") == 0) {
            widget->ignoreContentAdaptWithSize(valueToBool(value));
        } else if (std::strcmp(key, "sizeType") == 0) {
            widget->setSizeType(toSizeType(valueToInt(value)));
        } else if (std::strcmp(key, "positionType") == 0) {
            widget->setPositionType(toPositionType(valueToInt(value)));
        } else if (std::strcmp(key, "sizePercentX") == 0) {
            // The setter takes both axes but the file gives one per attribute, so the other is
            // read back from the widget. From 0, 0 the texts "0.5" for x and "0.25" for y give
            // 0.5, 0 and then 0.5, 0.25. Size, position and position percent work the same way.
            widget->setSizePercent(CCPoint(valueToFloat(value), widget->getSizePercent().y));
        } else if (std::strcmp(key, "sizePercentY") == 0) {
            widget->setSizePercent(CCPoint(widget->getSizePercent().x, valueToFloat(value)));
        } else if (std::strcmp(key, "positionPercentX") == 0) {
            widget->setPositionPercent(CCPoint(valueToFloat(value), widget->getPositionPercent().y));
        } else if (std::strcmp(key, "positionPercentY") == 0) {
            widget->setPositionPercent(CCPoint(widget->getPositionPercent().x, valueToFloat(value)));
        } else if (std::strcmp(key, "width") == 0) {
            widget->setSize(CCSize(valueToFloat(value), widget->getSize().height));
        } else if (std::strcmp(key, "height") == 0) {
            widget->setSize(CCSize(widget->getSize().width, valueToFloat(value)));
        } else if (std::strcmp(key, "tag") == 0) {
            widget->setTag(valueToInt(value));
        } else if (std::strcmp(key, "actiontag") == 0) {
            widget->setActionTag(valueToInt(value));
        } else if (std::strcmp(key, "touchAble") == 0) {
            widget->setTouchEnabled(valueToBool(value));
        } else if (std::strcmp(key, "name") == 0) {
            widget->setName(value.empty() ? "default" : value.c_str());
        } else if (std::strcmp(key, "x") == 0) {
            widget->setPosition(CCPoint(valueToFloat(value), widget->getPosition().y));
        } else if (std::strcmp(key, "y") == 0) {
            widget->setPosition(CCPoint(widget->getPosition().x, valueToFloat(value)));
        } else if (std::strcmp(key, "scaleX") == 0) {
            widget->setScaleX(valueToFloat(value));
        } else if (std::strcmp(key, "scaleY") == 0) {
            widget->setScaleY(valueToFloat(value));
        } else if (std::strcmp(key, "rotation") == 0) {
            widget->setRotation(valueToFloat(value));
        } else if (std::strcmp(key, "visible") == 0) {
            widget->setVisible(valueToBool(value));
        } else if (std::strcmp(key, "ZOrder") == 0) {
            widget->setZOrder(valueToInt(value));
        } else if (std::strcmp(key, "layoutParameter") == 0) {
            // This attribute has children of its own, so the node itself is passed on and the text
            // in value is not used.
            setLayoutParameterFromBinary(widget, loader, attribute);
        }
    }
}

// Binary counterpart of the JSON method above. Children can come in any order, so the kind may be
// unknown while its details are being read; both kinds are therefore filled and one is chosen at
// the end.
void WidgetReader::setLayoutParameterFromBinary(Widget *widget, StudioLoader *loader, stExpStudioNode *parameter)
{
    ui::LinearLayoutParameter *linear = ui::LinearLayoutParameter::create();
    ui::RelativeLayoutParameter *relative = ui::RelativeLayoutParameter::create();
    if (!linear || !relative)
        return;
    ui::Margin margin;
    // With no "type" child the value stays -1, which selects neither kind, and the widget keeps
    // its present parameter.
    int type = -1;
    stExpStudioNode *children = parameter->GetChildArray(loader);
    const int count = children ? parameter->GetChildNum() : 0;
    for (int i = 0; i < count; ++i) {
        const char *key = children[i].GetName(loader);
        const std::string value = children[i].GetValue(loader);
        if (std::strcmp(key, "type") == 0) {
            type = valueToInt(value);
        } else if (std::strcmp(key, "gravity") == 0) {
            linear->setGravity(toGravity(valueToInt(value)));
        } else if (std::strcmp(key, "relativeName") == 0) {
            relative->setRelativeName(value.c_str());
        } else if (std::strcmp(key, "relativeToName") == 0) {
            relative->setRelativeToWidgetName(value.c_str());
        } else if (std::strcmp(key, "align") == 0) {
            relative->setAlign(toAlign(valueToInt(value)));
        } else if (std::strcmp(key, "marginLeft") == 0) {
            margin.left = valueToFloat(value);
        } else if (std::strcmp(key, "marginTop") == 0) {
            margin.top = valueToFloat(value);
        } else if (std::strcmp(key, "marginRight") == 0) {
            margin.right = valueToFloat(value);
        } else if (std::strcmp(key, "marginDown") == 0) {
            margin.bottom = valueToFloat(value);
        }
    }
    // The margin is gathered in one local and given to both objects, since either may be the one
    // attached.
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == ui::LAYOUT_PARAMETER_LINEAR)
        widget->setLayoutParameter(linear);
    else if (type == ui::LAYOUT_PARAMETER_RELATIVE)
        widget->setLayoutParameter(relative);
}

// Opens the collecting route: loads the pending fields from the widget, so that an attribute
// missing from the file ends up writing back the value the widget already had. Colour and the
// screen switch are exceptions and start from fixed values.
void WidgetReader::beginSetBasicProperties(Widget *widget)
{
    if (!widget)
        return;
    _position = widget->getPosition();
    // White is the starting point whatever the widget had, and it is applied at once. A file with
    // "colorR" 10 alone therefore ends as 10, 255, 255.
    _color = ccc3(255, 255, 255);
    widget->setColor(_color);
    _opacity = widget->getOpacity();
    _originalAnchorPoint = widget->getAnchorPoint();
    // The editor writes size, percents and adaptScreen on every node; a node without them keeps the
    // widget's own instead of taking what the previous widget of this reader class left behind.
    _width = widget->getCustomSize().width;
    _height = widget->getCustomSize().height;
    _sizePercentX = widget->getSizePercent().x;
    _sizePercentY = widget->getSizePercent().y;
    _positionPercentX = widget->getPositionPercent().x;
    _positionPercentY = widget->getPositionPercent().y;
    // Cleared for each widget, or one full-screen node would stretch the nodes read after it by
    // the same reader.
    _isAdaptScreen = false;
}

// Handles one attribute of the collecting route and tells whether the name was known; on false the
// caller tries its own keys. Simple values go straight to the widget, while paired ones and
// opacity go to the pending fields. The pointers are used without a test, so the caller checks
// them beforehand.
bool WidgetReader::setBasicPropertyFromBinary(Widget *widget, StudioLoader *loader, stExpStudioNode *attribute)
{
    const char *key = attribute->GetName(loader);
    const std::string value = attribute->GetValue(loader);
    if (std::strcmp(key, "ignoreSize") == 0) {
        widget->ignoreContentAdaptWithSize(valueToBool(value));
    } else if (std::strcmp(key, "sizeType") == 0) {
        widget->setSizeType(toSizeType(valueToInt(value)));
    } else if (std::strcmp(key, "positionType") == 0) {
        widget->setPositionType(toPositionType(valueToInt(value)));
    } else if (std::strcmp(key, "sizePercentX") == 0) {
        // Held back with its partner, so that endSetBasicProperties can write both axes in one
        // call and the order in the file does not matter.
        _sizePercentX = valueToFloat(value);
    } else if (std::strcmp(key, "sizePercentY") == 0) {
        _sizePercentY = valueToFloat(value);
    } else if (std::strcmp(key, "positionPercentX") == 0) {
        _positionPercentX = valueToFloat(value);
    } else if (std::strcmp(key, "positionPercentY") == 0) {
        _positionPercentY = valueToFloat(value);
    } else if (std::strcmp(key, "adaptScreen") == 0) {
        // Only noted here: "width" or "height" may still follow, and the window size has to win
        // over them.
        _isAdaptScreen = valueToBool(value);
    } else if (std::strcmp(key, "width") == 0) {
        _width = valueToFloat(value);
    } else if (std::strcmp(key, "height") == 0) {
        _height = valueToFloat(value);
    } else if (std::strcmp(key, "tag") == 0) {
        widget->setTag(valueToInt(value));
    } else if (std::strcmp(key, "actiontag") == 0) {
        widget->setActionTag(valueToInt(value));
    } else if (std::strcmp(key, "touchAble") == 0) {
        widget->setTouchEnabled(valueToBool(value));
    } else if (std::strcmp(key, "name") == 0) {
        widget->setName(value.empty() ? "default" : value.c_str());
    } else if (std::strcmp(key, "x") == 0) {
        _position.x = valueToFloat(value);
    } else if (std::strcmp(key, "y") == 0) {
        _position.y = valueToFloat(value);
    } else if (std::strcmp(key, "scaleX") == 0) {
        widget->setScaleX(valueToFloat(value));
    } else if (std::strcmp(key, "scaleY") == 0) {
        widget->setScaleY(valueToFloat(value));
    } else if (std::strcmp(key, "rotation") == 0) {
        widget->setRotation(valueToFloat(value));
    } else if (std::strcmp(key, "visible") == 0) {
        widget->setVisible(valueToBool(value));
    } else if (std::strcmp(key, "ZOrder") == 0) {
        widget->setZOrder(valueToInt(value));
    } else if (std::strcmp(key, "layoutParameter") == 0) {
        setLayoutParameterFromBinary(widget, loader, attribute);
    } else if (std::strcmp(key, "opacity") == 0) {
        _opacity = valueToInt(value);
    } else if (std::strcmp(key, "colorR") == 0) {
        // Each component is cut to a byte as it arrives, so "256" counts as 0.
        _color.r = lowByte(valueToInt(value));
    } else if (std::strcmp(key, "colorG") == 0) {
        _color.g = lowByte(valueToInt(value));
    } else if (std::strcmp(key, "colorB") == 0) {
        _color.b = lowByte(valueToInt(value));
    } else if (std::strcmp(key, "flipX") == 0) {
        widget->setFlipX(valueToBool(value));
    } else if (std::strcmp(key, "flipY") == 0) {
        widget->setFlipY(valueToBool(value));
    } else if (std::strcmp(key, "anchorPointX") == 0) {
        _originalAnchorPoint.x = valueToFloat(value);
    } else if (std::strcmp(key, "anchorPointY") == 0) {
        _originalAnchorPoint.y = valueToFloat(value);
    } else {
        // Nothing has been changed at this point, so the caller is free to interpret the attribute
        // itself.
        return false;
    }
    return true;
}

// Closes the collecting route by writing the pending fields to the widget. Without this call the
// file's size, percents, position, anchor, colour and opacity would be lost. Anything a derived
// reader wants to override, such as a slider's length, has to be set after it.
void WidgetReader::endSetBasicProperties(Widget *widget)
{
    if (!widget)
        return;
    widget->setPositionPercent(CCPoint(_positionPercentX, _positionPercentY));
    widget->setSizePercent(CCPoint(_sizePercentX, _sizePercentY));
    // The window size replaces both dimensions, whatever the file gave: a node of 100 x 50 in a
    // 960 x 640 window becomes 960 x 640.
    if (_isAdaptScreen) {
        const CCSize &window = CCDirector::sharedDirector()->getWinSize();
        _width = window.width;
        _height = window.height;
    }
    widget->setOpacity(lowByte(_opacity));
    widget->setColor(_color);
    widget->setSize(CCSize(_width, _height));
    widget->setAnchorPoint(_originalAnchorPoint);
    widget->setPosition(_position);
}

// Turns a resource node into a texture name, with the path taken from its first child. The kind
// comes in as an argument and is not read from the node. An empty result stands for a missing
// node, fewer than three children, a path that is too short or an unknown kind.
std::string WidgetReader::getResourcePath(StudioLoader *loader, stExpStudioNode *resource, int textureType)
{
    if (!loader || !resource || resource->GetChildNum() < 3)
        return std::string();
    stExpStudioNode *children = resource->GetChildArray(loader);
    if (!children)
        return std::string();
    const std::string path = children[0].GetValue(loader);
    // Texts of one or two characters are no file name the editor writes.
    if (path.size() < 3)
        return std::string();
    // The two texts are joined as they are, with no separator added: a file path of "ui/" and
    // "bar.png" give "ui/bar.png".
    if (textureType == ui::UI_TEX_TYPE_LOCAL)
        return GUIReader::shareReader()->getFilePath() + path;
    // A name from a plist is returned without the file path, unlike a local file.
    if (textureType == ui::UI_TEX_TYPE_PLIST)
        return path;
    return std::string();
}

// Reads the texture kind and name of a resource node for derived readers. On false, name and type
// are left as the caller set them. True says that the kind is known; the name can still be empty
// when getResourcePath rejects the path.
bool WidgetReader::binaryTexture(StudioLoader *loader, stExpStudioNode *resource, std::string &name,
                                 ui::TextureResType &type)
{
    // The count and the array are checked first because the third child is read directly below.
    if (!loader || !resource || resource->GetChildNum() < 3 || !resource->GetChildArray(loader))
        return false;
    const int value = valueToInt(resource->GetChildArray(loader)[2].GetValue(loader));
    // Checked before the cast, so type only receives one of the two kinds getResourcePath can
    // resolve.
    if (value != ui::UI_TEX_TYPE_LOCAL && value != ui::UI_TEX_TYPE_PLIST)
        return false;
    type = static_cast<ui::TextureResType>(value);
    name = getResourcePath(loader, resource, value);
    return true;
}

// Reads leading digits and ignores what follows, so "12px" gives 12 and a text without a number
// gives 0.
int WidgetReader::valueToInt(const std::string &value)
{
    return readerTextToInt(value.c_str());
}

// True only for a text whose number is exactly 1: "1" and "01" are true, while "2" and "true" are
// false, the latter because it has no digits and reads as 0.
bool WidgetReader::valueToBool(const std::string &value)
{
    return readerTextToInt(value.c_str()) == 1;
}

// Large numbers are held at the float limit, for instance "1e39" at FLT_MAX, so sizes and
// positions taken from the file stay finite.
float WidgetReader::valueToFloat(const std::string &value)
{
    return readerTextToFloat(value.c_str());
}

} // namespace extension
} // namespace tern2d
