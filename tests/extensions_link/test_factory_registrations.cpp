// Linked against the static extensions library while naming nothing but the object factory and the
// widget base: every widget class must still be registered, and creatable, by name.
#include "Studio/Trigger/ObjectFactory.h"

#include "support/HeadlessDirector.h"

#include <gtest/gtest.h>

#include "Studio/GUI/BaseClasses/Widget.h"

using namespace tern2d;
using tern2d::extension::ObjectFactory;

namespace {

class FactoryRegistrationTest : public testsupport::HeadlessDirectorTest
{
};

TEST_F(FactoryRegistrationTest, EveryWidgetClassIsRegisteredWithoutBeingNamed)
{
    for (const char *name : {"Layout", "Button", "CheckBox", "ImageView", "ScrollView", "ListView", "PageView",
                             "Label", "LabelAtlas", "LabelBMFont", "TextField", "Slider", "LoadingBar"}) {
        ui::Widget *widget = ObjectFactory::getInstance()->createGUI(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getDescription(), name);
    }
    EXPECT_NE(ObjectFactory::getInstance()->createGUI("Panel"), nullptr);
}

} // namespace
