/*
 * Builds widget trees from layout files, JSON or binary, and hooks up their animations. A
 * top-level method sets the path prefix m_strFilePath, loads the sprite sheets, records the design
 * size, builds the tree and last passes the finished root to the action manager. The tree is built
 * recursively: the object factory makes a widget from its class name, a reader object made by the
 * same factory applies the options, and the children are then built and attached. When there is no
 * reader under the class's own name, one is chosen from the widget's actual type, and a callback
 * registered with GUIReader receives the custom properties.
 */
#include "Studio/Reader/WidgetPropertiesReader.h"

#include <cstdio>
#include <cstring>

#include "CCDirector.h"
#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Json/DictionaryHelper.h"
#include "Studio/Json/StudioLoader.h"
#include "Studio/Reader/GUIReader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"
#include "Studio/Reader/WidgetReader/WidgetReaderProtocol.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

namespace tern2d {
namespace extension {

using ui::Widget;

namespace {

DictionaryHelper *json()
{
    return DictionaryHelper::shareHelper();
}

// A page view takes panels as pages (anything else is left out), a list view takes items, any other
// widget plain widget children.
void attachChild(Widget *parent, Widget *child)
{
    if (ui::PageView *pageView = dynamic_cast<ui::PageView *>(parent)) {
        // A page view accepts only panels, so the child is cast first and addPage is skipped when
        // the cast fails.
        if (ui::Layout *page = dynamic_cast<ui::Layout *>(child))
            pageView->addPage(page);
    } else if (ui::ListView *listView = dynamic_cast<ui::ListView *>(parent)) {
        // Items of a list view go in through its own call, not addChild. This branch has to stand
        // before the general one, since a list view would also be accepted there as a plain
        // parent.
        listView->pushBackCustomItem(child);
    } else {
        parent->addChild(child);
    }
}

// The design-size rule: a size the file gives when both sides are positive, the window's otherwise.
void storeDesignSize(const char *fileName, float width, float height)
{
    GUIReader *reader = GUIReader::shareReader();
    // One missing side is enough to fall back: 960 by 0 stores the window size, not 960 by the
    // window's height. Only the stored entry is changed; the caller's own width and height stay as
    // read.
    if (width > 0 && height > 0) {
        reader->storeFileDesignSize(fileName, CCSize(width, height));
    } else {
        std::printf("Read design size error!\n");
        std::fflush(stdout);
        reader->storeFileDesignSize(fileName, CCDirector::sharedDirector()->getWinSize());
    }
}

// Gives null and a count of 0 for a null node or one without children, so callers can loop over
// the result with no test of their own.
stExpStudioNode *childrenOf(StudioLoader *loader, stExpStudioNode *node, int &count)
{
    stExpStudioNode *children = node ? node->GetChildArray(loader) : nullptr;
    count = children ? node->GetChildNum() : 0;
    return children;
}

} // namespace

// --- Class names ---------------------------------------------------------------------------------------------

Widget *WidgetPropertiesReader::createGUI(const std::string &classname)
{
    // The cast turns an object of some other class into null, so callers have to test the result
    // before using it.
    return dynamic_cast<Widget *>(ObjectFactory::getInstance()->createObject(getGUIClassName(classname)));
}

// Maps the names used in layout files to the classes that implement them. Other names pass through
// unchanged, which is how a custom widget class reaches the factory under its own name.
std::string WidgetPropertiesReader::getGUIClassName(const std::string &name)
{
    if (name == "Panel")
        return "Layout";
    if (name == "TextArea")
        return "Label";
    if (name == "TextButton")
        return "Button";
    return name;
}

// A null result is an expected answer here: it is what sends the tree builders to the reader
// chosen by the widget's type.
WidgetReaderProtocol *WidgetPropertiesReader::createWidgetReaderProtocol(const std::string &classname)
{
    return dynamic_cast<WidgetReaderProtocol *>(ObjectFactory::getInstance()->createObject(classname));
}

// The alias is resolved before the suffix is added, so "TextButton" becomes "Button" and then
// "ButtonReader". A custom class "Foo" asks for "FooReader".
std::string WidgetPropertiesReader::getWidgetReaderClassName(const std::string &classname)
{
    return getGUIClassName(classname) + "Reader";
}

// Subclasses before their bases: a list view is a scroll view, scroll and page views are panels.
std::string WidgetPropertiesReader::getWidgetReaderClassName(Widget *widget)
{
    // Reached with null when the class name produced no widget; the empty name then goes to the
    // factory in place of a reader name.
    if (!widget)
        return std::string();
    if (dynamic_cast<ui::Button *>(widget))
        return "ButtonReader";
    if (dynamic_cast<ui::CheckBox *>(widget))
        return "CheckBoxReader";
    if (dynamic_cast<ui::ImageView *>(widget))
        return "ImageViewReader";
    if (dynamic_cast<ui::LabelAtlas *>(widget))
        return "LabelAtlasReader";
    if (dynamic_cast<ui::LabelBMFont *>(widget))
        return "LabelBMFontReader";
    if (dynamic_cast<ui::Label *>(widget))
        return "LabelReader";
    if (dynamic_cast<ui::LoadingBar *>(widget))
        return "LoadingBarReader";
    if (dynamic_cast<ui::Slider *>(widget))
        return "SliderReader";
    if (dynamic_cast<ui::TextField *>(widget))
        return "TextFieldReader";
    if (dynamic_cast<ui::ListView *>(widget))
        return "ListViewReader";
    if (dynamic_cast<ui::ScrollView *>(widget))
        return "ScrollViewReader";
    if (dynamic_cast<ui::PageView *>(widget))
        return "PageViewReader";
    if (dynamic_cast<ui::Layout *>(widget))
        return "LayoutReader";
    // Reached by a widget that matches none of the classes above, so even an unknown subclass gets
    // the reader for the general widget properties.
    return "WidgetReader";
}

// --- Top levels: JSON (both formats), current format --------------------------------------------------------

WidgetPropertiesReader0300::WidgetPropertiesReader0300() {}

WidgetPropertiesReader0300::~WidgetPropertiesReader0300() {}

Widget *WidgetPropertiesReader::createWidgetFromJsonDocument(const rapidjson::Value &document, const char *fullPath,
                                                             const char *fileName)
{
    // Set before anything else, because the sheet names below are appended to it directly. The
    // prefix therefore has to end with its separator.
    m_strFilePath = fullPath ? fullPath : "";
    DictionaryHelper *dic = json();
    const int textures = dic->getArrayCount_json(document, "textures");
    for (int i = 0; i < textures; ++i) {
        const char *sheet = dic->getStringValueFromArray_json(document, "textures", i);
        // The sheets are loaded before the tree is built, so that sprite frames named in the
        // options can already be found in the cache.
        if (sheet)
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_strFilePath + sheet).c_str());
    }

