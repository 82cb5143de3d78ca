// The default class loaders: documents of layers, sprites, labels, menus, controls, nine-slice sprites,
// scroll views, particles and embedded documents read through the shared library with an owner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBFileLoader.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCControlButtonLoader.h"
#include "CCBReader/CCLabelBMFontLoader.h"
#include "CCBReader/CCLabelTTFLoader.h"
#include "CCBReader/CCLayerColorLoader.h"
#include "CCBReader/CCLayerGradientLoader.h"
#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCMenuItemImageLoader.h"
#include "CCBReader/CCMenuLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCBReader/CCParticleSystemQuadLoader.h"
#include "CCBReader/CCScale9SpriteLoader.h"
#include "CCBReader/CCScrollViewLoader.h"
#include "CCBReader/CCSpriteLoader.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCString.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCBWriter.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace testsupport;

namespace {

// Bit 5, value 32, of the control event mask. It is written into the button's record and later
// sent to the button, so both sides of the test use the same number.
const uint32_t kTouchUpInside = 1 << 5;
// The numeric OpenGL blend factors as a document stores them, which spares the test a GL header.
const unsigned int kGLOne = 1, kGLSrcAlpha = 0x0302, kGLOneMinusSrcAlpha = 0x0303;

std::string fixture(const std::string &name)
{
    return fixturePath("ccb/" + name);
}

// The document's owner: takes outlets by name and answers the two selectors it has.
class Owner : public CCObject, public CCBSelectorResolver, public CCBMemberVariableAssigner
{
public:
    // Plain pointers without a retain. They stay valid because the fixture keeps the root of each
    // graph it reads until TearDown().
    std::map<std::string, CCNode *> outlets;
    int starts = 0;
    int presses = 0;
    unsigned int pressEvent = 0;

    void onStart(CCObject *) { ++starts; }
    void onPress(CCObject *, unsigned int event)
    {
        ++presses;
        pressEvent = event;
    }

    SEL_MenuHandler onResolveCCBCCMenuItemSelector(CCObject *, const char *name) override
    {
        // Null for any other name, so a record with a misspelled selector would leave its item
        // without a target, and the count in starts would show it.
        return std::string(name) == "onStart" ? menu_selector(Owner::onStart) : nullptr;
    }
    SEL_CallFuncN onResolveCCBCCCallFuncSelector(CCObject *, const char *) override { return nullptr; }
    SEL_CCControlHandler onResolveCCBCCControlSelector(CCObject *, const char *name) override
    {
        return std::string(name) == "onPress" ? cccontrol_selector(Owner::onPress) : nullptr;
    }
    bool onAssignCCBMemberVariable(CCObject *, const char *name, CCNode *node) override
    {
        // A second node under the same name replaces the first, so the size of the map counts
        // distinct names. Returning true tells the reader that the outlet has been taken.
        outlets[name] = node;
        return true;
    }
};

// A game's own layer class read through a loader derived from a default one: takes custom properties.
class Panel : public CCLayer, public CCBMemberVariableAssigner
{
public:
    std::map<std::string, std::string> custom;

    // Declines outlets, since the nodes of the test document name the owner as their target and
    // not the root.
    bool onAssignCCBMemberVariable(CCObject *, const char *, CCNode *) override { return false; }
    bool onAssignCCBCustomProperty(CCObject *, const char *name, CCBValue *value) override
    {
        // Strings are stored as they are and any other kind is read as an integer and turned into
        // decimal text, so the record "hp" with 7 is found as "7". Only integer and string
        // properties are used with it here.
        custom[name] = value->getType() == CCBValue::kStringValue ? value->getStringValue()
                                                                   : std::to_string(value->getIntValue());
        return true;
    }
};

// Only the creation of the node is replaced. The layer properties, such as "isTouchEnabled", are
// still handled by the inherited loader, while names it does not know reach the panel as custom
// properties.
class PanelLoader : public CCLayerLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        Panel *panel = new Panel();
        panel->init();
        // Returned autoreleased, as a create() function would, so the loader keeps no reference of
        // its own.
        panel->autorelease();
        return panel;
    }
};

// Loaders registered for classes they do not make: their own properties do not fit the node.
class ImposterSpriteLoader : public CCSpriteLoader
{
protected:
    // A plain node is neither a sprite nor coloured, so the colour, flip and frame handlers that
    // the loader inherits all meet a node they cannot cast.
    CCNode *createCCNode(CCNode *, CCBReader *) override { return CCNode::create(); }
};

class ImposterButtonLoader : public CCControlButtonLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override { return CCLayer::create(); }
};

// Gives nullptr for a null parent, an index past the end or a child of another class, so callers
// can assert on the result alone. The unsigned index also covers count - 1 on a node without
// children: 0 - 1 wraps to the largest value and is refused.
template <class T>
T *childAs(CCNode *node, unsigned int index)
{
    if (!node || index >= node->getChildrenCount())
        return nullptr;
    return dynamic_cast<T *>(static_cast<CCNode *>(node->getChildren()->objectAtIndex(index)));
}

