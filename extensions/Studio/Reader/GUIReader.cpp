/*
 * Loads a UI layout from a JSON file or a binary container and hands back its root widget. Both
 * load paths resolve the file name, store its directory as the base path, find the version, let a
 * properties reader build the tree and then release that reader. The base path has to be stored
 * before the tree is built, because the property readers fetch it from here. Creating the reader
 * also registers the widget and reader classes with the object factory, and design sizes are kept
 * by file name as text.
 */
#include "Studio/Reader/GUIReader.h"

#include <climits>
#include <cstdio>
#include <cstring>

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
#include "Studio/Reader/WidgetPropertiesReader.h"
#include "Studio/Reader/WidgetReader/ReaderNumbers.h"
#include "Studio/Reader/WidgetReader/ButtonReader/ButtonReader.h"
#include "Studio/Reader/WidgetReader/CheckBoxReader/CheckBoxReader.h"
#include "Studio/Reader/WidgetReader/SliderReader/SliderReader.h"
#include "Studio/Reader/WidgetReader/ImageViewReader/ImageViewReader.h"
#include "Studio/Reader/WidgetReader/LoadingBarReader/LoadingBarReader.h"
#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"
#include "Studio/Reader/WidgetReader/PageViewReader/PageViewReader.h"
#include "Studio/Reader/WidgetReader/ScrollViewReader/ScrollViewReader.h"
#include "Studio/Reader/WidgetReader/ListViewReader/ListViewReader.h"
#include "Studio/Reader/WidgetReader/LabelReader/LabelReader.h"
#include "Studio/Reader/WidgetReader/LabelAtlasReader/LabelAtlasReader.h"
#include "Studio/Reader/WidgetReader/LabelBMFontReader/LabelBMFontReader.h"
#include "Studio/Reader/WidgetReader/TextFieldReader/TextFieldReader.h"
#include "Studio/Reader/WidgetPropertiesReader0250.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCNS.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace tern2d {
namespace extension {

namespace {

// Owned through a plain pointer: null until `shareReader` runs, and null again after `purge`.
GUIReader *s_sharedReader = nullptr;

// The first version of the current layout format.
const int kCurrentFormatVersion = 250;

// One pair for the constructor to pass on: the name a class is looked up by and the function that
// makes an object of it.
struct Registration
{
    const char *name;
    ObjectFactory::Instance instance;
};

// The property readers and the widget classes a layout names, registered again here in case a link left
// a class's own static record out; the first registration of a name wins, so this changes nothing when
// they are present.
const Registration kRegistrations[] = {
    {"ButtonReader", &ButtonReader::createInstance},         {"CheckBoxReader", &CheckBoxReader::createInstance},
    {"SliderReader", &SliderReader::createInstance},         {"ImageViewReader", &ImageViewReader::createInstance},
    {"LoadingBarReader", &LoadingBarReader::createInstance}, {"LayoutReader", &LayoutReader::createInstance},
    {"PageViewReader", &PageViewReader::createInstance},     {"ScrollViewReader", &ScrollViewReader::createInstance},
    {"ListViewReader", &ListViewReader::createInstance},     {"LabelReader", &LabelReader::createInstance},
    {"LabelAtlasReader", &LabelAtlasReader::createInstance}, {"LabelBMFontReader", &LabelBMFontReader::createInstance},
    {"TextFieldReader", &TextFieldReader::createInstance},
    {"Button", &ui::Button::createInstance},         {"CheckBox", &ui::CheckBox::createInstance},
    {"ImageView", &ui::ImageView::createInstance},   {"Label", &ui::Label::createInstance},
    {"LabelAtlas", &ui::LabelAtlas::createInstance}, {"LabelBMFont", &ui::LabelBMFont::createInstance},
    {"LoadingBar", &ui::LoadingBar::createInstance}, {"Slider", &ui::Slider::createInstance},
    {"TextField", &ui::TextField::createInstance},   {"Layout", &ui::Layout::createInstance},
    {"ListView", &ui::ListView::createInstance},     {"PageView", &ui::PageView::createInstance},
    {"ScrollView", &ui::ScrollView::createInstance},
};

} // namespace

// The dictionary starts with the one reference `new` gives it, so it is not retained here; the
// destructor gives that reference back.
GUIReader::GUIReader() : _fileDesignSizes(new CCDictionary())
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    for (const Registration &registration : kRegistrations) {
        ObjectFactory::TInfo info;
        info._class = registration.name;
        info._fun = registration.instance;
        factory->registerType(info);
    }
}

