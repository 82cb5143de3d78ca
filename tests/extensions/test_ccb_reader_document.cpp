// Documents of nodes read with an owner: outlets, selectors, custom properties, dropped platform
// properties, base values, the auto-play rules, script-controlled lists and embedded documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCBWriter.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;
using namespace tern2d::extension;
using testsupport::CCBWriter;

namespace {

// Property type codes as they stand in a record ahead of its value. They must equal the codes the
// reader switches on, since the code decides how many bytes of value follow. The gaps are codes
// these documents do not use.
enum : uint32_t
{
    kPosition = 0,
    kSize = 1,
    kPointLock = 3,
    kDegrees = 5,
    kInteger = 6,
    kFloat = 7,
    kCheck = 9,
    kByte = 12,
    kColor3 = 13,
    kFlip = 15,
    kBlock = 21,
    kCCBFile = 23,
    kString = 24,
};

// The document's owner: takes outlets and resolves the selectors it knows.
class Owner : public CCObject, public CCBSelectorResolver, public CCBMemberVariableAssigner
{
public:
    std::map<std::string, CCNode *> outlets;
    void onPlay(CCObject *) {}
    void onBeat(CCNode *) {}

    // Compares by content through std::string, because the name arrives as a C string read from
    // the document. Other names give a null selector.
    SEL_MenuHandler onResolveCCBCCMenuItemSelector(CCObject *, const char *name) override
    {
        return std::string(name) == "onPlay" ? menu_selector(Owner::onPlay) : nullptr;
    }
    SEL_CallFuncN onResolveCCBCCCallFuncSelector(CCObject *, const char *name) override
    {
        return std::string(name) == "onBeat" ? callfuncN_selector(Owner::onBeat) : nullptr;
    }
    SEL_CCControlHandler onResolveCCBCCControlSelector(CCObject *, const char *) override { return nullptr; }
    bool onAssignCCBMemberVariable(CCObject *, const char *name, CCNode *node) override
    {
        // The node is stored without a retain. The pointer stays good because the fixture keeps
        // the root, and with it the children, until TearDown.
        outlets[name] = node;
        return true;
    }
};

// A root node class that takes outlets and custom properties and hears that it was loaded.
class Panel : public CCNode, public CCBMemberVariableAssigner, public CCNodeLoaderListener
{
public:
    std::map<std::string, CCNode *> outlets;
    std::map<std::string, CCBValue *> custom;
    int loaded = 0;

