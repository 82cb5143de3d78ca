#pragma once

// What the UI layout reader tests share: a running scene whose file lookup finds tests/fixtures/, a
// scratch directory for layouts written by the test, and binary twins of JSON layouts made with the
// container writer.
#include "UiTestSupport.h"

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"

namespace uitest {

// A widget class registered by these tests as "TestPlainWidget": it has no reader of its own name, so the
// common reader "WidgetReader" reads it.
class PlainWidget : public tern2d::ui::Widget
{
public:
    static tern2d::CCObject *createInstance();
};

class UiReaderTest : public UiSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `text` as the file `name` in the scratch directory; its absolute path.
    std::string writeFile(const std::string &name, const std::string &text);
    // Writes the binary container of the JSON text as `name`; its absolute path.
    std::string writeBinary(const std::string &name, const std::string &json);
    // The same with a header that starts as the editor's does, with a byte other than 0 (readers refuse a
    // file whose first byte is 0 before they open it).
    std::string writeEditorBinary(const std::string &name, const std::string &json);

    // The layout loaded from a JSON text, and from its binary twin.
    tern2d::ui::Widget *loadJson(const std::string &json, const std::string &name = "layout.json");
    tern2d::ui::Widget *loadBinary(const std::string &json, const std::string &name = "layout.csb");

    // The one child of a 10 x 10 root panel, read from the record with the class and options in the JSON
    // form or in the binary form (a root of its own would take the design size when its size is 0).
    tern2d::ui::Widget *readChild(bool binary, const std::string &classname, const std::string &options);

    controltest::ScratchDir scratch{"ui_reader"};
    std::string fixtureRoot;
};

// A one-widget layout of the current format whose root record has the class and the options (a JSON
// object text).
std::string layoutOf(const std::string &classname, const std::string &options, const std::string &children = "[]");

} // namespace uitest