    const float designWidth = dic->getFloatValue_json(document, "designWidth");
    const float designHeight = dic->getFloatValue_json(document, "designHeight");
    // Recorded before the tree is built, so the size is in place for code that asks for it while
    // the widgets are being read.
    storeDesignSize(fileName, designWidth, designHeight);

    Widget *widget = widgetFromJsonDictionary(dic->getSubDictionary_json(document, "widgetTree"));
    if (!widget)
        return nullptr;
    // A root that came out without a size takes the design size, for example 960 by 640. These are
    // the numbers from the file, not the window size that storeDesignSize may have stored instead.
    if (widget->getContentSize().equals(CCSizeZero))
        widget->setSize(CCSize(designWidth, designHeight));
    // Runs last because the actions are given the root and need the whole tree beneath it. A file
    // whose tree could not be built has returned already and registers no actions.
    ActionManager::shareManager()->initWithDictionary(fileName, dic->getSubDictionary_json(document, "animation"),
                                                      widget);
    return widget;
}

Widget *WidgetPropertiesReader0300::createWidget(const rapidjson::Value &document, const char *fullPath,
                                                 const char *fileName)
{
    return createWidgetFromJsonDocument(document, fullPath, fileName);
}

Widget *WidgetPropertiesReader0300::createWidgetFromBinary(StudioLoader *loader, stExpStudioNode *rootNode,
                                                           const char *fileName)
{
    if (!loader || !rootNode || !fileName)
        return nullptr;
    // The file name is resolved to a full path first, so that sheets are looked for in the
    // directory where the layout was actually found.
    m_strFilePath = GUIReader::directoryOf(CCFileUtils::sharedFileUtils()->fullPathForFilename(fileName));

    float designWidth = 0;
    float designHeight = 0;
    Widget *widget = nullptr;
    int count = 0;
    stExpStudioNode *members = childrenOf(loader, rootNode, count);
    // File order: textures and design sizes count only when they come before the tree.
    for (int i = 0; i < count; ++i) {
        stExpStudioNode *member = &members[i];
        const char *key = member->GetName(loader);
        if (std::strcmp(key, "textures") == 0) {
            int sheets = 0;
            stExpStudioNode *names = childrenOf(loader, member, sheets);
            for (int j = 0; j < sheets; ++j) {
                const std::string sheet = m_strFilePath + names[j].GetValue(loader);
                CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.c_str());
            }
        } else if (std::strcmp(key, "designWidth") == 0) {
            designWidth = readerTextToFloat(member->GetValue(loader));
        } else if (std::strcmp(key, "designHeight") == 0) {
            designHeight = readerTextToFloat(member->GetValue(loader));
        } else if (std::strcmp(key, "widgetTree") == 0) {
            // The size is settled at this point of the loop. With "designWidth" 960 before the
            // tree and "designHeight" 640 after it, the height is still 0 here and the window size
            // is stored.
            storeDesignSize(fileName, designWidth, designHeight);
            // A tree member that is not an object yields no widget, although the design size has
            // been recorded by then.
            if (member->GetType(loader) == rapidjson::kObjectType) {
                widget = widgetFromBinary(loader, member, 0);
                // Only panels take the design size here, whereas the JSON path gives it to any
                // root without a size.
                if (widget && dynamic_cast<ui::Layout *>(widget) && widget->getContentSize().equals(CCSizeZero))
                    widget->setSize(CCSize(designWidth, designHeight));
            }
        }
    }

    // A second pass, because the animation needs the finished root and its member may stand before
    // the tree in the file. The first member of that name is used and the search ends.
    if (widget) {
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(members[i].GetName(loader), "animation") == 0) {
                ActionManager::shareManager()->initWithBinary(fileName, widget, loader, &members[i]);
                break;
            }
        }
    }
    return widget;
}

