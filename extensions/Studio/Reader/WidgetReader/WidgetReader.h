// The common property reader: the properties every widget has (size and position modes, percents, size,
// tags, touch, name, position, scale, rotation, visibility, z order, layout parameter, colour, opacity,
// anchor point, flips), from JSON options or from a binary options node. The reader of each widget class
// derives from it and shares its binary attribute conversions, its begin and end steps and its texture
// name rule; widgets of classes without a reader of their own are read by it directly.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Reader/WidgetReader/WidgetReaderProtocol.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "include/ccTypes.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

// One reader object per class, made on first use and never released. Main thread only: the binary working
// state lives in that one object, so two reads through the same reader class must not overlap.
class WidgetReader : public CCObject, public WidgetReaderProtocol
{
public:
    WidgetReader();
    virtual ~WidgetReader();

    // The factory's entry: the shared reader.
    static CCObject *createInstance();
    static WidgetReader *getInstance();
    static ObjectFactory::TInfo Type;

    // The common JSON keys; no colour key (derived readers call setColorPropsFromJsonDictionary).
    virtual void setPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options) override;
    // Opacity, colour (only when all three components are present), anchor point and flips.
    virtual void setColorPropsFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &options);
    // The base binary pass: each common attribute applied at once, colours and adaptScreen not known.
    virtual void setPropsFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *options) override;

    // Opens the common binary attribute block: the working state starts from the widget's own position,
    // opacity, anchor point, size and percents, white colour (given to the widget at once) and no
    // adaptScreen.
    void beginSetBasicProperties(ui::Widget *widget);
    // Closes it: percents, window size when adaptScreen, opacity, colour, size, anchor point, position.
    void endSetBasicProperties(ui::Widget *widget);

    // The texture name of a binary resource record (path at child 0, type at child 2): empty for a
    // path of fewer than 3 characters, for another type than 0 or 1 and for a record of fewer than 3
    // children; the layout's directory + path for type 0, the path itself for type 1.
    std::string getResourcePath(StudioLoader *loader, stExpStudioNode *resource, int textureType);

    // Attribute text conversions. valueToInt reads as C atoi does but saturates at the int range;
    // valueToBool is true only for an integer value of exactly 1 (so "true" is false); valueToFloat reads
    // as C atof does, saturates at the float range, and answers 0 for "nan" and "inf".
    int valueToInt(const std::string &value);
    bool valueToBool(const std::string &value);
    float valueToFloat(const std::string &value);

protected:
    // The texture a binary resource node names, by the rule of getResourcePath. False (no load call at
    // all) for a node of fewer than three children or a type other than a file or a sprite frame; an
    // empty name is still a name the widget ignores.
    bool binaryTexture(StudioLoader *loader, stExpStudioNode *resource, std::string &name,
                       ui::TextureResType &type);

    // One attribute of the common binary block: applied at once or kept for the end step. False when the
    // name is not a common attribute, for the derived reader to handle.
    bool setBasicPropertyFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *attribute);
    // A "layoutParameter" node: type 1 gives the widget a linear parameter, type 2 a relative one.
    void setLayoutParameterFromBinary(ui::Widget *widget, StudioLoader *loader, stExpStudioNode *parameter);

public:
    // The JSON "layoutParameter" object: type 1 a linear parameter, 2 a relative one, any other none.
    static void setLayoutParameterFromJsonDictionary(ui::Widget *widget, const rapidjson::Value &parameter);

protected:

    // The binary form's working state, shared by the widgets read through this reader.
    float _sizePercentX;
    float _sizePercentY;
    float _positionPercentX;
    float _positionPercentY;
    float _width;
    float _height;
    ccColor3B _color;
    int _opacity;
    CCPoint _position;
    bool _isAdaptScreen;
    CCPoint _originalAnchorPoint;
};

} // namespace extension
} // namespace tern2d
