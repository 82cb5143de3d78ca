/*
 * Loads node trees from editor files and connects them to Lua. While a file is read, the proxy
 * acts as its owner: it collects the named nodes and answers every selector request with one of
 * its own two callbacks, which pass the event to a single selector handler. Scripts can also
 * attach handlers to buttons, edit boxes, animation managers and the keypad; these live in
 * m_handlers, and m_served records which retained control uses which handler, so that detach can
 * undo the link before a handler goes. The rest are node tools that copy trees and adjust labels
 * and particles.
 */
#include "LuaProxy/tolua/CCBProxy.h"

#include <cstdio>
#include <cstring>

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCMultiColorLabelTTF.h"
#include "CCMultiColorLabelTTFLoader.h"
#include "CCScrollMenu.h"
#include "CCScrollMenuLoader.h"
#include "CCSoundMenuItemImage.h"
#include "CCSoundMenuItemImageLoader.h"
#include "FanSprite.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCInvocation.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "LuaProxy/tolua/LuaEventHandler.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"
#include "tolua/tolua_fix.h"

using namespace tern2d;
using namespace tern2d::extension;

// ---- Life ------------------------------------------------------------------------------------------------

CCBProxy::CCBProxy()
{
    m_members = new CCDictionary();
    m_handlers = new CCArray();
    m_handlers->init();
}

CCBProxy::~CCBProxy()
{
    // The controls may outlive the proxy, so they are unhooked while m_handlers still keeps the
    // handlers alive. This also gives back the references that handleEvent took on them.
    for (CCObject *object : *m_handlers) {
        detach(static_cast<LuaEventHandler *>(object));
    }
    m_members->release();
    m_handlers->release();
    setSelectorHandler(nullptr);
}

CCBProxy *CCBProxy::create()
{
    CCBProxy *proxy = new CCBProxy();
    if (!proxy->init()) {
        delete proxy;
        return nullptr;
    }
    proxy->autorelease();
    return proxy;
}

// Unlike create, this does not autorelease: the caller receives the reference that came from new.
CCBSelectorResolver *CCBProxy::createNew()
{
    return new CCBProxy();
}

// ---- Loading ---------------------------------------------------------------------------------------------

CCNode *CCBProxy::readCCBFromFile(const char *file, float)
{
    CCNodeLoaderLibrary *library = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    // The library keeps the first loader of a name, so later calls change nothing.
    library->registerCCNodeLoader("CCMultiColorLabelTTF", CCMultiColorLabelTTFLoader::loader());
    library->registerCCNodeLoader("CCScrollMenu", CCScrollMenuLoader::loader());
    library->registerCCNodeLoader("CCSoundMenuItemImage", CCSoundMenuItemImageLoader::loader());

    // Passing this as the owner makes the reader report named nodes and selectors to the callbacks
    // below, so the members are filled by the time the root comes back.
    CCBReader *reader = new CCBReader(library);
    reader->autorelease();
    CCNode *root = reader->readNodeGraphFromFile(file, this);
    if (root) {
        // The manager is attached to the root so that callers can still get at it from the node
        // once the reader is gone.
        root->setUserObject(reader->getAnimationManager());
    }
    return root;
}

// ---- Editor callbacks ------------------------------------------------------------------------------------

SEL_MenuHandler CCBProxy::onResolveCCBCCMenuItemSelector(CCObject *, const char *)
{
    // The name is ignored, so all menu items end in the same callback and the script has to tell
    // them apart by the sender. The selector points to a CCBProxy method and must only be invoked
    // on a proxy.
    return menu_selector(CCBProxy::menuItemCallback);
}

SEL_MenuHandler CCBProxy::onResolveCCBCCMenuItemSelector(CCObject *target, CCString *name)
{
    // A null name becomes an empty string, so the C string overload never has to deal with null
    // from here.
    return onResolveCCBCCMenuItemSelector(target, name ? name->getCString() : "");
}

SEL_CCControlHandler CCBProxy::onResolveCCBCCControlSelector(CCObject *, const char *)
{
    // As with menu items, one callback serves every control, whatever name the editor file gives.
    return cccontrol_selector(CCBProxy::controlCallback);
}

SEL_CCControlHandler CCBProxy::onResolveCCBCCControlSelector(CCObject *target, CCString *name)
{
    return onResolveCCBCCControlSelector(target, name ? name->getCString() : "");
}