// Gives each test a fresh loader library, an owner and a scratch directory for embedded documents.
// What read() returns is held in keep until TearDown(), so tests may use plain pointers into the
// graph.
class CCBLoadersTest : public HeadlessDirectorTest
{
protected:
    // The same 128 x 96 that read() passes as the document's parent size, so sizes given in
    // percent fill the surface.
    std::pair<int, int> surfaceSize() const override { return {128, 96}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        // The library is shared by the whole process. Purging before fetching it makes sure that
        // loaders registered by an earlier test are gone and that only the defaults are present.
        CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
        library = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
        owner = new Owner();
        char pattern[] = "/tmp/ccbloadersXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    void TearDown() override
    {
        for (CCObject *kept : keep) {
            // Stops the actions and scheduled callbacks of the graph before its reference is
            // dropped. Otherwise the action manager or the scheduler could keep a node alive into
            // the next test.
            if (CCNode *node = dynamic_cast<CCNode *>(kept))
                node->cleanup();
            kept->release();
        }
        // Comes after the loop, because menu items and buttons in the kept graphs hold selectors
        // on the owner.
        owner->release();
        // Loaders registered by a test go with the library.
        CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
        std::filesystem::remove_all(scratch);
        HeadlessDirectorTest::TearDown();
    }

    // Takes over the reference of a loader fresh from new: the library keeps its own and the
    // caller's is released here. Callers must not release or use the loader afterwards.
    void registerLoader(const char *name, CCNodeLoader *loader)
    {
        library->registerCCNodeLoader(name, loader);
        loader->release();
    }

    // Reads with a fresh reader, kept with the root for the rest of the test.
    CCNode *read(const std::vector<uint8_t> &bytes, CCObject *withOwner = nullptr, CCSize size = CCSize(128, 96))
    {
        // A reader gathers state while it reads, such as the sheets it has loaded and its
        // animation manager. A new one for each read keeps the results apart, and the member lets
        // a test question the latest.
        reader = new CCBReader(library);
        // Stored before the read, so the reader is released in TearDown() even when reading fails
        // and no root comes back.
        keep.push_back(reader);
        CCData *data = new CCData(bytes.data(), bytes.size());
        CCNode *root = reader->readNodeGraphFromData(data, withOwner, size);
        data->release();
        if (root) {
            // The root arrives without a reference for the caller, so it is retained here to match
            // the release in TearDown().
            root->retain();
            keep.push_back(root);
        }
        return root;
    }

    // Reads and returns the log as well.
    CCNode *readLogged(const std::vector<uint8_t> &bytes, std::string &log)
    {
        // GoogleTest allows one stdout capture at a time, so a test must not call this while it is
        // capturing by itself.
        testing::internal::CaptureStdout();
        CCNode *root = read(bytes);
        log = testing::internal::GetCapturedStdout();
        return root;
    }

    std::string writeFile(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        const std::string path = scratch + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement. The file is
        // thus flushed and closed before its path is returned and a reader can open it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    CCNodeLoaderLibrary *library = nullptr;
    Owner *owner = nullptr;
    CCBReader *reader = nullptr;
    // One reference per entry. For each successful read the reader comes first and then the root,
    // and they are released in that order.
    std::vector<CCObject *> keep;
    std::string scratch;
};

// A document of one record of `className` with the properties `writeProps` writes (it writes the counts).
std::vector<uint8_t> single(const std::string &className, const std::function<void(CCBWriter &)> &writeProps)
{
    CCBWriter w;
    // No timelines, -1 for no timeline that starts by itself, then the record of the root with no
    // animated timelines. The order is fixed by the format, as the reader has only the position in
    // the stream to go by.
    w.u(0).s(-1).node(className).u(0);
    writeProps(w);
    // The number of children, which closes a record. Leaving it out would end the document too
    // early.
    w.u(0);
    return w.document();
}

std::vector<uint8_t> bare(const std::string &className)
{
    return single(className, [](CCBWriter &w) { w.props(0); });
}

TEST_F(CCBLoadersTest, TheSharedLibraryHoldsTheFourteenDefaultLoaders)
{
    // Pairs a registered name with a test for the loader and one for the node that it makes. A
    // loader could be of the right class and still create the wrong node, so both are checked.
    struct Case
    {
        const char *name;
        std::function<bool(CCNodeLoader *)> loaderIs;
        std::function<bool(CCNode *)> nodeIs;
    };
// Builds the two cast checks from class names. It has to be a macro because the classes differ
// from row to row, and it is undefined again right after the table.
#define CASE(name, Loader, Node)                                                                                   \
    Case{name, [](CCNodeLoader *l) { return dynamic_cast<Loader *>(l) != nullptr; },                              \
         [](CCNode *n) { return dynamic_cast<Node *>(n) != nullptr; }}
    const Case cases[] = {
        CASE("CCNode", CCNodeLoader, CCNode),
        CASE("CCLayer", CCLayerLoader, CCLayer),
        CASE("CCLayerColor", CCLayerColorLoader, CCLayerColor),
        CASE("CCLayerGradient", CCLayerGradientLoader, CCLayerGradient),
        CASE("CCSprite", CCSpriteLoader, CCSprite),
        CASE("CCLabelBMFont", CCLabelBMFontLoader, CCLabelBMFont),
        CASE("CCLabelTTF", CCLabelTTFLoader, CCLabelTTF),
        CASE("CCScale9Sprite", CCScale9SpriteLoader, CCScale9Sprite),
        CASE("CCScrollView", CCScrollViewLoader, CCScrollView),
        CASE("CCBFile", CCBFileLoader, CCBFile),
        CASE("CCMenu", CCMenuLoader, CCMenu),
        CASE("CCMenuItemImage", CCMenuItemImageLoader, CCMenuItemImage),
        CASE("CCControlButton", CCControlButtonLoader, CCControlButton),
        CASE("CCParticleSystemQuad", CCParticleSystemQuadLoader, CCParticleSystemQuad),
    };
#undef CASE
    // The loop below catches a missing loader, while the size also catches an extra one. A new
    // default loader needs a row above, this number and the test's name changed together.
    EXPECT_EQ(library->size(), 14u);
    for (const Case &c : cases) {
        CCNodeLoader *loader = library->getCCNodeLoader(c.name);
        // Stops the test, since the next check would otherwise be made on a null loader.
        ASSERT_NE(loader, nullptr) << c.name;
        EXPECT_TRUE(c.loaderIs(loader)) << c.name;
        CCNode *root = read(bare(c.name));
        EXPECT_TRUE(root && c.nodeIs(root)) << c.name;
    }
    // The two bases of menu items and controls are never registered.
    EXPECT_EQ(library->getCCNodeLoader("CCMenuItem"), nullptr);
    EXPECT_EQ(library->getCCNodeLoader("CCControl"), nullptr);
}

// An embedded document: a sprite showing a frame of the sheet.
std::vector<uint8_t> badgeDocument()
{
    CCBWriter w;
    w.u(0).s(-1).node("CCSprite").u(0).props(2);
    w.prop(kCCBSpriteFrame, "displayFrame").frame(fixture("sheet.plist"), "blue.png");
    // Differs on purpose from the placeholder, which has no rotation. The test that embeds this
    // document expects 0, so 15 would show that the embedded root's own value had survived.
    w.prop(kCCBDegrees, "rotation").f(15);
    w.u(0);
    return w.document();
}

// A scroll view's content: a colour layer taller than the view.
std::vector<uint8_t> listDocument()
{
    CCBWriter w;
    w.u(0).s(-1).node("CCLayerColor").u(0).props(3);
    // At 60 x 120 it is larger than both views that show it, 50 x 40 and 24 x 30, so a container
    // size can be told from a view size.
    w.prop(kCCBSize, "contentSize").f(60).f(120).u(0);
    w.prop(kCCBColor3, "color").color3(200, 200, 80);
    w.prop(kCCBByte, "opacity").byte(255);
    w.u(0);
    return w.document();
}

TEST_F(CCBLoadersTest, DocumentOfEveryClassReachesItsOwner)
{
    // Must be registered before the read, as the root record below names this class.
    registerLoader("Panel", new PanelLoader());
    const std::string sheet = fixture("sheet.plist");
    // The files end in .ccbi while the records that refer to them say .ccb, so the reader has to
    // swap the extension to find them.
    writeFile("badge.ccbi", badgeDocument());
    writeFile("list.ccbi", listDocument());

    CCBWriter w;
    // One timeline of 1 s named "pulse" with id 0 and nothing chained, then empty callback and
    // sound channels, then -1 so that it does not start by itself. That is why the sprite can be
    // checked with its document opacity of 200 and not the 10 of the first keyframe.
    w.u(1).sequence(1, "pulse", 0, -1).u(0).u(0).s(-1);
    w.node("Panel").u(0).props(4);
    w.prop(kCCBSize, "contentSize").f(128).f(96).u(0);
    // Neither "hp" nor the "motto" after it is a layer property, so both are expected in the
    // panel's custom map and not in the log as unknown names.
    w.prop(kCCBInteger, "hp").s(7);
    w.prop(kCCBString, "motto").str("onward");
    w.prop(kCCBCheck, "isTouchEnabled").flag(true);
    // Has to equal the number of child records that follow, numbered 0 to 12. The item inside the
    // menu is not counted here, because it belongs to the menu's own count.
    w.u(13);
    // 0: background
    w.node("CCLayerColor", 2, "background").u(0).props(4);
    // The trailing 1 makes this a percentage of the parent: 100 percent of the panel's 128 is the
    // width of 128 checked below. The 0 after other sizes means plain units.
    w.prop(kCCBSize, "contentSize").f(100).f(100).u(1);
    w.prop(kCCBColor3, "color").color3(20, 30, 40);
    w.prop(kCCBByte, "opacity").byte(250);
    w.prop(kCCBBlendFunc, "blendFunc").blendFunc(kGLOne, kGLOneMinusSrcAlpha);
    w.u(0);
    // 1: a gradient strip
    w.node("CCLayerGradient", 2, "shade").u(0).props(6);
    w.prop(kCCBSize, "contentSize").f(128).f(24).u(0);
    w.prop(kCCBColor3, "startColor").color3(255, 0, 0);
    w.prop(kCCBColor3, "endColor").color3(0, 0, 255);
    w.prop(kCCBByte, "startOpacity").byte(255);
    w.prop(kCCBByte, "endOpacity").byte(64);
    w.prop(kCCBPoint, "vector").pair(1, 0);
    w.u(0);
    // 2: a sprite of the sheet whose opacity and frame the timeline animates
    w.node("CCSprite", 2, "hero").u(1).u(0).u(2);
    // One animated property: its name, its type, two keyframes, and then time, easing and value
    // for each. Opacity goes from 10 at 0 s to 255 at 1 s. Both differ from the 200 below, so a
    // mix-up of keyframe and base value would show.
    w.str("opacity").u(kCCBByte).u(2).f(0).u(1).byte(10).f(1).u(1).byte(255);
    // A single keyframe at 0.5 s with the other picture of the sheet, so that the base frame can
    // be told from the animated one by its rectangle.
    w.str("displayFrame").u(kCCBSpriteFrame).u(1).f(0.5f).u(1).frame(sheet, "blue.png");
    w.props(4);
    w.prop(kCCBPosition, "position").pair(20, 60).u(0);
    w.prop(kCCBSpriteFrame, "displayFrame").frame(sheet, "red.png");
    w.prop(kCCBByte, "opacity").byte(200);
    // Horizontal first, then vertical. The two flags differ so that swapped reads would be
    // noticed.
    w.prop(kCCBFlip, "flip").flag(false).flag(true);
    w.u(0);
    // 3: a sprite of a whole image
    w.node("CCSprite", 2, "stamp").u(0).props(1);
    w.prop(kCCBSpriteFrame, "displayFrame").frame("", fixture("square.png"));
    w.u(0);
    // 4: a bitmap-font label
    w.node("CCLabelBMFont", 2, "score").u(0).props(3);
    w.prop(kCCBFntFile, "fntFile").str(fixture("tiny.fnt"));
    w.prop(kCCBText, "string").str("AB");
    w.prop(kCCBColor3, "color").color3(0, 255, 0);
    w.u(0);
    // 5: a text label; its second "string" is for another platform
    w.node("CCLabelTTF", 2, "caption").u(0).props(8);
    w.prop(kCCBFontTTF, "fontName").str("Sans");
    w.prop(kCCBFloatScale, "fontSize").f(12).u(0);
    w.prop(kCCBText, "string").str("Hi");
    // 1 is centred horizontally and 2 on the next line is the bottom, both of them unlike the
    // defaults of left and top that PropertiesThatDoNotFitAreSkipped checks.
    w.prop(kCCBIntegerLabeled, "horizontalAlignment").s(1);
    w.prop(kCCBIntegerLabeled, "verticalAlignment").s(2);
    w.prop(kCCBSize, "dimensions").f(60).f(20).u(0);
    w.prop(kCCBColor3, "color").color3(1, 2, 3);
    // The third argument gives the record a platform. It comes after the first "string", so it
    // would win if it were applied, and its value must still be read off the stream for the next
    // record to line up.
    w.prop(kCCBText, "string", 2).str("Dropped");
    w.u(0);
    // 6: a menu with one image item
    w.node("CCMenu", 2, "menu").u(0).props(1);
    w.prop(kCCBPosition, "position").pair(0, 0).u(0);
    // The menu's child count. The item's record follows directly, and its own closing 0 ends both,
    // since a parent has no end mark of its own.
    w.u(1);
    w.node("CCMenuItemImage", 2, "start").u(0).props(4);
    w.prop(kCCBSpriteFrame, "normalSpriteFrame").frame(sheet, "blue.png");
    w.prop(kCCBSpriteFrame, "selectedSpriteFrame").frame(sheet, "red.png");
    // The 2 names the owner as the target, as it does for outlets. A 1 stands for the document
    // root, as used in the script documents further down.
    w.prop(kCCBBlock, "block").block("onStart", 2);
    w.prop(kCCBCheck, "isEnabled").flag(true);
    w.u(0);
    // 7: a button
    w.node("CCControlButton", 2, "ok").u(0).props(10);
    // The number after the bar picks the control state: 1 normal, 2 highlighted, 3 disabled. Only
    // some states are given for each property, so that falling back to the normal state can be
    // checked too.
    w.prop(kCCBString, "title|1").str("OK");
    w.prop(kCCBString, "title|3").str("No");
    w.prop(kCCBFontTTF, "titleTTF|1").str("Sans");
    w.prop(kCCBFloatScale, "titleTTFSize|1").f(10).u(0);
    w.prop(kCCBColor3, "titleColor|2").color3(255, 255, 0);
    w.prop(kCCBSpriteFrame, "backgroundSpriteFrame|1").frame(sheet, "red.png");
    w.prop(kCCBSize, "preferedSize").f(40).f(20).u(0);
    w.prop(kCCBCheck, "zoomOnTouchDown").flag(false);
    w.prop(kCCBPoint, "labelAnchorPoint").pair(0, 0.5f);
    // Selector, target and the mask of events that trigger it. The button should call the owner
    // for touch up inside only.
    w.prop(kCCBBlockCCControl, "ccControl").controlBlock("onPress", 2, kTouchUpInside);
    w.u(0);
    // 8: a nine-slice sprite
    w.node("CCScale9Sprite", 2, "frame").u(0).props(7);
    w.prop(kCCBSpriteFrame, "spriteFrame").frame(sheet, "red.png");
    // Four different insets, so that one stored on the wrong side would be noticed.
    w.prop(kCCBFloat, "insetLeft").f(2);
    w.prop(kCCBFloat, "insetTop").f(3);
    w.prop(kCCBFloat, "insetRight").f(4);
    w.prop(kCCBFloat, "insetBottom").f(5);
    // Written before "preferedSize" and far smaller. The width of 30 expected later shows that
    // this record leaves no trace on the sprite.
    w.prop(kCCBSize, "contentSize").f(1).f(1).u(0);
    w.prop(kCCBSize, "preferedSize").f(30).f(20).u(0);
    w.u(0);
    // 9: a scroll view whose container is another document
    w.node("CCScrollView", 2, "scroller").u(0).props(6);
    // For a scroll view this record sets the visible area. The size of the content comes from the
    // container document, which is why 40 and 120 are both checked as heights later.
    w.prop(kCCBSize, "contentSize").f(50).f(40).u(0);
    w.prop(kCCBCheck, "clipsToBounds").flag(true);
    w.prop(kCCBCheck, "bounces").flag(false);
    w.prop(kCCBIntegerLabeled, "direction").s(1);
    w.prop(kCCBFloat, "scale").f(0.5f);
    w.prop(kCCBCCBFile, "container").str(scratch + "/list.ccb");
    w.u(0);
    // 10: particles
    w.node("CCParticleSystemQuad", 2, "sparks").u(0).props(9);
    // 1 selects radius mode. The gravity further down belongs to the other mode but is still
    // expected to be stored, so the order of these records must not decide whether a value is
    // kept.
    w.prop(kCCBIntegerLabeled, "emitterMode").s(1);
    w.prop(kCCBInteger, "totalParticles").s(20);
    w.prop(kCCBFloatVar, "life").pair(2, 0.5f);
    w.prop(kCCBFloatVar, "rotatePerSecond").pair(90, 10);
    // The base colour comes first and its variance second. Green is set only in the base and blue
    // only in the variance, so the two cannot be confused.
    w.prop(kCCBColor4FVar, "startColor").color4FVar({1, 0.5f, 0, 1}, {0, 0, 0.5f, 0});
    w.prop(kCCBPoint, "gravity").pair(0, -10);
    w.prop(kCCBFloat, "emissionRate").f(5);
    w.prop(kCCBTexture, "texture").str(fixture("square.png"));
    w.prop(kCCBBlendFunc, "blendFunc").blendFunc(kGLSrcAlpha, kGLOne);
    w.u(0);
    // 11, 12: placeholders of a document that reads and of one that is missing
    w.node("CCBFile", 2, "badge").u(0).props(3);
    w.prop(kCCBPosition, "position").pair(90, 70).u(0);
    // Set on the placeholder and expected on the sprite that replaces it, whose own document gives
    // no tag.
    w.prop(kCCBInteger, "tag").s(5);
    w.prop(kCCBCCBFile, "ccbFile").str(scratch + "/badge.ccb");
    w.u(0);
    w.node("CCBFile", 2, "ghost").u(0).props(2);
    w.prop(kCCBInteger, "tag").s(6);
    // No such file is written in the scratch directory. The read of the whole document must go on
    // regardless, leaving this placeholder where it is.
    w.prop(kCCBCCBFile, "ccbFile").str(scratch + "/missing.ccb");
    w.u(0);

    CCNode *root = read(w.document(), owner);
    Panel *panel = dynamic_cast<Panel *>(root);
    ASSERT_NE(panel, nullptr);
    // Stops here on a wrong count, because an extra or lost child would shift the indices used
    // below.
    ASSERT_EQ(panel->getChildrenCount(), 13u);
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->custom, (std::map<std::string, std::string>{{"hp", "7"}, {"motto", "onward"}}));

    // Every outlet reached the owner as the class its record names.
    auto outlet = [&](const char *name) { return owner->outlets.count(name) ? owner->outlets[name] : nullptr; };
    // The 13 children and the menu item make 14, as the panel itself has no outlet name. The
    // lambda above asks count() first, since indexing the map with a missing name would add an
    // entry and falsify this number.
    EXPECT_EQ(owner->outlets.size(), 14u);
    CCLayerColor *background = dynamic_cast<CCLayerColor *>(outlet("background"));
    CCLayerGradient *shade = dynamic_cast<CCLayerGradient *>(outlet("shade"));
    CCSprite *hero = dynamic_cast<CCSprite *>(outlet("hero"));
    CCSprite *stamp = dynamic_cast<CCSprite *>(outlet("stamp"));
    CCLabelBMFont *score = dynamic_cast<CCLabelBMFont *>(outlet("score"));
    CCLabelTTF *caption = dynamic_cast<CCLabelTTF *>(outlet("caption"));
    CCMenu *menu = dynamic_cast<CCMenu *>(outlet("menu"));
    CCMenuItemImage *start = dynamic_cast<CCMenuItemImage *>(outlet("start"));
    CCControlButton *ok = dynamic_cast<CCControlButton *>(outlet("ok"));
    CCScale9Sprite *frame = dynamic_cast<CCScale9Sprite *>(outlet("frame"));
    CCScrollView *scroller = dynamic_cast<CCScrollView *>(outlet("scroller"));
    CCParticleSystemQuad *sparks = dynamic_cast<CCParticleSystemQuad *>(outlet("sparks"));
    // One assertion for all the casts, so the checks below can use the pointers without testing
    // each of them.
    ASSERT_TRUE(background && shade && hero && stamp && score && caption && menu && start && ok && frame && scroller &&
                sparks);
    EXPECT_EQ(background, childAs<CCLayerColor>(panel, 0));
    EXPECT_EQ(start, childAs<CCMenuItemImage>(menu, 0));

    EXPECT_FLOAT_EQ(background->getContentSize().width, 128); // percent of the panel
    EXPECT_EQ(background->getColor().b, 40);
    EXPECT_EQ(background->getOpacity(), 250);
    EXPECT_EQ(background->getBlendFunc().src, kGLOne);
    EXPECT_EQ(shade->getEndColor().b, 255);
    EXPECT_EQ(shade->getEndOpacity(), 64);
    EXPECT_FLOAT_EQ(shade->getVector().x, 1);

    // Frames of one sheet (handed to the frame cache once by this reader) and of a whole image.
    EXPECT_EQ(reader->getLoadedSpriteSheet(), std::set<std::string>{sheet});
    // The red picture starts at x = 0 of the sheet and the blue one at x = 16, which is how the
    // checks below tell the two frames apart.
    EXPECT_FLOAT_EQ(hero->getTextureRect().origin.x, 0);
    EXPECT_FLOAT_EQ(hero->getContentSize().width, 16);
    EXPECT_EQ(hero->getOpacity(), 200);
    EXPECT_TRUE(hero->isFlipY());
    EXPECT_FLOAT_EQ(stamp->getContentSize().width, 12);
    CCSprite *normal = dynamic_cast<CCSprite *>(start->getNormalImage());
    ASSERT_NE(normal, nullptr);
    // Pictures of one sheet must share its texture, which would fail if a picture were loaded on
    // its own.
    EXPECT_EQ(normal->getTexture(), hero->getTexture());
    EXPECT_FLOAT_EQ(normal->getTextureRect().origin.x, 16);

    // Base values of the animated properties, as the document gave them.
    CCBAnimationManager *manager = reader->getAnimationManager();
    CCBValue *opacity = dynamic_cast<CCBValue *>(manager->getBaseValue(hero, "opacity"));
    ASSERT_NE(opacity, nullptr);
    // The document's 200, which the manager needs when a timeline does not animate the property.
    // Neither keyframe value, 10 or 255, may take its place.
    EXPECT_EQ(opacity->getByteValue(), 200);
    CCSpriteFrame *baseFrame = dynamic_cast<CCSpriteFrame *>(manager->getBaseValue(hero, "displayFrame"));
    ASSERT_NE(baseFrame, nullptr);
    EXPECT_FLOAT_EQ(baseFrame->getRect().origin.x, 0);

    EXPECT_STREQ(score->getString(), "AB");
    EXPECT_EQ(score->getColor().g, 255);
    EXPECT_NE(std::string(score->getFntFile()).find("tiny.fnt"), std::string::npos);

    EXPECT_STREQ(caption->getString(), "Hi"); // the other platform's text was dropped
    EXPECT_STREQ(caption->getFontName(), "Sans");
    EXPECT_FLOAT_EQ(caption->getFontSize(), 12);
    EXPECT_EQ(caption->getHorizontalAlignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(caption->getVerticalAlignment(), kCCVerticalTextAlignmentBottom);
    EXPECT_FLOAT_EQ(caption->getDimensions().width, 60);

    // Selectors: the item and the button call the owner.
    EXPECT_TRUE(start->isEnabled());
    // Calls the item's handler directly, without a touch, so only the resolved selector is tested.
    start->activate();
    EXPECT_EQ(owner->starts, 1);
    // Not in the mask that the document gave the button, so the owner must not hear of it. The
    // same call with the right event then brings the count to 1.
    ok->sendActionsForControlEvents(CCControlEventTouchDown);
    EXPECT_EQ(owner->presses, 0);
    ok->sendActionsForControlEvents(kTouchUpInside);
    EXPECT_EQ(owner->presses, 1);
    EXPECT_EQ(owner->pressEvent, kTouchUpInside);

    EXPECT_STREQ(ok->getTitleForState(CCControlStateNormal)->getCString(), "OK");
    EXPECT_STREQ(ok->getTitleForState(CCControlStateDisabled)->getCString(), "No");
    EXPECT_STREQ(ok->getTitleForState(CCControlStateHighlighted)->getCString(), "OK"); // falls back to normal
    EXPECT_STREQ(ok->getTitleTTFForState(CCControlStateNormal), "Sans");
    EXPECT_FLOAT_EQ(ok->getTitleTTFSizeForState(CCControlStateNormal), 10);
    // The document colours only the highlighted state, as (255, 255, 0). Blue at 0 there and 255
    // in the normal state shows that the colour did not spill over into the default.
    EXPECT_EQ(ok->getTitleColorForState(CCControlStateHighlighted).b, 0);
    EXPECT_EQ(ok->getTitleColorForState(CCControlStateNormal).b, 255);
    EXPECT_FLOAT_EQ(ok->getPreferredSize().width, 40);
    EXPECT_FALSE(ok->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(ok->getLabelAnchorPoint().x, 0);
    ASSERT_NE(ok->getBackgroundSpriteForState(CCControlStateNormal), nullptr);

    EXPECT_FLOAT_EQ(frame->getInsetLeft(), 2);
    EXPECT_FLOAT_EQ(frame->getInsetBottom(), 5);
    EXPECT_FLOAT_EQ(frame->getContentSize().width, 30); // "contentSize" left to the preferred size
    EXPECT_FLOAT_EQ(frame->getPreferredSize().height, 20);

    // The scroll view's size is its view size; its container is the embedded document's root.
    EXPECT_FLOAT_EQ(scroller->getViewSize().width, 50);
    EXPECT_TRUE(scroller->isClippingToBounds());
    EXPECT_FALSE(scroller->isBounceable());
    EXPECT_EQ(scroller->getDirection(), kCCScrollViewDirectionVertical);
    EXPECT_FLOAT_EQ(scroller->getScale(), 0.5f);
    // The container is the root of the list document itself and not a placeholder around it, so
    // the cast to its class succeeds.
    CCLayerColor *list = dynamic_cast<CCLayerColor *>(scroller->getContainer());
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(list->getContentSize().height, 120);
    // The content height follows the container's 120, although the record named "contentSize" said
    // 40.
    EXPECT_FLOAT_EQ(scroller->getContentSize().height, 120);

    EXPECT_EQ(sparks->getEmitterMode(), kCCParticleModeRadius);
    EXPECT_EQ(sparks->getTotalParticles(), 20u);
    EXPECT_FLOAT_EQ(sparks->getLife(), 2);
    EXPECT_FLOAT_EQ(sparks->getLifeVar(), 0.5f);
    EXPECT_FLOAT_EQ(sparks->getRotatePerSecondVar(), 10);
    EXPECT_FLOAT_EQ(sparks->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(sparks->getStartColorVar().b, 0.5f);
    EXPECT_FLOAT_EQ(sparks->getGravity().y, -10);
    EXPECT_FLOAT_EQ(sparks->getEmissionRate(), 5);
    EXPECT_NE(sparks->getTexture(), nullptr);
    EXPECT_EQ(sparks->getBlendFunc().dst, kGLOne);

    // The readable document took its placeholder's place (and tag); the missing one kept its placeholder.
    CCSprite *badge = childAs<CCSprite>(panel, 11);
    ASSERT_NE(badge, nullptr);
    // The owner has to receive the sprite that took over and not the placeholder, which is gone
    // from the graph by then.
    EXPECT_EQ(badge, outlet("badge"));
    EXPECT_EQ(badge->getTag(), 5);
    EXPECT_FLOAT_EQ(badge->getPosition().x, 90);
    EXPECT_FLOAT_EQ(badge->getRotation(), 0); // the placeholder's rotation wins
    // The embedded root carries the manager of its own document, through which its timelines can
    // be reached.
    EXPECT_NE(dynamic_cast<CCBAnimationManager *>(badge->getUserObject()), nullptr);
    CCBFile *ghost = childAs<CCBFile>(panel, 12);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getTag(), 6);
    // A null here means that the file was not read, while the placeholder itself stays usable with
    // its tag.
    EXPECT_EQ(ghost->getCCBFileNode(), nullptr);
}

TEST_F(CCBLoadersTest, UnknownNamesAreLoggedAndIgnored)
{
    struct Case
    {
        const char *className;
        const char *name;
        // Writes one whole property record. Its type decides how many bytes the value takes, so
        // the reader can step over it even when the name means nothing to the loader.
        std::function<void(CCBWriter &)> value; // writes the property record
    };
    // Some names come close on purpose: "color" is a property of the plain colour layer but not of
    // the gradient, and "titleColor|4" has a known name with a state outside 1 to 3.
    const Case cases[] = {
        {"CCLayer", "isTouchy", [](CCBWriter &w) { w.prop(kCCBColor3, "isTouchy").color3(1, 2, 3); }},
        {"CCLayerColor", "tint", [](CCBWriter &w) { w.prop(kCCBColor3, "tint").color3(1, 2, 3); }},
        {"CCLayerGradient", "color", [](CCBWriter &w) { w.prop(kCCBColor3, "color").color3(1, 2, 3); }},
        {"CCSprite", "frame", [](CCBWriter &w) { w.prop(kCCBSpriteFrame, "frame").frame("", ""); }},
        {"CCLabelTTF", "text", [](CCBWriter &w) { w.prop(kCCBText, "text").str("x"); }},
        {"CCLabelBMFont", "font", [](CCBWriter &w) { w.prop(kCCBFntFile, "font").str("x.fnt"); }},
        {"CCScale9Sprite", "tint", [](CCBWriter &w) { w.prop(kCCBColor3, "tint").color3(1, 2, 3); }},
        {"CCScrollView", "content", [](CCBWriter &w) { w.prop(kCCBCCBFile, "content").str("absent.ccb"); }},
        {"CCMenuItemImage", "hoverSpriteFrame",
         [](CCBWriter &w) { w.prop(kCCBSpriteFrame, "hoverSpriteFrame").frame("", ""); }},
        {"CCControlButton", "titleColor|4", [](CCBWriter &w) { w.prop(kCCBColor3, "titleColor|4").color3(1, 2, 3); }},
        {"CCControlButton", "anchor", [](CCBWriter &w) { w.prop(kCCBPoint, "anchor").pair(1, 1); }},
        {"CCParticleSystemQuad", "lifeSpan", [](CCBWriter &w) { w.prop(kCCBFloatVar, "lifeSpan").pair(1, 2); }},
        {"CCBFile", "file", [](CCBWriter &w) { w.prop(kCCBCCBFile, "file").str("absent.ccb"); }},
    };
    for (const Case &c : cases) {
        std::string log;
        CCNode *root = readLogged(single(c.className,
                                         [&](CCBWriter &w) {
                                             // The unknown record and a tag after it. If the
                                             // reader took too many or too few bytes for the
                                             // unknown value, the tag would not come out as 4.
                                             w.props(2);
                                             c.value(w);
                                             w.prop(kCCBInteger, "tag").s(4); // read on after the unknown one
                                         }),
                                  log);
        ASSERT_NE(root, nullptr) << c.className;
        // The full text with quotes and exclamation mark ties the message to exactly this name, so
        // another property's complaint cannot satisfy the check.
        EXPECT_NE(log.find(std::string("Unexpected property: '") + c.name + "'!"), std::string::npos)
            << c.className << ": " << log;
        EXPECT_EQ(root->getTag(), 4) << c.className;
    }
}

TEST_F(CCBLoadersTest, PropertiesThatDoNotFitAreSkipped)
{
    registerLoader("ImposterSprite", new ImposterSpriteLoader());
    registerLoader("ImposterButton", new ImposterButtonLoader());
    std::string log;
    CCNode *node = readLogged(single("ImposterSprite",
                                     [](CCBWriter &w) {
                                         // Three records that the plain node cannot take and then
                                         // the tag, which proves that the reader carried on after
                                         // all of them.
                                         w.props(4);
                                         w.prop(kCCBColor3, "color").color3(1, 2, 3);
                                         w.prop(kCCBFlip, "flip").flag(true).flag(true);
                                         w.prop(kCCBSpriteFrame, "displayFrame").frame("", fixture("square.png"));
                                         w.prop(kCCBInteger, "tag").s(8);
                                     }),
                              log);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTag(), 8);
    // A message for each name shows that the misfits are reported one by one, not that reading
    // stopped at the first.
    for (const char *name : {"color", "flip", "displayFrame"})
        EXPECT_NE(log.find(std::string("property '") + name + "' does not fit its node"), std::string::npos) << name;

    CCNode *layer = readLogged(single("ImposterButton",
                                      [](CCBWriter &w) {
                                          w.props(2);
                                          w.prop(kCCBString, "title|1").str("x");
                                          // Belongs to controls in general and not only to
                                          // buttons, so it checks the same refusal for a property
                                          // that a layer lacks for another reason.
                                          w.prop(kCCBCheck, "enabled").flag(false);
                                      }),
                               log);
    ASSERT_NE(layer, nullptr);
    for (const char *name : {"title|1", "enabled"})
        EXPECT_NE(log.find(std::string("property '") + name + "' does not fit its node"), std::string::npos) << name;

    // Values no node of the class can take are refused and leave the node as it was.
    struct Range
    {
        const char *className;
        const char *message;
        std::function<void(CCBWriter &)> value;
        // Compares the property with its default. A document of a single bad record must leave it
        // exactly there.
        std::function<bool(CCNode *)> unchanged;
    };
    // The alignments are tried above and below their range, since the numbers are signed and a
    // check of the upper end alone would let -1 through.
    const Range ranges[] = {
        {"CCLabelTTF", "horizontalAlignment 7 is no alignment",
         [](CCBWriter &w) { w.prop(kCCBIntegerLabeled, "horizontalAlignment").s(7); },
         [](CCNode *n) { return static_cast<CCLabelTTF *>(n)->getHorizontalAlignment() == kCCTextAlignmentLeft; }},
        {"CCLabelTTF", "verticalAlignment -1 is no alignment",
         [](CCBWriter &w) { w.prop(kCCBIntegerLabeled, "verticalAlignment").s(-1); },
         [](CCNode *n) { return static_cast<CCLabelTTF *>(n)->getVerticalAlignment() == kCCVerticalTextAlignmentTop; }},
        {"CCScrollView", "direction 9 is no scroll direction",
         [](CCBWriter &w) { w.prop(kCCBIntegerLabeled, "direction").s(9); },
         [](CCNode *n) { return static_cast<CCScrollView *>(n)->getDirection() == kCCScrollViewDirectionBoth; }},
        {"CCParticleSystemQuad", "emitterMode 5 is no emitter mode",
         [](CCBWriter &w) { w.prop(kCCBIntegerLabeled, "emitterMode").s(5); },
         [](CCNode *n) { return static_cast<CCParticleSystem *>(n)->getEmitterMode() == kCCParticleModeGravity; }},
        {"CCParticleSystemQuad", "totalParticles -3 is negative",
         [](CCBWriter &w) { w.prop(kCCBInteger, "totalParticles").s(-3); },
         [](CCNode *n) { return static_cast<CCParticleSystem *>(n)->getTotalParticles() == 150; }},
    };
    for (const Range &r : ranges) {
        CCNode *root = readLogged(single(r.className,
                                         [&](CCBWriter &w) {
                                             w.props(1);
                                             r.value(w);
                                         }),
                                  log);
        ASSERT_NE(root, nullptr) << r.message;
        // The bad number is part of the expected text, so the log names the value as well as the
        // property.
        EXPECT_NE(log.find(r.message), std::string::npos) << log;
        EXPECT_TRUE(r.unchanged(root)) << r.message;
    }
}

// Counts the instances of a class that are destroyed.
template <class Base>
class Tracked : public Base
{
public:
    // Each class used for Base gets a counter of its own. Counters outlive a test, so a test has
    // to set those it reads to 0 first.
    static int destroyed;
    ~Tracked() override { ++destroyed; }
};
template <class Base>
int Tracked<Base>::destroyed = 0;

class TrackedButtonLoader : public CCControlButtonLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        auto *button = new Tracked<CCControlButton>();
        // The base class's create() would make an untracked button, so the object is built by hand
        // and init() is called before it is handed out.
        button->init();
        button->autorelease();
        return button;
    }
};