    bool onAssignCCBMemberVariable(CCObject *, const char *name, CCNode *node) override
    {
        outlets[name] = node;
        return true;
    }
    bool onAssignCCBCustomProperty(CCObject *, const char *name, CCBValue *value) override
    {
        value->retain(); // kept for the test's look after the pool has drained
        custom[name] = value;
        return true;
    }
    void onNodeLoaded(CCNode *, CCNodeLoader *) override { ++loaded; }
    // Gives back the reference taken for each stored value in onAssignCCBCustomProperty.
    ~Panel() override
    {
        for (auto &entry : custom)
            entry.second->release();
    }
};

// Makes the root of a "Panel" record a Panel, so the reader finds the assigner and listener
// interfaces on the root itself. The node is autoreleased, so whoever wants it past the pool has
// to retain it, as the fixture's read() does.
class PanelLoader : public CCNodeLoader
{
protected:
    CCNode *createCCNode(CCNode *, CCBReader *) override
    {
        Panel *panel = new Panel();
        panel->init();
        panel->autorelease();
        return panel;
    }
};

// Records the menu selector its records resolve.
class ItemLoader : public CCNodeLoader
{
public:
    CCObject *blockTarget = nullptr;
    SEL_MenuHandler blockSelector = nullptr;
    // Tells a handler that ran with a null block from one that did not run, since both leave the
    // target null.
    int blockCalls = 0;

protected:
    void onHandlePropTypeBlock(CCNode *, CCNode *, const char *, BlockData *block, CCBReader *) override
    {
        ++blockCalls;
        blockTarget = block ? block->mTarget : nullptr;
        blockSelector = block ? block->mSELMenuHandler : nullptr;
    }
};

// Collects nodes in the order of the calls, so a test can check the order as well as the set.
struct Listener : CCNodeLoaderListener
{
    std::vector<CCNode *> nodes;
    void onNodeLoaded(CCNode *node, CCNodeLoader *) override { nodes.push_back(node); }
};

class CCBDocumentTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        library = new CCNodeLoaderLibrary();
        library->registerDefaultCCNodeLoaders();
        PanelLoader *panelLoader = new PanelLoader();
        library->registerCCNodeLoader("Panel", panelLoader);
        // The creating reference is dropped once the library has the loader. itemLoader, released
        // the same way below, is still read by the tests, so it lives on the library's reference
        // and must not be used after the library goes.
        panelLoader->release();
        itemLoader = new ItemLoader();
        library->registerCCNodeLoader("Item", itemLoader);
        itemLoader->release();
        owner = new Owner();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/ccbdocXXXXXX";
        // A fatal failure here skips the test body but still runs TearDown, which releases the
        // owner and the library. Both therefore have to be set before this line.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch = pattern;
    }
    void TearDown() override
    {
        // Timelines started by a read hold their nodes through the action manager until cleaned up.
        for (CCObject *kept : keep) {
            // The list mixes readers and root nodes, and only nodes have a cleanup to run. It must
            // come before the release, or the action manager's hold would keep the tree alive.
            if (CCNode *node = dynamic_cast<CCNode *>(kept))
                node->cleanup();
            kept->release();
        }
        owner->release();
        library->release();
        std::filesystem::remove_all(scratch);
        HeadlessDirectorTest::TearDown();
    }

    // Reads with a fresh reader; the root and the reader are kept for the rest of the test.
    CCNode *read(const std::vector<uint8_t> &bytes, CCObject *withOwner, CCNodeLoaderListener *listener = nullptr)
    {
        // The member points to the latest reader, so a test that reads twice sees the second one
        // through it. The earlier one stays alive in the keep list.
        reader = new CCBReader(library, nullptr, nullptr, listener);
        keep.push_back(reader);
        CCData *data = new CCData(bytes.data(), bytes.size());
        // The 100 x 100 container is the basis for the expected numbers in the tests: percent
        // sizes and positions measured from the top edge are worked out against it.
        CCNode *root = reader->readNodeGraphFromData(data, withOwner, CCSize(100, 100));
        data->release();
        if (root) {
            // A failed read gives null and adds nothing to the list. Otherwise this reference is
            // the one TearDown releases, and it lets the tree outlive the autorelease pool.
            root->retain();
            keep.push_back(root);
        }
        return root;
    }

    std::string writeFile(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        const std::string path = scratch + "/" + name;
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a reader can open it. Binary mode keeps the bytes unaltered.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    CCNodeLoaderLibrary *library = nullptr;
    ItemLoader *itemLoader = nullptr;
    Owner *owner = nullptr;
    CCBReader *reader = nullptr;
    std::vector<CCObject *> keep;
    std::string scratch;
};

// A panel with an animated position, plain and custom properties, and two named children.
std::vector<uint8_t> panelDocument(int32_t autoPlay, bool jsControlled = false)
{
    CCBWriter w(jsControlled);
    // One timeline: 1 second long, named "idle", id 0, chained to none (-1). The two zeros are its
    // counts of callback and sound keyframes.
    w.u(1).sequence(1, "idle", 0, -1).u(0).u(0);
    // Id of the timeline to start after the read, or -1 for none. It is signed, unlike the counts
    // around it.
    w.s(autoPlay);
    w.node("Panel", 0, "", "PanelController");
    // One animated timeline with id 0, one property in it, then the property's name, type and
    // keyframe count. The order is fixed, as the format has no field markers.
    w.u(1).u(0).u(1).str("position").u(kPosition).u(2); // timeline 0 moves the panel
    // A keyframe is its time, an easing code and the value. Code 1 takes no parameter, so the two
    // floats after it are x and y.
    w.f(0).u(1).f(0).f(0);
    w.f(1).u(1).f(50).f(60);
    // Eight regular properties and no extra ones. The first count has to match the prop calls
    // below, or the reader would take a property for the child count.
    w.u(8).u(0);
    // The last number picks the corner. From the top-left of a 100 high container a stored y of 20
    // becomes 100 - 20 = 80.
    w.prop(kPosition, "position").f(10).f(20).u(1); // from the top-left corner
    w.prop(kInteger, "tag").s(3);
    // The next three names are not properties of a plain node, and their integer, string and float
    // types can be passed on as custom values.
    w.prop(kInteger, "hp").s(42);
    w.prop(kString, "label").str("hello");
    w.prop(kFloat, "speed").f(1.5f);
    w.prop(kCheck, "visible", 2).flag(false); // another platform's: read, not applied
    // An unknown name again, but a point lock has no custom value form, so it ends as a log line.
    // The rotation after it shows that its two floats were consumed.
    w.prop(kPointLock, "weird").f(1).f(2);
    w.prop(kDegrees, "rotation").f(30);
    w.u(2);
    // The number after the class selects who gets the outlet: 2 the owner, 1 the document root.
    // The four zeros are animated timelines, regular properties, extra properties and children.
    w.node("CCNode", 2, "ownerOutlet").u(0).u(0).u(0).u(0);
    // The block's value is the selector name and a target code, 2 for the owner. The last zero
    // closes the item's child count.
    w.node("Item", 1, "rootOutlet").u(0).u(1).u(0).prop(kBlock, "block").str("onPlay").u(2).u(0);
    return w.document();
}