bool CCBProxy::onAssignCCBMemberVariable(CCObject *, const char *name, CCNode *node)
{
    // A node without a name could not be asked for later, so it is skipped. The answer is true
    // even then.
    if (node && name && *name) {
        m_members->setObject(node, std::string(name));
    }
    return true;
}

bool CCBProxy::onAssignCCBMemberVariable(CCObject *target, CCString *name, CCNode *node)
{
    return onAssignCCBMemberVariable(target, name ? name->getCString() : "", node);
}

// Nothing is left to do per node, since the named ones are already collected in
// onAssignCCBMemberVariable.
void CCBProxy::onNodeLoaded(CCNode *, CCNodeLoader *)
{
}

void CCBProxy::menuItemCallback(CCObject *sender)
{
    // Until handleSelector or setSelectorHandler has set a handler, the event is dropped.
    if (m_selectorHandler) {
        m_selectorHandler->action(sender);
    }
}

void CCBProxy::controlCallback(CCObject *sender, unsigned int controlEvent)
{
    if (m_selectorHandler) {
        m_selectorHandler->controlAction(sender, controlEvent);
    }
}

// ---- Members ---------------------------------------------------------------------------------------------

CCObject *CCBProxy::getNode(const char *name)
{
    return name ? m_members->objectForKey(std::string(name)) : nullptr;
}

// Reverse of getNode: walks all members and compares by pointer, so the cost grows with their
// number. An object that is not a member gives an empty string, never null.
const char *CCBProxy::getMemberName(CCObject *object)
{
    CCDICT_FOREACH(m_members, element)
    {
        if (element->getObject() == object) {
            return element->getStrKey().c_str();
        }
    }
    return "";
}

// Takes the loaded nodes off the scene and drops all handlers except the selector handler, which
// stays until it is replaced or the proxy dies. The proxy can be used for another file afterwards.
void CCBProxy::releaseMembers()
{
    CCDICT_FOREACH(m_members, element)
    {
        // Members that are not nodes are only dropped from the dictionary below.
        if (CCNode *node = dynamic_cast<CCNode *>(element->getObject())) {
            node->removeFromParentAndCleanup(true);
        }
    }
    m_members->removeAllObjects();
    // Detaching has to precede removeAllObjects: the array may hold the last reference to a
    // handler that controls still point to.
    for (CCObject *object : *m_handlers) {
        detach(static_cast<LuaEventHandler *>(object));
    }
    m_handlers->removeAllObjects();
}

namespace {

// One value on the stack whatever happens: the tracked push, or nil when the class is not registered.
void pushObject(lua_State *L, CCObject *object, const char *type)
{
    // The stack height shows whether the push below added a value. If it is unchanged, nil fills
    // the slot, so the caller can count on one result.
    const int top = lua_gettop(L);
    if (object) {
        toluafix_pushccobject(L, object, type);
    }
    if (lua_gettop(L) == top) {
        lua_pushnil(L);
    }
}

// Returns true as soon as the type name matches, even if the object is not of that class; the
// failed cast then pushes nil. The result tells the caller that a value is on the stack, not that
// the cast worked.
template <typename T>
bool pushAs(lua_State *L, CCObject *object, const char *typeName, const char *name)
{
    if (std::strcmp(typeName, name) != 0) {
        return false;
    }
    pushObject(L, dynamic_cast<T *>(object), name);
    return true;
}

} // namespace

// Pushes exactly one value. The chain stops at the first matching name, so asking for "CCMenu"
// with a sprite gives nil, not a fallback. Only a name outside the list, or a null one, is pushed
// as a plain CCNode, and that too is nil if the object is no node.
void CCBProxy::nodeToTypeForLua(lua_State *L, CCObject *object, const char *typeName)
{
    if (!typeName) {
        typeName = "";
    }
    // The object is pushed through the tracked push (not the plain one), so a script that keeps it past the
    // object's death gets an error instead of freed memory.
    if (pushAs<CCSprite>(L, object, typeName, "CCSprite") ||
        pushAs<CCControlButton>(L, object, typeName, "CCControlButton") ||
        pushAs<CCLayer>(L, object, typeName, "CCLayer") || pushAs<CCLayerColor>(L, object, typeName, "CCLayerColor") ||
        pushAs<CCLayerGradient>(L, object, typeName, "CCLayerGradient") ||
        pushAs<CCScrollView>(L, object, typeName, "CCScrollView") ||
        pushAs<CCScale9Sprite>(L, object, typeName, "CCScale9Sprite") ||
        pushAs<CCLabelTTF>(L, object, typeName, "CCLabelTTF") ||
        pushAs<CCLabelBMFont>(L, object, typeName, "CCLabelBMFont") || pushAs<CCMenu>(L, object, typeName, "CCMenu") ||
        pushAs<CCMenuItemImage>(L, object, typeName, "CCMenuItemImage") ||
        pushAs<CCString>(L, object, typeName, "CCString") ||
        pushAs<CCParticleSystemQuad>(L, object, typeName, "CCParticleSystemQuad") ||
        pushAs<CCBFile>(L, object, typeName, "CCBFile")) {
        return;
    }
    pushObject(L, dynamic_cast<CCNode *>(object), "CCNode");
}