class TrackedNodeLoader : public CCNodeLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        auto *node = new Tracked<CCNode>();
        // Initialised and autoreleased by hand for the same reason as the button, so the count
        // depends only on who else retains the node.
        node->init();
        node->autorelease();
        return node;
    }
};

TEST_F(CCBLoadersTest, ScriptDocumentListingItsOwnRootIsFreedWithIt)
{
    registerLoader("TrackedButton", new TrackedButtonLoader());
    registerLoader("TrackedNode", new TrackedNodeLoader());
    // An embedded script document whose root is its own outlet.
    CCBWriter inner(true);
    // A script document's record also has a controller name, here "Inner". Target 1 puts the node
    // into the document's own outlet list, so the manager lists the very root that holds the
    // manager.
    inner.u(0).s(-1).node("TrackedNode", 1, "self", "Inner").u(0).props(0).u(0);
    writeFile("inner.ccbi", inner.document());

    // The outer root is its own document outlet and its own control's document callback.
    CCBWriter outer(true);
    outer.u(0).s(-1).node("TrackedButton", 1, "self", "Outer").u(0).props(1);
    // Target 1 again, which adds the same root to the callback list as well. A second list means a
    // second place where a reference could keep the graph alive.
    outer.prop(kCCBBlockCCControl, "ccControl").controlBlock("onPress", 1, kTouchUpInside);
    outer.u(1).node("CCBFile", 0, "", "").u(0).props(1).prop(kCCBCCBFile, "ccbFile").str(scratch + "/inner.ccb").u(0);
    const std::vector<uint8_t> bytes = outer.document();

    // Set to 0 just before the read, so the counts at the end cover only what this test makes.
    Tracked<CCControlButton>::destroyed = 0;
    Tracked<CCNode>::destroyed = 0;
    Tracked<CCBAnimationManager>::destroyed = 0;
    // A pool of its own collects what the read autoreleases. Popping it frees those objects within
    // the test, without waiting for a frame.
    CCPoolManager::sharedPoolManager()->push();
    // Made here and not through read(), which would hold the reader and the root until TearDown()
    // and leave nothing to count.
    CCBReader *scriptReader = new CCBReader(library);
    CCBAnimationManager *manager = new Tracked<CCBAnimationManager>();
    scriptReader->setAnimationManager(manager);
    // The reader holds the manager from here on. The pointer stays good for the checks below
    // because the reader is released only after them.
    manager->release();
    CCData *data = new CCData(bytes.data(), bytes.size());
    CCNode *root = scriptReader->readNodeGraphFromData(data, nullptr, CCSize(128, 96));
    data->release();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(manager->getDocumentOutletNodes()->objectAtIndex(0), root);
    // The root owns the manager as its user object and the manager lists the root. If the lists
    // kept a reference on it, the two would hold each other forever.
    EXPECT_EQ(manager->getDocumentCallbackNodes()->objectAtIndex(0), root);
    EXPECT_EQ(root->getUserObject(), manager);
    // If the root had no children, count - 1 would wrap and childAs() would return nullptr, which
    // the next line reports.
    CCNode *embedded = childAs<CCNode>(root, root->getChildrenCount() - 1); // after the button's own parts
    ASSERT_NE(dynamic_cast<Tracked<CCNode> *>(embedded), nullptr);
    CCBAnimationManager *innerManager = dynamic_cast<CCBAnimationManager *>(embedded->getUserObject());
    ASSERT_NE(innerManager, nullptr);
    EXPECT_EQ(innerManager->getDocumentOutletNodes()->objectAtIndex(0), embedded);
    // The reader goes first and the pool after it, which removes the last outside references. From
    // then on only the graph itself could keep its parts alive.
    scriptReader->release();
    CCPoolManager::sharedPoolManager()->pop();

    // Exactly one each: 0 would mean that the cycle between root and manager was not broken, and 2
    // that something was destroyed twice.
    EXPECT_EQ(Tracked<CCControlButton>::destroyed, 1);
    EXPECT_EQ(Tracked<CCNode>::destroyed, 1);
    EXPECT_EQ(Tracked<CCBAnimationManager>::destroyed, 1);
}