GUIReader::~GUIReader()
{
    _fileDesignSizes->removeAllObjects();
    _fileDesignSizes->release();
}

GUIReader *GUIReader::shareReader()
{
    if (!s_sharedReader)
        s_sharedReader = new GUIReader();
    return s_sharedReader;
}

void GUIReader::purge()
{
    // Deleting null does nothing, so a purge before the first use has no effect. The object is
    // deleted whatever its reference count, so a pointer from `shareReader` must not be used after
    // this call.
    delete s_sharedReader;
    s_sharedReader = nullptr;
}

std::string GUIReader::directoryOf(const std::string &fullPath)
{
    // The slash is kept so that a texture name can be appended directly: "ui/main/menu.json" gives
    // "ui/main/", while "menu.json" gives an empty text.
    const size_t slash = fullPath.rfind('/');
    return slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
}

int GUIReader::getVersionInteger(const char *version)
{
    // Four one-digit parts and three dots make seven characters. A shorter text such as "0.2.5"
    // counts as 0 and so falls below the current format.
    if (!version || std::strlen(version) < 7)
        return 0;
    // Cut at the first three dots; a text with fewer has its missing parts count 0.
    const std::string text = version;
    std::string parts[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        if (start > text.size())
            break;
        // The last part is not cut at a dot but takes all the remaining text: "1.0.0.3.9" leaves
        // "3.9" there, which reads as 3.
        const size_t dot = i < 3 ? text.find('.', start) : std::string::npos;
        if (dot == std::string::npos) {
            parts[i] = text.substr(start);
            // One past the end makes the next pass leave the loop, so the parts not reached stay
            // empty. After a trailing dot `start` equals the size instead, which passes the test
            // and yields an empty part.
            start = text.size() + 1;
        } else {
            parts[i] = text.substr(start, dot - start);
            start = dot + 1;
        }
    }
    static const long long kWeights[4] = {1000, 100, 10, 1};
    // Summed in 64 bits because one part can already be near the int limit and is multiplied by up
    // to 1000. The clamping below has to come before the narrowing cast.
    long long total = 0;
    for (int i = 0; i < 4; ++i)
        total += kWeights[i] * readerTextToInt(parts[i].c_str());
    if (total > INT_MAX)
        return INT_MAX;
    if (total < INT_MIN)
        return INT_MIN;
    return static_cast<int>(total);
}

void GUIReader::storeFileDesignSize(const char *fileName, const CCSize &size)
{
    if (!fileName)
        return;
    // A design of 960 by 640 is stored as "{960.000000,640.000000}"; digits past the sixth decimal
    // are lost.
    _fileDesignSizes->setObject(CCString::createWithFormat("{%f,%f}", size.width, size.height), fileName);
}

CCSize GUIReader::getFileDesignSize(const char *fileName) const
{
    if (!fileName)
        return CCSizeZero;
    // The cast of a null pointer is null, so an unknown name and an entry that is not a string
    // both end in the zero size.
    CCString *stored = dynamic_cast<CCString *>(_fileDesignSizes->objectForKey(fileName));
    return stored ? CCSizeFromString(stored->getCString()) : CCSizeZero;
}

WidgetPropertiesReader *GUIReader::createOldFormatReader()
{
    // The caller receives the reference made by `new` and must release it. An override may answer
    // null, in which case `widgetFromJsonFile` loads nothing.
    return new WidgetPropertiesReader0250();
}