// ---- Handlers --------------------------------------------------------------------------------------------

LuaEventHandler *CCBProxy::getHandler(int id)
{
    for (CCObject *object : *m_handlers) {
        LuaEventHandler *handler = static_cast<LuaEventHandler *>(object);
        if (handler->getHandler() == id) {
            return handler;
        }
    }
    return nullptr;
}

// Creates a handler for the Lua function and stores it in m_handlers, which keeps it alive for the
// controls that will point to it. The selector handler is deliberately not made here, so it stays
// out of this list.
LuaEventHandler *CCBProxy::addHandler(int id, bool multiTouches)
{
    LuaEventHandler *handler = LuaEventHandler::create(m_luaState);
    handler->handle(id, multiTouches, 0, false);
    m_handlers->addObject(handler);
    return handler;
}

// Buttons given the same function id share one handler, and multiTouches counts only when that
// handler is first made. Each call adds its own record and reference, so a button hooked up twice
// is released twice in detach.
void CCBProxy::handleEvent(CCControlButton *button, int id, bool multiTouches, unsigned int events)
{
    if (!button) {
        return;
    }
    LuaEventHandler *handler = getHandler(id);
    if (!handler) {
        handler = addHandler(id, multiTouches);
        handler->setTypename("CCControlButton");
    }
    button->addTargetWithActionForControlEvents(handler, cccontrol_selector(LuaEventHandler::controlAction), events);
    // The record needs the button alive until detach, even if the scene has dropped it by then.
    button->retain();
    m_served.push_back({handler, button});
}

// Each edit box gets a new handler, even for an id already in use, so removeFunction on that id
// drops only the first one.
void CCBProxy::handleEvent(CCEditBox *editBox, int id)
{
    if (!editBox) {
        return;
    }
    LuaEventHandler *handler = addHandler(id, false);
    handler->setTypename("CCEditBox");
    editBox->setDelegate(handler);
    editBox->retain();
    m_served.push_back({handler, editBox});
}

void CCBProxy::handleEvent(CCBAnimationManager *manager, int id)
{
    if (!manager) {
        return;
    }
    // The manager retains its delegate, so dropping the handler here never leaves it dangling.
    addHandler(id, false)->handle(manager, 0);
}

// The dispatcher is not recorded in m_served, so detach does not undo this registration. Use
// removeKeypadHandler to take it back.
void CCBProxy::handleKeypad(int id)
{
    LuaEventHandler *handler = addHandler(id, false);
    CCDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(handler);
}

// Cuts every link between this handler and the controls it serves, and gives back one reference
// per record. The handler itself stays in m_handlers; callers remove it afterwards, never before,
// since it must be alive while it is being unhooked.
void CCBProxy::detach(LuaEventHandler *handler)
{
    for (auto served = m_served.begin(); served != m_served.end();) {
        if (served->handler != handler) {
            ++served;
            continue;
        }
        if (CCEditBox *box = dynamic_cast<CCEditBox *>(served->object)) {
            // The box may have been given another delegate since; that one is left in place.
            if (box->getDelegate() == handler) {
                box->setDelegate(nullptr);
            }
        }
        // Tested separately from the edit box cast, so an object that is both kinds loses both
        // links.
        if (CCControl *control = dynamic_cast<CCControl *>(served->object)) {
            control->removeTargetWithActionForControlEvents(
                handler, cccontrol_selector(LuaEventHandler::controlAction), 0x1FF);
        }
        // Released last, because this may be the final reference and the object is used above.
        served->object->release();
        served = m_served.erase(served);
    }
}