TEST_F(CCBLoadersTest, ARootThatBecomesAnotherNodeKeepsTheListsBalanced)
{
    // The placeholder is the root while its properties are read, and lists itself; the embedded root
    // then takes its place and becomes the root the manager must not hold.
    registerLoader("TrackedNode", new TrackedNodeLoader());
    CCBWriter inner;
    inner.u(0).s(-1).node("TrackedNode").u(0).props(0).u(0);
    writeFile("plain.ccbi", inner.document());

    CCBWriter outer(true);
    outer.u(0).s(-1).node("CCBFile", 1, "self", "Outer").u(0).props(2);
    // The embedded root is named before the block, so the callback record is read while the
    // placeholder already has its document but is still the node being filled.
    outer.prop(kCCBCCBFile, "ccbFile").str(scratch + "/plain.ccb");
    outer.prop(kCCBBlock, "block").block("onTap", 1);
    outer.u(0);
    const std::vector<uint8_t> bytes = outer.document();

    Tracked<CCNode>::destroyed = 0;
    CCPoolManager::sharedPoolManager()->push();
    CCBReader *scriptReader = new CCBReader(library);
    CCData *data = new CCData(bytes.data(), bytes.size());
    // Captured only to keep the output quiet. The text is not looked at.
    testing::internal::CaptureStdout();
    CCNode *root = scriptReader->readNodeGraphFromData(data, nullptr, CCSize(128, 96));
    testing::internal::GetCapturedStdout();
    data->release();
    ASSERT_NE(dynamic_cast<Tracked<CCNode> *>(root), nullptr);
    // Holds the new root across the pop below, as only the pool and the reader's graph had a claim
    // on it until now.
    root->retain();
    // The dropped placeholder and the child reader go with the pool; the placeholder lives on only if
    // the list holds it.
    CCPoolManager::sharedPoolManager()->pop();

    // The manager is questioned inside a second pool, so anything autoreleased by these calls is
    // gone before the final count.
    CCPoolManager::sharedPoolManager()->push();
    CCBAnimationManager *manager = scriptReader->getAnimationManager();
    EXPECT_EQ(manager->getRootNode(), root);
    // The outlet list has moved on to the root that took over, whereas the callback list still
    // names the placeholder. The two entries therefore need different reference counting.
    EXPECT_EQ(manager->getDocumentOutletNodes()->objectAtIndex(0), root);
    CCNode *placeholder = static_cast<CCNode *>(manager->getDocumentCallbackNodes()->objectAtIndex(0));
    // The cast reads the object itself, so it only works if the callback list has kept the
    // placeholder alive after the first pool was popped.
    EXPECT_NE(dynamic_cast<CCBFile *>(placeholder), nullptr);
    CCPoolManager::sharedPoolManager()->pop();

    // Once the reader is gone the test holds the last reference. One destruction after the next
    // line means that the lists took and gave back the same number of references.
    scriptReader->release();
    root->release();
    EXPECT_EQ(Tracked<CCNode>::destroyed, 1);
}