// --- Current format: records ---------------------------------------------------------------------------------

Widget *WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value &data)
{
    return widgetFromJsonDictionary(data, 0);
}

Widget *WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value &data, int depth)
{
    // The root has depth 0 and a widget at kMaxTreeDepth is still built; one level further gives
    // null, and the caller leaves that branch out. This bounds the recursion however deep the file
    // nests.
    if (depth > kMaxTreeDepth)
        return nullptr;
    DictionaryHelper *dic = json();
    const char *classname = dic->getStringValue_json(data, "classname");
    const rapidjson::Value &options = dic->getSubDictionary_json(data, "options");
    Widget *widget = classname ? createGUI(classname) : nullptr;

    // The reader for the class's own name is tried first. A missing class name asks for plain
    // "Reader", which is harmless as the widget is null then and no options are applied.
    WidgetReaderProtocol *reader = createWidgetReaderProtocol(getWidgetReaderClassName(classname ? classname : ""));
    if (reader) {
        if (widget)
            setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
    } else {
        // A custom class, or one without a reader of its own name: the reader of what it derives from.
        reader = createWidgetReaderProtocol(getWidgetReaderClassName(widget));
        if (reader && widget) {
            setPropsForAllWidgetFromJsonDictionary(reader, widget, options);
            // The custom properties are JSON text held inside a string, so they need a parse of
            // their own. The iterative flag keeps deep nesting in that text from using up the call
            // stack, which the depth limit here does not cover.
            const char *custom = dic->getStringValue_json(options, "customProperty", "");
            rapidjson::Document customDocument;
            customDocument.Parse<rapidjson::kParseIterativeFlag>(custom);
            const rapidjson::Value nothing;
            // Comes after the standard options, so the callback sees a widget already set up and
            // can override it. Text that does not parse, empty text included, arrives as a JSON
            // null, and the callback has to cope with that.
            setPropsForAllCustomWidgetFromJsonDictionary(classname, widget,
                                                         customDocument.HasParseError() ? nothing : customDocument);
        }
    }

    // Children come after the widget's own options, in file order. Each child is complete with its
    // own subtree before it is attached, and a null child is passed over without stopping its
    // siblings.
    const int children = dic->getArrayCount_json(data, "children");
    for (int i = 0; i < children; ++i) {
        Widget *child = widgetFromJsonDictionary(dic->getSubDictionary_json(data, "children", i), depth + 1);
        if (child && widget)
            attachChild(widget, child);
    }
    return widget;
}

Widget *WidgetPropertiesReader0300::widgetFromBinary(StudioLoader *loader, stExpStudioNode *node)
{
    return widgetFromBinary(loader, node, 0);
}