void CCBProxy::removeHandler(LuaEventHandler *handler)
{
    // Handlers that are not in the list, such as the selector handler or one from another proxy,
    // are ignored.
    if (!handler || !m_handlers->containsObject(handler)) {
        return;
    }
    detach(handler);
    m_handlers->removeObject(handler);
}

// Returns the removed handler, or null if no handler has the id. The reference added here keeps it
// usable after the array lets go, which removeKeypadHandler relies on.
LuaEventHandler *CCBProxy::removeFunction(int id)
{
    LuaEventHandler *handler = getHandler(id);
    if (handler) {
        detach(handler);
        // Alive for the caller until the frame ends.
        handler->retain();
        handler->autorelease();
        m_handlers->removeObject(handler);
    }
    return handler;
}

LuaEventHandler *CCBProxy::removeKeypadHandler(int id)
{
    LuaEventHandler *handler = removeFunction(id);
    if (handler) {
        // removeFunction has already dropped the handler from the list, but its autoreleased
        // reference keeps the pointer valid for this call.
        CCDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(handler);
    }
    return handler;
}

void CCBProxy::setSelectorHandler(LuaEventHandler *handler)
{
    // The new handler is retained before the old one is released, so setting the same handler
    // again cannot destroy it.
    if (handler) {
        handler->retain();
    }
    if (m_selectorHandler) {
        m_selectorHandler->release();
    }
    m_selectorHandler = handler;
}

LuaEventHandler *CCBProxy::handleSelector(int id)
{
    // An id below 1 stands for no function: it clears the current handler and silences both
    // callbacks.
    if (id < 1) {
        setSelectorHandler(nullptr);
        return nullptr;
    }
    LuaEventHandler *handler = LuaEventHandler::create(m_luaState);
    handler->handle(id, false, 0, false);
    setSelectorHandler(handler);
    return handler;
}

// ---- Node tools ------------------------------------------------------------------------------------------

void CCBProxy::duplicate(CCNode *to, CCNode *from)
{
    if (!to || !from) {
        return;
    }
    to->setPosition(from->getPosition());
    to->setContentSize(from->getContentSize());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotation(from->getRotation());
    to->setVisible(from->isVisible());
    to->setVertexZ(from->getVertexZ());
    to->setTag(from->getTag());
    to->ignoreAnchorPointForPosition(from->isIgnoreAnchorPointForPosition());
}

void CCBProxy::duplicate(CCSprite *to, CCSprite *from)
{
    if (!to || !from) {
        return;
    }
    // If the source shows no frame, the copy keeps the one it has.
    if (CCSpriteFrame *frame = from->displayFrame()) {
        to->setDisplayFrame(frame);
    }
    to->setOpacity(from->getOpacity());
    to->setColor(from->getColor());
    to->setFlipX(from->isFlipX());
    to->setFlipY(from->isFlipY());
    to->setBlendFunc(from->getBlendFunc());
    // The node part runs last, so the source's content size replaces whatever size the new frame
    // brought along.
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

// Copies the text settings, then passes through the sprite and node overloads. Colour is not set
// here because the sprite overload does it.
void CCBProxy::duplicate(CCLabelTTF *to, CCLabelTTF *from)
{
    if (!to || !from) {
        return;
    }
    to->setFontName(from->getFontName());
    to->setFontSize(from->getFontSize());
    to->setOpacity(from->getOpacity());
    to->setDimensions(from->getDimensions());
    to->setHorizontalAlignment(from->getHorizontalAlignment());
    to->setVerticalAlignment(from->getVerticalAlignment());
    to->setString(from->getString());
    duplicate(static_cast<CCSprite *>(to), static_cast<CCSprite *>(from));
}

void CCBProxy::duplicate(CCLabelBMFont *to, CCLabelBMFont *from)
{
    if (!to || !from) {
        return;
    }
    to->setFntFile(from->getFntFile());
    to->setOpacity(from->getOpacity());
    to->setColor(from->getColor());
    to->setBlendFunc(from->getBlendFunc());
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

void CCBProxy::duplicate(CCFanSprite *to, CCFanSprite *from)
{
    if (!to || !from) {
        return;
    }
    // Copy takes over what is particular to the fan sprite; the rest comes from the sprite
    // overload.
    to->Copy(from);
    duplicate(static_cast<CCSprite *>(to), static_cast<CCSprite *>(from));
}

void CCBProxy::duplicate(CCScale9Sprite *to, CCScale9Sprite *from)
{
    if (!to || !from) {
        return;
    }
    // The image is rebuilt from the texture of the source's batch: a texture of 64 x 32 gives a
    // frame with the rectangle (0, 0, 64, 32). Without a texture the copy is initialised empty.
    CCSpriteBatchNode *batch = from->getScale9Image();
    CCTexture2D *texture = batch ? batch->getTexture() : nullptr;
    if (texture) {
        const CCSize size = texture->getContentSize();
        to->setSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size.width, size.height)));
    } else {
        to->init();
    }
    // Size and insets follow the image, because they describe how that image is stretched.
    to->setPreferredSize(from->getPreferredSize());
    to->setCapInsets(from->getCapInsets());
    to->setOpacity(from->getOpacity());
    to->setColor(from->getColor());
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