TEST_F(CCBDocumentTest, PanelWithOwnerOutletsSelectorsAndCustomProperties)
{
    Listener listener;
    testing::internal::CaptureStdout();
    CCNode *root = read(panelDocument(-1), owner, &listener);
    const std::string log = testing::internal::GetCapturedStdout();
    Panel *panel = dynamic_cast<Panel *>(root);
    ASSERT_NE(panel, nullptr);

    EXPECT_FLOAT_EQ(panel->getPosition().x, 10);
    EXPECT_FLOAT_EQ(panel->getPosition().y, 80);
    EXPECT_EQ(panel->getTag(), 3);
    // The record says false but is marked for platform 2, so the node keeps its default.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FLOAT_EQ(panel->getRotation(), 30);
    EXPECT_NE(log.find("Unexpected property: 'weird'!"), std::string::npos);

    ASSERT_EQ(panel->getChildrenCount(), 2u);
    CCNode *first = static_cast<CCNode *>(panel->getChildren()->objectAtIndex(0));
    CCNode *second = static_cast<CCNode *>(panel->getChildren()->objectAtIndex(1));
    EXPECT_EQ(owner->outlets["ownerOutlet"], first);
    EXPECT_EQ(panel->outlets["rootOutlet"], second);
    EXPECT_EQ(owner->outlets.count("rootOutlet"), 0u);

    EXPECT_EQ(itemLoader->blockCalls, 1);
    EXPECT_EQ(itemLoader->blockTarget, owner);
    EXPECT_TRUE(itemLoader->blockSelector == menu_selector(Owner::onPlay));

    // Three and not four: "weird" was logged, not offered as a custom property.
    ASSERT_EQ(panel->custom.size(), 3u);
    EXPECT_EQ(panel->custom["hp"]->getType(), CCBValue::kIntValue);
    EXPECT_EQ(panel->custom["hp"]->getIntValue(), 42);
    EXPECT_STREQ(panel->custom["label"]->getStringValue(), "hello");
    EXPECT_FLOAT_EQ(panel->custom["speed"]->getFloatValue(), 1.5f);

    // The root hears of itself; the reader's listener hears of the others.
    EXPECT_EQ(panel->loaded, 1);
    EXPECT_EQ(listener.nodes, (std::vector<CCNode *>{first, second}));

    // The stored position is kept as the base value of the animated property, before conversion.
    CCBAnimationManager *manager = dynamic_cast<CCBAnimationManager *>(panel->getUserObject());
    ASSERT_EQ(manager, reader->getAnimationManager());
    CCArray *base = dynamic_cast<CCArray *>(manager->getBaseValue(panel, "position"));
    ASSERT_NE(base, nullptr);
    // Three entries: x, y and the corner code. They hold the stored 10, 20 and 1, while the node
    // itself stands at y 80.
    ASSERT_EQ(base->count(), 3u);
    EXPECT_FLOAT_EQ(static_cast<CCBValue *>(base->objectAtIndex(0))->getFloatValue(), 10);
    EXPECT_FLOAT_EQ(static_cast<CCBValue *>(base->objectAtIndex(1))->getFloatValue(), 20);
    EXPECT_EQ(static_cast<CCBValue *>(base->objectAtIndex(2))->getIntValue(), 1);
    EXPECT_EQ(manager->getBaseValue(panel, "rotation"), nullptr); // not animated
    // Only document roots keep a user object.
    EXPECT_EQ(first->getUserObject(), nullptr);
    // The document was written with auto-play -1, so having a timeline is not enough to start it.
    EXPECT_EQ(manager->getRunningSequence(), nullptr);
}