class TrackedParticlesLoader : public CCParticleSystemQuadLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        auto *system = new Tracked<CCParticleSystemQuad>();
        // init() must run here as well, since this is a particle system that could otherwise never
        // reach the scheduler that the test is about.
        system->init();
        system->autorelease();
        return system;
    }
};

TEST_F(CCBLoadersTest, NodesThatAreDroppedDoNotLiveOnInTheSchedulerOrActionManager)
{
    registerLoader("TrackedParticles", new TrackedParticlesLoader());
    registerLoader("TrackedNode", new TrackedNodeLoader());
    // An embedded document whose timeline starts as soon as it is read.
    CCBWriter spinning;
    // Here the last number is 0, the id of the timeline to start at once, where the other
    // documents have -1. The rotation is therefore already running in the action manager when the
    // read returns.
    spinning.u(1).sequence(2, "spin", 0, -1).u(0).u(0).s(0);
    spinning.node("TrackedNode").u(1).u(0).u(1).str("rotation").u(kCCBDegrees).u(2);
    // Two keyframes of time, easing and value: 0 degrees at 0 s and 90 degrees at 2 s.
    spinning.f(0).u(1).f(0).f(2).u(1).f(90);
    spinning.props(1).prop(kCCBDegrees, "rotation").f(0).u(0);
    writeFile("spinning.ccbi", spinning.document());
    const std::string path = scratch + "/spinning.ccb";

    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        // Whether a root is expected. It also decides how many tracked nodes the document makes,
        // as used at the end of the test.
        bool reads;
    };
    std::vector<Case> cases;
    {
        // Particles (which schedule themselves when made) in a read that fails further on.
        CCBWriter w;
        w.u(0).s(-1).node("CCNode").u(0).props(0).u(2);
        w.node("TrackedParticles").u(0).props(0).u(0);
        // The record announces a float and then the document ends. Reading fails in the second
        // child, when the particles are complete and already attached.
        w.node("CCNode").u(0).props(1).prop(kCCBFloat, "cut");
        std::vector<uint8_t> bytes = w.document();
        cases.push_back({"failed read", bytes, false});
    }
    {
        // An embedded document under a name nothing takes, one on another platform, and a placeholder's
        // first document replaced by a second.
        CCBWriter w;
        w.u(0).s(-1).node("CCNode").u(0).props(2);
        w.prop(kCCBCCBFile, "notAContainer").str(path);
        // The platform number makes the reader drop this record, but the embedded document may
        // have been read by then and its root has to be freed as well.
        w.prop(kCCBCCBFile, "ccbFile", 3).str(path);
        w.u(1).node("CCBFile").u(0).props(2);
        w.prop(kCCBCCBFile, "ccbFile").str(path);
        // Replaces the placeholder's first document with one that cannot be found. The first root
        // must be stopped and let go instead of running on without a parent.
        w.prop(kCCBCCBFile, "ccbFile").str(scratch + "/missing.ccb");
        w.u(0);
        cases.push_back({"embedded roots nobody keeps", w.document(), true});
    }
    {
        // A placeholder holding its document when the read fails.
        CCBWriter w;
        w.u(0).s(-1).node("CCBFile").u(0).props(2);
        w.prop(kCCBCCBFile, "ccbFile").str(path);
        // A float record without its value, so the read breaks off while the placeholder still
        // holds the spinning root.
        w.prop(kCCBFloat, "cut");
        cases.push_back({"failed placeholder", w.document(), false});
    }
    for (const Case &c : cases) {
        Tracked<CCParticleSystemQuad>::destroyed = 0;
        Tracked<CCNode>::destroyed = 0;
        CCPoolManager::sharedPoolManager()->push();
        std::string log;
        // The reader, and the root if there is one, stay in the fixture's list after this call.
        // The count below can only be right if neither of them holds on to the dropped nodes.
        CCNode *root = readLogged(c.bytes, log);
        EXPECT_EQ(root != nullptr, c.reads) << c.what;
        // Frees what the read left in the pool. A tracked node that survives this is being held by
        // the scheduler, the action manager or a missing release.
        CCPoolManager::sharedPoolManager()->pop();
        // The document that reads embeds the spinning node three times: under the unknown name,
        // under the other platform and in the placeholder. Each failing document makes one tracked
        // object, a particle system or a node.
        const int made = c.reads ? 3 : 1;
        EXPECT_EQ(Tracked<CCParticleSystemQuad>::destroyed + Tracked<CCNode>::destroyed, made) << c.what;
    }
}