ui::Widget *GUIReader::widgetFromJsonFile(const char *fileName)
{
    // Empty text stands in for a null name, so that the path lookup and the error message still
    // have a string; `bytes` then stays null and the load ends in the error branch.
    const char *name = fileName ? fileName : "";
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(name);
    // Set before the file is read, so a load that fails still replaces the path of the earlier
    // layout.
    m_strFilePath = directoryOf(fullPath);

    unsigned long size = 0;
    unsigned char *bytes = fileName ? files->getFileData(fullPath.c_str(), "r", &size, true) : nullptr;
    // A file that begins with a zero byte is treated like an empty one. `delete[]` accepts null,
    // so one branch serves all three cases.
    if (!bytes || size == 0 || bytes[0] == 0) {
        delete[] bytes;
        std::printf("read json file[%s] error!\n", name);
        std::fflush(stdout);
        return nullptr;
    }
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    // The text now has its own copy, so the buffer can go here and no later return has to free it.
    delete[] bytes;

    // Iterative parsing: nesting costs heap, not native stack. Text that does not parse reads as a
    // document without members.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    const rapidjson::Value nothing;
    const rapidjson::Value &root = document.HasParseError() ? nothing : document;

    const char *version = DictionaryHelper::shareHelper()->getStringValue_json(root, "version");
    WidgetPropertiesReader *reader = nullptr;
    // A layout without a version counts as the old format, and so does text that failed to parse.
    // Version 250 itself is not below the limit and gets the newer reader.
    if (!version || getVersionInteger(version) < kCurrentFormatVersion)
        reader = createOldFormatReader();
    else
        reader = new WidgetPropertiesReader0300();
    if (!reader)
        return nullptr;
    ui::Widget *widget = reader->createWidget(root, m_strFilePath.c_str(), name);
    reader->release();
    return widget;
}

// There is no old-format path for containers: one without a version, or with a version below 250,
// gives null.
ui::Widget *GUIReader::widgetFromBinaryFile(const char *fileName)
{
    if (!fileName)
        return nullptr;
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(fileName);
    m_strFilePath = directoryOf(fullPath);

    unsigned long size = 0;
    unsigned char *bytes = files->getFileData(fullPath.c_str(), "rb", &size, true);
    if (!bytes || size == 0) {
        delete[] bytes;
        return nullptr;
    }
    ui::Widget *widget = nullptr;
    {
        // The loader reads the bytes in place, so it goes before they do.
        StudioLoader loader;
        stExpStudioNode *root = nullptr;
        if (loader.ReadStudioBinBuff(reinterpret_cast<char *>(bytes), size))
            root = loader.GetRootNode();
        // rapidjson numbers its types as the nodes do, 3 for an object and 4 for an array, so the
        // two compare directly. A container that did not open counts as 0, the null type, and is
        // skipped.
        const int rootType = root ? root->GetType(&loader) : 0;
        if (rootType == rapidjson::kObjectType || rootType == rapidjson::kArrayType) {
            std::string version;
            stExpStudioNode *children = root->GetChildArray(&loader);
            // A null child array forces the count to 0, so the loop cannot index through null.
            const int count = children ? root->GetChildNum() : 0;
            for (int i = 0; i < count; ++i) {
                if (std::strcmp(children[i].GetName(&loader), "version") == 0) {
                    // The first member with this name decides. If there is none, `version` stays
                    // empty and counts as 0.
                    version = children[i].GetValue(&loader);
                    break;
                }
            }
            if (getVersionInteger(version.c_str()) >= kCurrentFormatVersion) {
                WidgetPropertiesReader *reader = new WidgetPropertiesReader0300();
                widget = reader->createWidgetFromBinary(&loader, root, fileName);
                reader->release();
            }
        }
    }
    delete[] bytes;
    return widget;
}

} // namespace extension
} // namespace tern2d