TEST_F(CCBDocumentTest, AutoPlayStartsTheTimelineAtOnce)
{
    CCNode *root = read(panelDocument(0), owner);
    ASSERT_NE(root, nullptr);
    CCBAnimationManager *manager = reader->getAnimationManager();
    // Checked straight after the read, with no frame stepped in between. The first keyframe has
    // already replaced the stored position of 10, 20.
    ASSERT_NE(manager->getRunningSequence(), nullptr);
    EXPECT_STREQ(manager->getRunningSequenceName(), "idle");
    // The first keyframe (0, 0) measured from the top-left corner of the 100 x 100 container.
    EXPECT_FLOAT_EQ(root->getPosition().x, 0);
    EXPECT_FLOAT_EQ(root->getPosition().y, 100);
}

TEST_F(CCBDocumentTest, ScriptControlledDocumentsListInsteadOfAssigning)
{
    // Same content and auto-play id as in the previous test, so the script flag alone accounts for
    // the different results below.
    CCNode *root = read(panelDocument(0, true), owner);
    ASSERT_NE(root, nullptr);
    CCBAnimationManager *manager = reader->getAnimationManager();
    EXPECT_TRUE(reader->isJSControlled());
    EXPECT_EQ(manager->getRunningSequence(), nullptr); // the scripts start it
    EXPECT_EQ(manager->getDocumentControllerName(), "PanelController");
    EXPECT_TRUE(owner->outlets.empty());
    EXPECT_TRUE(static_cast<Panel *>(root)->custom.empty());

    CCArray *ownerNames = reader->getOwnerOutletNames();
    ASSERT_EQ(ownerNames->count(), 1u);
    EXPECT_STREQ(static_cast<CCString *>(ownerNames->objectAtIndex(0))->getCString(), "ownerOutlet");
    ASSERT_EQ(manager->getDocumentOutletNames()->count(), 1u);
    // The node list runs alongside the name list. Its one entry is the second child, the one whose
    // record named the document root as outlet target.
    EXPECT_EQ(manager->getDocumentOutletNodes()->objectAtIndex(0), root->getChildren()->objectAtIndex(1));
    // The block became an owner callback entry, not a resolved selector.
    EXPECT_EQ(reader->getOwnerCallbackNames()->count(), 1u);
    EXPECT_EQ(itemLoader->blockTarget, nullptr);
    ASSERT_EQ(reader->getNodesWithAnimationManagers()->count(), 1u);
    EXPECT_EQ(reader->getNodesWithAnimationManagers()->objectAtIndex(0), root);
}

TEST_F(CCBDocumentTest, SpriteAndLayerRecords)
{
    CCBWriter w;
    w.u(0).s(-1);
    w.node("CCLayer").u(0).u(2).u(0);
    w.prop(kCheck, "isTouchEnabled").flag(true);
    // Type 1 reads the two floats as percentages: 50 percent of 100 gives 50 points.
    w.prop(kSize, "contentSize").f(50).f(50).u(1); // percent of the 100 x 100 container
    w.u(1);
    w.node("CCSprite").u(0).u(4).u(0);
    w.prop(kColor3, "color").byte(10).byte(20).byte(30);
    w.prop(kByte, "opacity").byte(128);
    w.prop(kFlip, "flip").flag(true).flag(false);
    // A known type under a name the sprite does not know. The type tells the reader how much to
    // read, so this is logged and the read goes on, unlike an unknown type, which ends it.
    w.prop(kByte, "notASpriteProperty").byte(1);
    w.u(0);
    testing::internal::CaptureStdout();
    CCNode *root = read(w.document(), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    CCLayer *layer = dynamic_cast<CCLayer *>(root);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 50);
    CCSprite *sprite = dynamic_cast<CCSprite *>(static_cast<CCNode *>(layer->getChildren()->objectAtIndex(0)));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getColor().g, 20);
    EXPECT_EQ(sprite->getOpacity(), 128);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_FALSE(sprite->isFlipY());
    EXPECT_NE(log.find("Unexpected property: 'notASpriteProperty'!"), std::string::npos);
}

// A root record that embeds the document at `path` through a placeholder child.
std::vector<uint8_t> embeddingDocument(const std::string &path)
{
    CCBWriter w;
    w.u(0).s(-1);
    w.node("CCNode").u(0).u(0).u(0).u(1);
    w.node("CCBFile").u(0).u(3).u(0);
    // Corner code 0 leaves the numbers as they are, so the embedded root can be checked for x = 5
    // directly.
    w.prop(kPosition, "position").f(5).f(6).u(0);
    w.prop(kInteger, "tag").s(9);
    w.prop(kCCBFile, "ccbFile").str(path);
    w.u(0);
    return w.document();
}

