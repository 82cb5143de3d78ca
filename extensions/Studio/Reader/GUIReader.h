// The entry through which UI layouts made with the second editor are loaded, from a JSON file or from a
// binary container: it resolves the file, keeps its directory as the base path of the layout's texture
// names, picks the widget-tree reader by the file's version and keeps each file's design size.
#pragma once

#include <map>
#include <string>

#include <rapidjson/document.h>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

class CCDictionary;

namespace ui {
class Widget;
}

namespace extension {

class WidgetPropertiesReader;

// A custom widget class's parse callback: (class name, widget, custom options).
typedef void (CCObject::*SEL_ParseEvent)(const std::string &, CCObject *, const rapidjson::Value &);

// One per process. Main thread only; loads must not overlap, since the property readers take the base
// path from here while a tree is built.
class GUIReader : public CCObject
{
public:
    GUIReader();
    virtual ~GUIReader();

    // Made on the first call, which registers the widgets and their readers with the object factory.
    static GUIReader *shareReader();
    // Destroys the reader outright; the next shareReader makes one with an empty design-size store.
    static void purge();

    // The root widget of the layout (autoreleased), or null.
    ui::Widget *widgetFromJsonFile(const char *fileName);
    ui::Widget *widgetFromBinaryFile(const char *fileName);

    // 1000·a + 100·b + 10·c + d of "a.b.c.d"; 0 for a text shorter than 7 characters. Missing parts count
    // 0, each part is its leading digits as atoi reads them, and the result saturates at the int range.
    int getVersionInteger(const char *version);

    // Kept as the text "{w,h}" under the name exactly as given, replacing an earlier entry.
    void storeFileDesignSize(const char *fileName, const CCSize &size);
    // The zero size for a name never stored.
    CCSize getFileDesignSize(const char *fileName) const;

    // The directory of the layout being (or last) read, with its trailing "/"; empty when its full path
    // has no "/".
    const std::string &getFilePath() const { return m_strFilePath; }
    void setFilePath(const std::string &path) { m_strFilePath = path; }

    // Custom widget classes: the property object and parse callback the tree builder hands a custom
    // class's "customProperty". Nothing in this system registers any, so lookups only read.
    const std::map<std::string, CCObject *> &getParseObjectMap() const { return _mapObject; }
    const std::map<std::string, SEL_ParseEvent> &getParseCallBackMap() const { return _mapParseSelector; }

    // The directory part of `fullPath` up to and including its last "/".
    static std::string directoryOf(const std::string &fullPath);

protected:
    // The reader of layouts older than version 250 (one per load, released by the caller).
    virtual WidgetPropertiesReader *createOldFormatReader();

private:
    std::string m_strFilePath;
    CCDictionary *_fileDesignSizes; // retained
    std::map<std::string, CCObject *> _mapObject;
    std::map<std::string, SEL_ParseEvent> _mapParseSelector;
};

} // namespace extension
} // namespace tern2d