Widget *WidgetPropertiesReader0300::widgetFromBinary(StudioLoader *loader, stExpStudioNode *node, int depth)
{
    if (!loader || !node || depth > kMaxTreeDepth)
        return nullptr;
    std::string classname;
    Widget *widget = nullptr;
    stExpStudioNode *childrenNode = nullptr;
    stExpStudioNode *optionsNode = nullptr;
    int count = 0;
    stExpStudioNode *members = childrenOf(loader, node, count);
    // This pass makes the widget and only notes where the options and children are. They are
    // handled after the loop because they need the widget, and the members may come in any order.
    for (int i = 0; i < count; ++i) {
        const char *key = members[i].GetName(loader);
        if (std::strcmp(key, "classname") == 0) {
            const char *value = members[i].GetValue(loader);
            // An empty class name counts as none: the widget stays null and no options are
            // applied.
            if (*value) {
                classname = value;
                widget = createGUI(classname);
            }
        } else if (std::strcmp(key, "children") == 0) {
            childrenNode = &members[i];
        } else if (std::strcmp(key, "options") == 0) {
            optionsNode = &members[i];
        }
    }

    WidgetReaderProtocol *reader = createWidgetReaderProtocol(getWidgetReaderClassName(classname));
    if (reader) {
        if (widget && optionsNode)
            setPropsForAllWidgetFromBinary(reader, widget, loader, optionsNode);
    } else {
        reader = createWidgetReaderProtocol(getWidgetReaderClassName(widget));
        if (reader && widget) {
            // The options may be missing altogether. The standard step is skipped then, while the
            // callback below still runs and gets a JSON null.
            if (optionsNode)
                setPropsForAllWidgetFromBinary(reader, widget, loader, optionsNode);
            std::string custom;
            int optionCount = 0;
            stExpStudioNode *options = childrenOf(loader, optionsNode, optionCount);
            for (int i = 0; i < optionCount; ++i) {
                if (std::strcmp(options[i].GetName(loader), "customProperty") == 0) {
                    // The first "customProperty" is copied out as text and parsed as in the JSON
                    // path, so callbacks receive the same kind of value from both formats.
                    custom = options[i].GetValue(loader);
                    break;
                }
            }
            rapidjson::Document customDocument;
            customDocument.Parse<rapidjson::kParseIterativeFlag>(custom.c_str());
            const rapidjson::Value nothing;
            setPropsForAllCustomWidgetFromJsonDictionary(classname, widget,
                                                         customDocument.HasParseError() ? nothing : customDocument);
        }
    }

    // The types are checked on two levels: the member has to be an array, and each element that is
    // not an object is skipped without ending the loop.
    if (childrenNode && childrenNode->GetType(loader) == rapidjson::kArrayType) {
        int childCount = 0;
        stExpStudioNode *children = childrenOf(loader, childrenNode, childCount);
        for (int i = 0; i < childCount; ++i) {
            if (children[i].GetType(loader) != rapidjson::kObjectType)
                continue;
            Widget *child = widgetFromBinary(loader, &children[i], depth + 1);
            if (child && widget)
                attachChild(widget, child);
        }
    }
    return widget;
}

// Which options are applied is up to the reader object; the null test lets callers pass a reader
// or widget that could not be made.
void WidgetPropertiesReader0300::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol *reader, Widget *widget,
                                                                        const rapidjson::Value &options)
{
    if (reader && widget)
        reader->setPropsFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromBinary(WidgetReaderProtocol *reader, Widget *widget,
                                                                StudioLoader *loader, stExpStudioNode *options)
{
    if (reader && widget)
        reader->setPropsFromBinary(widget, loader, options);
}

void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromJsonDictionary(const std::string &classType,
                                                                              Widget *widget,
                                                                              const rapidjson::Value &customOptions)
{
    GUIReader *guiReader = GUIReader::shareReader();
    const auto object = guiReader->getParseObjectMap().find(classType);
    const auto callback = guiReader->getParseCallBackMap().find(classType);
    // The target object and its member function are registered in separate maps under the same
    // class name, and both entries are needed. A custom class with only one of them keeps just its
    // standard properties.
    if (object == guiReader->getParseObjectMap().end() || callback == guiReader->getParseCallBackMap().end())
        return;
    // Calls the registered member function on the registered object, after ruling out null for
    // either.
    if (object->second && callback->second)
        (object->second->*(callback->second))(classType, widget, customOptions);
}

} // namespace extension
} // namespace tern2d