TEST_F(CCBDocumentTest, EmbeddedDocumentTakesThePlaceholdersPlace)
{
    CCBWriter inner;
    inner.u(1).sequence(2, "spin", 0, -1).u(0).u(0).s(0);
    inner.node("CCSprite").u(0).u(2).u(0);
    // Set against the placeholder, which has no "visible" record and so keeps the default true.
    // The test below expects the placeholder's state to win.
    inner.prop(kCheck, "visible").flag(false);
    inner.prop(kDegrees, "rotation").f(45);
    inner.u(0);
    const std::string path = writeFile("inner.ccbi", inner.document());

    // The record names inner.ccb while the file on disk is inner.ccbi, so the read also depends on
    // the reader swapping the extension.
    CCNode *root = read(embeddingDocument(scratch + "/inner.ccb"), owner);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    CCNode *embedded = static_cast<CCNode *>(root->getChildren()->objectAtIndex(0));
    EXPECT_NE(dynamic_cast<CCSprite *>(embedded), nullptr);
    // Tag and position were stored on the placeholder, which shows that they are carried over to
    // the node that replaces it.
    EXPECT_EQ(embedded->getTag(), 9);
    EXPECT_FLOAT_EQ(embedded->getPosition().x, 5);
    EXPECT_TRUE(embedded->isVisible());
    // The embedded root keeps its own manager, whose auto-play timeline started.
    CCBAnimationManager *innerManager = dynamic_cast<CCBAnimationManager *>(embedded->getUserObject());
    ASSERT_NE(innerManager, nullptr);
    EXPECT_NE(innerManager, reader->getAnimationManager());
    EXPECT_STREQ(innerManager->getRunningSequenceName(), "spin");
}

TEST_F(CCBDocumentTest, EmbeddedDocumentThatFailsKeepsItsPlaceholder)
{
    std::vector<uint8_t> broken = embeddingDocument("");
    // Half of a valid document: the start is right, so the file is opened and parsed before it
    // runs out of data. That is a different path from the missing file.
    broken.resize(broken.size() / 2);
    writeFile("broken.ccbi", broken);

    for (const std::string &name : {scratch + "/missing.ccb", scratch + "/broken.ccb"}) {
        CCNode *root = read(embeddingDocument(name), owner);
        // A failure inside the embedded document stays there. The outer read still returns its
        // tree, with the placeholder and its own properties in it.
        ASSERT_NE(root, nullptr) << name;
        ASSERT_EQ(root->getChildrenCount(), 1u);
        CCBFile *placeholder = dynamic_cast<CCBFile *>(static_cast<CCNode *>(root->getChildren()->objectAtIndex(0)));
        ASSERT_NE(placeholder, nullptr) << name;
        EXPECT_EQ(placeholder->getTag(), 9);
        EXPECT_EQ(placeholder->getCCBFileNode(), nullptr);
    }
}

TEST_F(CCBDocumentTest, DocumentEmbeddingItselfEndsAtTheDepthLimit)
{
    const std::string path = scratch + "/loop.ccbi";
    // The file names itself, so without a limit each read would start another. The outer document
    // only provides the way in.
    writeFile("loop.ccbi", embeddingDocument(path));
    testing::internal::CaptureStdout();
    CCNode *root = read(embeddingDocument(path), owner);
    const std::string log = testing::internal::GetCapturedStdout();
    // Only the innermost embed is given up, so the levels above it finish and a root comes back.
    ASSERT_NE(root, nullptr);
    EXPECT_NE(log.find("embedded too deeply"), std::string::npos);
}

TEST_F(CCBDocumentTest, ReadFromFileAddsTheExtension)
{
    writeFile("panel.ccbi", panelDocument(-1));
    // Built by hand because the fixture's read() starts from bytes. It still goes into the keep
    // list so that TearDown releases it.
    reader = new CCBReader(library);
    keep.push_back(reader);
    EXPECT_NE(reader->readNodeGraphFromFile((scratch + "/panel").c_str(), owner), nullptr);
    CCBReader *other = new CCBReader(library);
    keep.push_back(other);
    // An empty name and an absent file both give null, and the same reader can be asked again
    // after the first refusal.
    EXPECT_EQ(other->readNodeGraphFromFile("", owner), nullptr);
    EXPECT_EQ(other->readNodeGraphFromFile((scratch + "/absent").c_str(), owner), nullptr);
}

} // namespace
