// The object factory: the static registrations of the widget classes, the old names the UI and scene
// files use, first-registration-wins and lookups that leave the registry as it was.
#include "Studio/Trigger/ObjectFactory.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "support/component/CCComponent.h"

using namespace tern2d;
using namespace tern2d::ui;
using tern2d::extension::ObjectFactory;

namespace {

// A component only this test registers, at run time: the scene components a later part of the engine
// registers statically keep their names in this shared test executable.
class StandInComponent : public CCComponent
{
public:
    static CCObject *createInstance()
    {
        StandInComponent *component = new StandInComponent();
        component->init();
        component->autorelease();
        return component;
    }
};

int g_created = 0;

CCObject *countingWidget()
{
    ++g_created;
    return Widget::create();
}

CCObject *otherWidget()
{
    return Layout::create();
}

class ObjectFactoryTest : public uitest::UiSceneTest
{
};

// Asked by name only, before this test touches any class: the registrations are made before main and
// hold in the static library.
TEST_F(ObjectFactoryTest, EveryWidgetNameIsRegisteredBeforeMain)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    EXPECT_EQ(factory, ObjectFactory::getInstance());
    for (const char *name : {"Layout", "Button", "CheckBox", "ImageView"}) {
        CCObject *object = factory->createObject(name);
        Widget *widget = dynamic_cast<Widget *>(object);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getDescription(), name);
        EXPECT_EQ(widget->retainCount(), 1u) << name << " is autoreleased";
    }
    // Each call makes a new widget.
    EXPECT_NE(factory->createObject("Button"), factory->createObject("Button"));
}

TEST_F(ObjectFactoryTest, OldWidgetNamesAreTranslatedOnlyByCreateGUI)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    EXPECT_NE(dynamic_cast<Layout *>(factory->createGUI("Panel")), nullptr);
    EXPECT_NE(dynamic_cast<Button *>(factory->createGUI("TextButton")), nullptr);
    EXPECT_NE(dynamic_cast<Layout *>(factory->createGUI("Layout")), nullptr);
    EXPECT_EQ(factory->createObject("Panel"), nullptr);
    EXPECT_EQ(factory->createObject("TextButton"), nullptr);
    EXPECT_EQ(factory->createGUI("NoSuchWidget"), nullptr);
    EXPECT_EQ(factory->createGUI(""), nullptr);
}

TEST_F(ObjectFactoryTest, TheFirstRegistrationOfANameWins)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    // A class registered before main keeps its name.
    ObjectFactory::TInfo intruder("Button", &otherWidget);
    EXPECT_NE(dynamic_cast<Button *>(factory->createGUI("Button")), nullptr);

    ObjectFactory::TInfo first("Factory.FirstWins", &countingWidget);
    ObjectFactory::TInfo second("Factory.FirstWins", &otherWidget);
    g_created = 0;
    CCObject *made = factory->createObject("Factory.FirstWins");
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(dynamic_cast<Layout *>(made), nullptr);
}

// A name asked for before its class registered is not remembered as unknown.
TEST_F(ObjectFactoryTest, ALookupInsertsNothing)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    EXPECT_EQ(factory->createObject("Factory.Late"), nullptr);
    EXPECT_EQ(factory->createGUI("Factory.Late"), nullptr);
    ObjectFactory::TInfo late("Factory.Late", &countingWidget);
    g_created = 0;
    EXPECT_NE(factory->createObject("Factory.Late"), nullptr);
    EXPECT_EQ(g_created, 1);

    // A record without a function creates nothing.
    ObjectFactory::TInfo empty;
    empty._class = "Factory.Empty";
    factory->registerType(empty);
    EXPECT_EQ(factory->createObject("Factory.Empty"), nullptr);
}

TEST_F(ObjectFactoryTest, CopiedRecordsDoNotRegister)
{
    ObjectFactory::TInfo record;
    record._class = "Factory.Copied";
    record._fun = &countingWidget;
    ObjectFactory::TInfo copy(record);
    ObjectFactory::TInfo assigned;
    assigned = record;
    EXPECT_EQ(copy._class, "Factory.Copied");
    EXPECT_EQ(assigned._fun, &countingWidget);
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Factory.Copied"), nullptr);
}

// Each scene name asked for must create what the name it translates to creates. A stand-in takes a
// component name only when no class has registered it.
TEST_F(ObjectFactoryTest, SceneNamesAreTranslatedToTheirComponents)
{
    ObjectFactory *factory = ObjectFactory::getInstance();
    static ObjectFactory::TInfo *standIns[4] = {};
    const char *components[] = {"CCComRender", "CCComAudio", "CCComController", "CCComAttribute"};
    for (int i = 0; i < 4; ++i) {
        if (!factory->createObject(components[i]) && !standIns[i]) {
            standIns[i] = new ObjectFactory::TInfo(components[i], &StandInComponent::createInstance);
        }
    }
    const std::pair<const char *, const char *> table[] = {
        {"CCSprite", "CCComRender"},          {"CCTMXTiledMap", "CCComRender"},
        {"CCParticleSystemQuad", "CCComRender"}, {"CCArmature", "CCComRender"},
        {"GUIComponent", "CCComRender"},      {"CCComAudio", "CCComAudio"},
        {"CCBackgroundAudio", "CCComAudio"},  {"CCComController", "CCComController"},
        {"CCComAttribute", "CCComAttribute"}, {"CCComRender", "CCComRender"},
    };
    for (const auto &entry : table) {
        CCComponent *component = factory->createComponent(entry.first);
        CCObject *expected = factory->createObject(entry.second);
        ASSERT_NE(component, nullptr) << entry.first;
        ASSERT_NE(expected, nullptr) << entry.second;
        EXPECT_EQ(typeid(*component), typeid(*expected)) << entry.first;
    }
    if (standIns[0]) {
        EXPECT_NE(dynamic_cast<StandInComponent *>(factory->createComponent("CCArmature")), nullptr);
    }
    EXPECT_EQ(factory->createComponent("CCScene"), nullptr);
    // A widget is no component.
    EXPECT_EQ(factory->createComponent("Layout"), nullptr);
}

} // namespace