// A small scene of every drawable class whose drawing does not depend on the installed fonts or on
// random numbers: colour and gradient layers, sprites of a sheet and of an image, a bitmap-font label, a
// nine-slice sprite, a menu item, a button without a title and a clipping scroll view.
std::vector<uint8_t> sceneDocument(const std::string &listPath, const std::string &assets)
{
    // The prefix is joined to file names as it is, so a directory must be passed with its trailing
    // slash.
    const std::string sheet = assets + "sheet.plist";
    CCBWriter w;
    w.u(0).s(-1);
    w.node("CCLayerColor").u(0).props(3);
    // Percent of the parent, so the background fills the 128 x 96 that read() passes.
    w.prop(kCCBSize, "contentSize").f(100).f(100).u(1);
    w.prop(kCCBColor3, "color").color3(30, 40, 60);
    w.prop(kCCBByte, "opacity").byte(255);
    // Eight direct children follow. The menu item is part of the menu's own count, so adding it
    // here would make the reader look for a record that is not there.
    w.u(8);
    w.node("CCLayerGradient").u(0).props(5);
    w.prop(kCCBSize, "contentSize").f(100).f(16).u(3);
    w.prop(kCCBColor3, "startColor").color3(255, 128, 0);
    w.prop(kCCBColor3, "endColor").color3(0, 128, 255);
    w.prop(kCCBByte, "endOpacity").byte(255);
    w.prop(kCCBPoint, "vector").pair(1, 0);
    w.u(0);
    w.node("CCSprite").u(0).props(3);
    w.prop(kCCBPosition, "position").pair(16, 20).u(1); // from the top-left corner
    w.prop(kCCBSpriteFrame, "displayFrame").frame(sheet, "red.png");
    w.prop(kCCBScaleLock, "scale").pair(2, 2).u(0);
    w.u(0);
    w.node("CCSprite").u(0).props(3);
    // Type 1 measures from the top: 20 down in a parent 96 high is y = 76.
    w.prop(kCCBPosition, "position").pair(46, 20).u(1);
    w.prop(kCCBSpriteFrame, "displayFrame").frame("", assets + "square.png");
    w.prop(kCCBFlip, "flip").flag(true).flag(false);
    w.u(0);
    w.node("CCLabelBMFont").u(0).props(4);
    w.prop(kCCBPosition, "position").pair(92, 20).u(1);
    w.prop(kCCBFntFile, "fntFile").str(assets + "tiny.fnt");
    w.prop(kCCBText, "string").str("AB ab");
    w.prop(kCCBScaleLock, "scale").pair(2, 2).u(0);
    w.u(0);
    w.node("CCScale9Sprite").u(0).props(7);
    w.prop(kCCBPosition, "position").pair(24, 34).u(0);
    w.prop(kCCBSpriteFrame, "spriteFrame").frame(sheet, "red.png");
    // Equal insets of 3 leave a middle of 10 from the 16 wide picture. It is stretched to 40 - 6 =
    // 34, so corners and edges can be told from the middle in the image.
    w.prop(kCCBFloat, "insetLeft").f(3);
    w.prop(kCCBFloat, "insetTop").f(3);
    w.prop(kCCBFloat, "insetRight").f(3);
    w.prop(kCCBFloat, "insetBottom").f(3);
    w.prop(kCCBSize, "preferedSize").f(40).f(24).u(0);
    w.u(0);
    w.node("CCMenu").u(0).props(1);
    w.prop(kCCBPosition, "position").pair(0, 0).u(0);
    // One nested record follows, the item, before the button continues at the level of the menu.
    w.u(1);
    w.node("CCMenuItemImage").u(0).props(2);
    w.prop(kCCBPosition, "position").pair(60, 40).u(0);
    w.prop(kCCBSpriteFrame, "normalSpriteFrame").frame(sheet, "blue.png");
    w.u(0);
    w.node("CCControlButton").u(0).props(3);
    w.prop(kCCBPosition, "position").pair(88, 40).u(0);
    w.prop(kCCBSpriteFrame, "backgroundSpriteFrame|1").frame(sheet, "blue.png");
    w.prop(kCCBSize, "preferedSize").f(24).f(16).u(0);
    w.u(0);
    w.node("CCScrollView").u(0).props(3);
    w.prop(kCCBPosition, "position").pair(100, 4).u(0);
    // The visible area is 24 x 30 while the list is 60 x 120, so the image shows at once if
    // clipping stops working.
    w.prop(kCCBSize, "contentSize").f(24).f(30).u(0);
    w.prop(kCCBCCBFile, "container").str(listPath);
    w.u(0);
    return w.document();
}