// Only the menu's own settings are copied. Its items are children and are added by copyNode.
void CCBProxy::duplicate(CCMenu *to, CCMenu *from)
{
    if (!to || !from) {
        return;
    }
    to->setOpacity(from->getOpacity());
    to->setColor(from->getColor());
    to->setCascadeColorEnabled(from->isCascadeColorEnabled());
    to->setCascadeOpacityEnabled(from->isCascadeOpacityEnabled());
    to->setTouchEnabled(from->isTouchEnabled());
    to->setAccelerometerEnabled(from->isAccelerometerEnabled());
    to->setKeypadEnabled(from->isKeypadEnabled());
    to->setTouchPriority(from->getTouchPriority());
    to->setEnabled(from->isEnabled());
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

void CCBProxy::duplicate(CCScrollView *to, CCScrollView *from)
{
    if (!to || !from) {
        return;
    }
    to->setDirection(from->getDirection());
    to->setClippingToBounds(from->isClippingToBounds());
    to->setBounceable(from->isBounceable());
    to->setViewSize(from->getViewSize());
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

void CCBProxy::duplicate(CCMenuItemImage *to, CCMenuItemImage *from)
{
    if (!to || !from) {
        return;
    }
    to->setEnabled(from->isEnabled());
    // Each of the three images is optional. One that is missing or not a sprite is skipped, and
    // the copy keeps its own.
    if (CCSprite *image = dynamic_cast<CCSprite *>(from->getNormalImage())) {
        to->setNormalSpriteFrame(image->displayFrame());
    }
    if (CCSprite *image = dynamic_cast<CCSprite *>(from->getSelectedImage())) {
        to->setSelectedSpriteFrame(image->displayFrame());
    }
    if (CCSprite *image = dynamic_cast<CCSprite *>(from->getDisabledImage())) {
        to->setDisabledSpriteFrame(image->displayFrame());
    }
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

void CCBProxy::duplicate(CCParticleSystem *to, CCParticleSystem *from)
{
    if (!to || !from) {
        return;
    }
    // The mode comes first, since the setters for radius and gravity values are meant for their
    // own mode only. For the same reason, just the group that fits the source's mode is read and
    // written below.
    to->setEmitterMode(from->getEmitterMode());
    to->setBatchNode(from->getBatchNode());
    to->setDuration(from->getDuration());
    to->setSourcePosition(from->getSourcePosition());
    to->setPosVar(from->getPosVar());
    to->setLife(from->getLife());
    to->setLifeVar(from->getLifeVar());
    to->setAngle(from->getAngle());
    to->setAngleVar(from->getAngleVar());
    if (from->getEmitterMode() == kCCParticleModeRadius) {
        to->setStartRadius(from->getStartRadius());
        to->setStartRadiusVar(from->getStartRadiusVar());
        to->setEndRadius(from->getEndRadius());
        to->setEndRadiusVar(from->getEndRadiusVar());
        to->setRotatePerSecond(from->getRotatePerSecond());
        to->setRotatePerSecondVar(from->getRotatePerSecondVar());
    } else if (from->getEmitterMode() == kCCParticleModeGravity) {
        to->setTangentialAccel(from->getTangentialAccel());
        to->setTangentialAccelVar(from->getTangentialAccelVar());
        to->setGravity(from->getGravity());
        to->setSpeed(from->getSpeed());
        to->setSpeedVar(from->getSpeedVar());
        to->setRadialAccel(from->getRadialAccel());
        to->setRadialAccelVar(from->getRadialAccelVar());
    }
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotation(from->getRotation());
    to->setBlendAdditive(from->isBlendAdditive());
    to->setStartSize(from->getStartSize());
    to->setStartSizeVar(from->getStartSizeVar());
    to->setEndSize(from->getEndSize());
    to->setEndSizeVar(from->getEndSizeVar());
    to->setStartColor(from->getStartColor());
    to->setStartColorVar(from->getStartColorVar());
    to->setEndColor(from->getEndColor());
    to->setEndColorVar(from->getEndColorVar());
    to->setStartSpin(from->getStartSpin());
    to->setStartSpinVar(from->getStartSpinVar());
    to->setEndSpin(from->getEndSpin());
    to->setEndSpinVar(from->getEndSpinVar());
    to->setEmissionRate(from->getEmissionRate());
    to->setTotalParticles(from->getTotalParticles());
    to->setTexture(from->getTexture());
    // Comes after setBlendAdditive and setTexture, both of which can change the blend function, so
    // the source's exact factors have the last word.
    to->setBlendFunc(from->getBlendFunc());
    to->setOpacityModifyRGB(from->getOpacityModifyRGB());
    to->setPositionType(from->getPositionType());
    to->setAutoRemoveOnFinish(from->isAutoRemoveOnFinish());
    duplicate(static_cast<CCNode *>(to), static_cast<CCNode *>(from));
}

// Makes a node of the matching class, fills it with duplicate and then copies the children
// recursively. Derived classes are tested before their bases: a CCLabelTTF is also a CCSprite, so
// testing for sprites first would turn labels into plain sprites. A class that no test matches
// becomes a plain CCNode with the common settings.
CCNode *CCBProxy::copyNode(CCNode *node)
{
    if (!node) {
        return nullptr;
    }
    CCNode *result = nullptr;
    if (CCMultiColorLabelTTF *label = dynamic_cast<CCMultiColorLabelTTF *>(node)) {
        CCMultiColorLabelTTF *copy = CCMultiColorLabelTTF::create();
        duplicate(static_cast<CCLabelTTF *>(copy), static_cast<CCLabelTTF *>(label));
        result = copy;
    } else if (CCLabelTTF *label = dynamic_cast<CCLabelTTF *>(node)) {
        CCLabelTTF *copy = CCLabelTTF::create();
        duplicate(copy, label);
        result = copy;
    } else if (CCLabelBMFont *label = dynamic_cast<CCLabelBMFont *>(node)) {
        CCLabelBMFont *copy = CCLabelBMFont::create();
        duplicate(copy, label);
        result = copy;
    } else if (CCParticleSystemQuad *particles = dynamic_cast<CCParticleSystemQuad *>(node)) {
        CCParticleSystemQuad *copy = CCParticleSystemQuad::create();
        duplicate(static_cast<CCParticleSystem *>(copy), static_cast<CCParticleSystem *>(particles));
        result = copy;
    } else if (CCFanSprite *fan = dynamic_cast<CCFanSprite *>(node)) {
        CCFanSprite *copy = CCFanSprite::create();
        duplicate(copy, fan);
        result = copy;
    } else if (CCSprite *sprite = dynamic_cast<CCSprite *>(node)) {
        CCSprite *copy = CCSprite::create();
        duplicate(copy, sprite);
        result = copy;
    } else if (CCScale9Sprite *nine = dynamic_cast<CCScale9Sprite *>(node)) {
        CCScale9Sprite *copy = CCScale9Sprite::create();
        duplicate(copy, nine);
        result = copy;
    } else if (CCScrollMenu *menu = dynamic_cast<CCScrollMenu *>(node)) {
        CCScrollMenu *copy = CCScrollMenu::create();
        duplicate(static_cast<CCMenu *>(copy), static_cast<CCMenu *>(menu));
        result = copy;
    } else if (CCMenu *menu = dynamic_cast<CCMenu *>(node)) {
        CCMenu *copy = CCMenu::create();
        duplicate(copy, menu);
        result = copy;
    } else if (CCScrollView *view = dynamic_cast<CCScrollView *>(node)) {
        CCScrollView *copy = CCScrollView::create();
        duplicate(copy, view);
        result = copy;
    }

    // Menu items return at once and skip the child loop, because duplicate has already given the
    // copy its images. The sound variant is tested first, as it would also pass for a
    // CCMenuItemImage and lose its sound id.
    if (CCSoundMenuItemImage *item = dynamic_cast<CCSoundMenuItemImage *>(node)) {
        CCSoundMenuItemImage *copy = CCSoundMenuItemImage::create();
        copy->mSoundId = item->mSoundId;
        duplicate(static_cast<CCMenuItemImage *>(copy), static_cast<CCMenuItemImage *>(item));
        return copy;
    }
    if (CCMenuItemImage *item = dynamic_cast<CCMenuItemImage *>(node)) {
        CCMenuItemImage *copy = CCMenuItemImage::create();
        duplicate(copy, item);
        return copy;
    }
    if (CCLayerColor *layer = dynamic_cast<CCLayerColor *>(node)) {
        // Colour, opacity and size go in through create, since only the node overload follows and
        // it does not carry colour or opacity.
        const ccColor3B colour = layer->getColor();
        const CCSize size = layer->getContentSize();
        CCLayerColor *copy =
            CCLayerColor::create(ccc4(colour.r, colour.g, colour.b, layer->getOpacity()), size.width, size.height);
        duplicate(static_cast<CCNode *>(copy), static_cast<CCNode *>(layer));
        result = copy;
    }
    if (!result) {
        result = CCNode::create();
        duplicate(result, node);
    }
    if (dynamic_cast<CCScale9Sprite *>(result) || dynamic_cast<CCLabelBMFont *>(result)) {
        // Their children are their own parts, made by the copy itself.
        return result;
    }
    if (CCArray *children = node->getChildren()) {
        for (CCObject *child : *children) {
            // The copy of a child brings its own subtree with it, so the recursion rebuilds the
            // tree from the leaves up.
            if (CCNode *copy = copyNode(static_cast<CCNode *>(child))) {
                result->addChild(copy);
            }
        }
    }
    return result;
}

namespace {

// `apply` on the node and, when asked, on every descendant, depth first in child order.
template <typename Apply>
void walk(CCNode *node, bool recursive, Apply &&apply)
{
    if (!node) {
        return;
    }
    apply(node);
    if (!recursive) {
        return;
    }
    if (CCArray *children = node->getChildren()) {
        for (CCObject *child : *children) {
            walk(static_cast<CCNode *>(child), true, apply);
        }
    }
}

} // namespace

// Renders label text at a higher resolution while keeping its size on screen. With scale 2, a 20
// point label in a 100 x 30 box gets font size 40, a 200 x 60 box and node scale 0.5, which again
// shows as 100 x 30. The scale must not be zero. It replaces the label's former node scale, while
// font size and box are multiplied, so run it once per label.
void CCBProxy::fixLabel(CCNode *node, float scale, bool recursive, const char *fontName)
{
    walk(node, recursive, [&](CCNode *each) {
        CCLabelTTF *label = dynamic_cast<CCLabelTTF *>(each);
        if (!label) {
            return;
        }
        label->setScale(1.0f / scale);
        label->setFontSize(label->getFontSize() * scale);
        const CCSize dimensions = label->getDimensions();
        label->setDimensions(CCSize(dimensions.width * scale, dimensions.height * scale));
        // Null keeps the font that the label already has.
        if (fontName) {
            label->setFontName(fontName);
        }
    });
}

void CCBProxy::fixParticle(CCNode *node, float duration, float life, bool recursive)
{
    walk(node, recursive, [&](CCNode *each) {
        CCParticleSystemQuad *particles = dynamic_cast<CCParticleSystemQuad *>(each);
        if (!particles) {
            return;
        }
        // Prints only the low 32 bits of the two pointers, and flushes so that the line is out
        // before the particle system is changed.
        printf("ccbproxy fixPar %x %x\n", static_cast<unsigned int>(reinterpret_cast<uintptr_t>(particles)),
               static_cast<unsigned int>(reinterpret_cast<uintptr_t>(particles->getTexture())));
        fflush(stdout);
        particles->setDuration(duration);
        particles->setLife(life);
        // With a finite duration, the system takes itself off its parent once its last particles
        // are gone.
        particles->setAutoRemoveOnFinish(true);
    });
}

// Hands each particle system to the script function as the sender, parents before children. Nodes
// of other kinds are passed over, but their children are still visited when recursive is set.
void CCBProxy::fixParticleWithHandler(CCNode *node, LuaEventHandler *handler, bool recursive)
{
    if (!handler) {
        return;
    }
    walk(node, recursive, [&](CCNode *each) {
        if (dynamic_cast<CCParticleSystemQuad *>(each)) {
            handler->action(each);
        }
    });
}