TEST_F(CCBLoadersTest, LoadedSceneDrawsAsItsGolden)
{
    // Must be on disk before the read, because the scroll view's container is loaded while the
    // scene document is being read.
    writeFile("list.ccbi", listDocument());
    CCNode *root = read(sceneDocument(scratch + "/list.ccb", fixture("")));
    ASSERT_NE(root, nullptr);
    CCScene *scene = CCScene::create();
    // The root becomes part of a running scene, as only that is drawn and captured.
    scene->addChild(root);
    runScene(scene);
    EXPECT_TRUE(matchesGolden(capture(), "ccb/scene.png", 2));
}

// Documents for the reader's fuzz corpus: the classes with their own properties. With
// VANTOR_WRITE_CCB_SEEDS set to a directory they are written there as classes<N>.ccbi.
TEST_F(CCBLoadersTest, FuzzSeedsOfTheClassLoadersRead)
{
    // Plain file names without a directory keep the bytes the same on each machine, whereas
    // LoadedSceneDrawsAsItsGolden passes full paths.
    std::vector<std::vector<uint8_t>> seeds{sceneDocument("list.ccb", "")};
    seeds.push_back(single("CCLabelTTF", [](CCBWriter &w) {
        w.props(6);
        w.prop(kCCBFontTTF, "fontName").str("Sans");
        w.prop(kCCBFloatScale, "fontSize").f(9).u(1);
        w.prop(kCCBText, "string").str("seed");
        w.prop(kCCBIntegerLabeled, "horizontalAlignment").s(2);
        w.prop(kCCBSize, "dimensions").f(30).f(12).u(0);
        w.prop(kCCBBlendFunc, "blendFunc").blendFunc(kGLSrcAlpha, kGLOneMinusSrcAlpha);
    }));
    seeds.push_back(single("CCParticleSystemQuad", [](CCBWriter &w) {
        w.props(7);
        // 0 is gravity mode, the counterpart to the radius mode in the large document above.
        w.prop(kCCBIntegerLabeled, "emitterMode").s(0);
        w.prop(kCCBInteger, "totalParticles").s(8);
        w.prop(kCCBFloatVar, "speed").pair(30, 5);
        w.prop(kCCBColor4FVar, "endColor").color4FVar({0, 0, 1, 1}, {0.1f, 0.1f, 0.1f, 0});
        w.prop(kCCBPoint, "posVar").pair(4, 4);
        w.prop(kCCBFloat, "duration").f(0.5f);
        w.prop(kCCBTexture, "texture").str("square.png");
    }));
    seeds.push_back(single("CCControlButton", [](CCBWriter &w) {
        w.props(6);
        w.prop(kCCBString, "title|1").str("Go");
        w.prop(kCCBFontTTF, "titleTTF|2").str("Sans");
        w.prop(kCCBFloatScale, "titleTTFSize|3").f(8).u(0);
        w.prop(kCCBColor3, "titleColor|1").color3(9, 9, 9);
        w.prop(kCCBCheck, "selected").flag(true);
        // 33 is 32 + 1, so two event bits are set and the mask is more than a single flag.
        w.prop(kCCBBlockCCControl, "ccControl").controlBlock("onPress", 1, 33);
    }));
    // The only script document among the seeds, which adds controller names and document targets
    // to the forms covered.
    CCBWriter js(true);
    // The closing 1 is the menu's child count, so the item's record on the next line is nested in
    // the menu.
    js.u(0).s(-1).node("CCMenu", 1, "menu", "Menu").u(0).props(1).prop(kCCBCheck, "isTouchEnabled").flag(true).u(1);
    js.node("CCMenuItemImage", 1, "item", "").u(0).props(2);
    js.prop(kCCBBlock, "block").block("onTap", 1).prop(kCCBCheck, "isEnabled").flag(false).u(0);
    seeds.push_back(js.document());

    // Null when the variable is not set, in which case the seeds are only read and checked.
    const char *dir = std::getenv("VANTOR_WRITE_CCB_SEEDS");
    for (size_t i = 0; i < seeds.size(); ++i) {
        // Each seed has to give a root, so a change of the format that makes one unreadable fails
        // here before the file could be of use.
        std::string log;
        EXPECT_NE(readLogged(seeds[i], log), nullptr) << "seed " << i;
        if (dir) {
            // The index is part of the file name, so the five seeds become classes0.ccbi to
            // classes4.ccbi and a new one belongs at the end. The directory must already exist,
            // since opening the stream does not create it.
            std::ofstream out(std::string(dir) + "/classes" + std::to_string(i) + ".ccbi", std::ios::binary);
            out.write(reinterpret_cast<const char *>(seeds[i].data()), seeds[i].size());
        }
    }
}

} // namespace
