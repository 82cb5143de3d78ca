/*
 * Shows an on/off value as a face sliding behind a mask, and turns touches into that value. One
 * number, the slider x, drives the picture: drags, immediate switches and slide ticks all go
 * through setSliderXPosition, which clamps it and has needsLayout redraw the strips and labels
 * into a texture that draw() then cuts with the mask. The control holds the boolean and the face
 * holds the position, so the two may disagree during a drag or a slide. Slides share one tag, and
 * whatever takes the face over stops the tagged slide first.
 */
#include "GUI/CCControlExtension/CCControlSwitch.h"

#include "CCDirector.h"
#include "label_nodes/CCLabelTTF.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCCommon.h"
#include "platform/CCGLCalls.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/ccGLStateCache.h"
#include "shaders/ccShaders.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace extension {

namespace {

// In seconds, whatever the distance left to travel.
const float kSlideDuration = 0.2f;
// Tags the running slide, so that a new slide or a jump can replace it.
const int kSlideActionTag = 0x0CC50001;

} // namespace

// --- Face -----------------------------------------------------------------------------------------------

CCControlSwitchSprite::CCControlSwitchSprite()
    : m_sliderXPosition(0)
    , m_onPosition(0)
    , m_offPosition(0)
    , m_maskTexture(nullptr)
    , m_textureLocation(0)
    , m_maskLocation(0)
    , m_onSprite(nullptr)
    , m_offSprite(nullptr)
    , m_thumbSprite(nullptr)
    , m_onLabel(nullptr)
    , m_offLabel(nullptr)
{
}

// The release macro skips null pointers, so a face whose initialiser stopped half way is destroyed
// the same way as a complete one.
CCControlSwitchSprite::~CCControlSwitchSprite()
{
    CC_SAFE_RELEASE(m_maskTexture);
    CC_SAFE_RELEASE(m_onSprite);
    CC_SAFE_RELEASE(m_offSprite);
    CC_SAFE_RELEASE(m_thumbSprite);
    CC_SAFE_RELEASE(m_onLabel);
    CC_SAFE_RELEASE(m_offLabel);
}

bool CCControlSwitchSprite::initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                               CCSprite *thumbSprite, CCLabelTTF *onLabel, CCLabelTTF *offLabel)
{
    if (!maskSprite || !onSprite || !offSprite || !thumbSprite || !maskSprite->getTexture()) {
        CCLog("CCControlSwitch: a mask (with a texture), an on, an off and a thumb sprite are required");
        return false;
    }
    if (!CCSprite::initWithTexture(maskSprite->getTexture())) {
        return false;
    }

    m_onPosition = 0;
    // At this x the thumb's centre, placed at on width + x, lies half a thumb from the left edge.
    // With a thumb 40 wide and an on strip 100 wide it is 20 - 100 = -80, which puts the centre at
    // 20 and the thumb's left edge at 0.
    m_offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    m_sliderXPosition = m_onPosition;

    // These setters only take references; nothing is laid out until the needsLayout call at the
    // end, when the mask and the shader are in place too.
    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);
    // Only the thumb becomes a child. The strips and labels are drawn by needsLayout into the face
    // texture; as children they would also be drawn directly, without the mask.
    addChild(m_thumbSprite);

    setMaskTexture(maskSprite->getTexture());

    CCGLProgram *program = new CCGLProgram();
    const bool built = program->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccExSwitchMask_frag);
    // Attribute bindings take effect when a program is linked, so they have to be made before
    // link(), and the uniform locations can be asked for only after it.
    if (built) {
        program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    }
    if (!built || !program->link()) {
        program->release();
        CCLog("CCControlSwitch: the mask shader could not be built");
        return false;
    }
    program->updateUniforms();
    setShaderProgram(program);
    // The sprite has its own reference from setShaderProgram, so the program is still alive for
    // the two lookups below.
    program->release();
    m_textureLocation = static_cast<unsigned int>(glGetUniformLocation(program->getProgram(), "u_texture"));
    m_maskLocation = static_cast<unsigned int>(glGetUniformLocation(program->getProgram(), "u_mask"));

    setContentSize(m_maskTexture->getContentSize());
    needsLayout();
    return true;
}

void CCControlSwitchSprite::setMaskTexture(CCTexture2D *texture)
{
    // Retaining before releasing matters when the same object is set again: released first, it
    // could be destroyed while it is still wanted. The setters below keep the same order.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_maskTexture);
    m_maskTexture = texture;
}

void CCControlSwitchSprite::setOnSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_onSprite);
    m_onSprite = sprite;
}

void CCControlSwitchSprite::setOffSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_offSprite);
    m_offSprite = sprite;
}

void CCControlSwitchSprite::setThumbSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_thumbSprite);
    m_thumbSprite = sprite;
}

void CCControlSwitchSprite::setOnLabel(CCLabelTTF *label)
{
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_onLabel);
    m_onLabel = label;
}

void CCControlSwitchSprite::setOffLabel(CCLabelTTF *label)
{
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_offLabel);
    m_offLabel = label;
}

// Relies on the off position being the smaller bound. With a range of [-80, 0], -95 gives -80, 12
// gives 0 and -30 is kept.
float CCControlSwitchSprite::clampedSliderX(float value)
{
    if (value <= m_offPosition) {
        return m_offPosition;
    }
    if (value >= m_onPosition) {
        return m_onPosition;
    }
    return value;
}

void CCControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    m_sliderXPosition = clampedSliderX(sliderXPosition);
    needsLayout();
}

// The key is ignored because the slide is the one tween run on the face here. Each tick takes the
// same path as a drag, so it is clamped and redraws the face.
void CCControlSwitchSprite::updateTweenAction(float value, const char *)
{
    setSliderXPosition(value);
}

// Works in two steps: places every part for the current slider x, then renders the strips and
// labels into a fresh texture the size of the mask. It returns early while a strip, the thumb or
// the mask is not set. Every change of the slider x comes through here, so each drag move or slide
// tick costs one render texture.
void CCControlSwitchSprite::needsLayout()
{
    if (!m_onSprite || !m_offSprite || !m_thumbSprite || !m_maskTexture) {
        return;
    }
    const float x = m_sliderXPosition;
    const CCSize onSize = m_onSprite->getContentSize();
    const CCSize offSize = m_offSprite->getContentSize();
    const CCSize thumbSize = m_thumbSprite->getContentSize();
    const CCSize maskSize = m_maskTexture->getContentSize();

    // The strips lie edge to edge and meet at on width + x, which is also where the thumb is
    // centred, so the thumb covers the seam. With an on strip 100 wide and x = -80 the seam is at
    // 20.
    m_onSprite->setPosition(CCPoint(onSize.width / 2 + x, onSize.height / 2));
    m_offSprite->setPosition(CCPoint(onSize.width + offSize.width / 2 + x, offSize.height / 2));
    m_thumbSprite->setPosition(CCPoint(onSize.width + x, maskSize.height / 2));
    // Each label is shifted a sixth of the thumb's width away from the seam, to look centred in
    // the part of its strip that the thumb leaves free.
    if (m_onLabel) {
        m_onLabel->setPosition(CCPoint(m_onSprite->getPosition().x - thumbSize.width / 6, onSize.height / 2));
    }
    if (m_offLabel) {
        m_offLabel->setPosition(CCPoint(m_offSprite->getPosition().x + thumbSize.width / 6, offSize.height / 2));
    }

    CCRenderTexture *face =
        CCRenderTexture::create(static_cast<int>(maskSize.width), static_cast<int>(maskSize.height));
    if (!face) {
        CCLog("CCControlSwitch: no render texture for the face; it keeps its last picture");
        return;
    }
    // What is visited between begin() and end() goes into the texture instead of onto the screen.
    face->begin();
    m_onSprite->visit();
    m_offSprite->visit();
    if (m_onLabel) {
        m_onLabel->visit();
    }
    if (m_offLabel) {
        m_offLabel->visit();
    }
    face->end();

    // The sprite retains the texture, which therefore outlives the autoreleased render texture it
    // came from; the previous face texture is let go here.
    setTexture(face->getSprite()->getTexture());
    // The render texture holds its picture bottom row first.
    setFlipY(true);
}

// Replaces the normal sprite drawing, because the shader needs two textures at once: the face on
// unit 0 and the mask on unit 1. Each sampler uniform is given the number of its unit, not the
// texture's name.
void CCControlSwitchSprite::draw()
{
    if (!m_pobTexture || !m_maskTexture || !m_pShaderProgram) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // The mask decides the alpha: blend with it whatever the sprite's own blend function says.
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_pShaderProgram->setUniformsForBuiltins();

    ccGLBindTexture2DN(0, m_pobTexture->getName());
    m_pShaderProgram->setUniformLocationWith1i(static_cast<GLint>(m_textureLocation), 0);
    ccGLBindTexture2DN(1, m_maskTexture->getName());
    m_pShaderProgram->setUniformLocationWith1i(static_cast<GLint>(m_maskLocation), 1);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // The three attributes are interleaved in the sprite's quad. Starting at its first vertex, tl,
    // the stride steps through all four, which are drawn as a two-triangle strip.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride, &m_sQuad.tl.vertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &m_sQuad.tl.colors);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &m_sQuad.tl.texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
    // Binding the mask left unit 1 active; later drawing code expects unit 0.
    gl::activeTexture(GL_TEXTURE0);
}

// --- Switch ---------------------------------------------------------------------------------------------

CCControlSwitch::CCControlSwitch()
    : m_pSwitchSprite(nullptr)
    , m_fInitialTouchXPosition(0)
    , m_bMoved(false)
    , m_bOn(false)
{
}

CCControlSwitch::~CCControlSwitch()
{
    CC_SAFE_RELEASE(m_pSwitchSprite);
}

CCControlSwitch *CCControlSwitch::create(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                         CCSprite *thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

CCControlSwitch *CCControlSwitch::create(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                         CCSprite *thumbSprite, CCLabelTTF *onLabel, CCLabelTTF *offLabel)
{
    CCControlSwitch *control = new CCControlSwitch();
    if (!control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        control->release();
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool CCControlSwitch::initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                         CCSprite *thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool CCControlSwitch::initWithMaskSprite(CCSprite *maskSprite, CCSprite *onSprite, CCSprite *offSprite,
                                         CCSprite *thumbSprite, CCLabelTTF *onLabel, CCLabelTTF *offLabel)
{
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);
    // Matches the face, whose initialiser starts it at the on position.
    m_bOn = true;

    CCControlSwitchSprite *face = new CCControlSwitchSprite();
    // A face that could not be built would leave a switch with nothing to show or measure.
    if (!face->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        face->release();
        return false;
    }
    // The reference from new is kept as the member's own, and addChild takes a second one, so the
    // destructor releases exactly one.
    CC_SAFE_RELEASE(m_pSwitchSprite);
    m_pSwitchSprite = face;
    const CCSize size = face->getContentSize();
    face->setPosition(CCPoint(size.width / 2, size.height / 2));
    addChild(face);

    // With its anchor point honoured, the switch is positioned by its centre.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void CCControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

// The value is stored before anything else, so a handler that reads isOn() during the event gets
// the new value even though an animated face has hardly moved. The event is sent even when the
// value is the same as before.
void CCControlSwitch::setOn(bool isOn, bool animated)
{
    m_bOn = isOn;
    if (m_pSwitchSprite) {
        const float target = isOn ? m_pSwitchSprite->getOnPosition() : m_pSwitchSprite->getOffPosition();
        if (animated) {
            slideTo(target);
        } else {
            // A slide still running would carry the face away from the new value.
            m_pSwitchSprite->stopActionByTag(kSlideActionTag);
            m_pSwitchSprite->setSliderXPosition(target);
        }
    }
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlSwitch::slideTo(float target)
{
    // The new slide starts from wherever the face is now, so one that replaces another continues
    // without a jump. Without the stop, both would set the slider x on every frame.
    m_pSwitchSprite->stopActionByTag(kSlideActionTag);
    CCActionTween *slide =
        CCActionTween::create(kSlideDuration, "sliderXPosition", m_pSwitchSprite->getSliderXPosition(), target);
    slide->setTag(kSlideActionTag);
    m_pSwitchSprite->runAction(slide);
}

void CCControlSwitch::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pSwitchSprite) {
        m_pSwitchSprite->setOpacity(enabled ? 255 : 128);
    }
}

CCPoint CCControlSwitch::locationFromTouch(CCTouch *touch)
{
    return convertToNodeSpace(touch->getLocation());
}

// Returning false declines the touch, so its moves and release are not delivered; the other
// handlers can therefore count on a face being there.
bool CCControlSwitch::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!m_pSwitchSprite || !isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    m_bMoved = false;
    // The finger takes the face over from a slide still running.
    m_pSwitchSprite->stopActionByTag(kSlideActionTag);
    // Keeps the distance between finger and slider, so that the face follows the finger without
    // jumping to it. A touch at 100 with the slider at 0 stores 100; moving to 70 then gives a
    // slider x of -30.
    m_fInitialTouchXPosition = locationFromTouch(touch).x - m_pSwitchSprite->getSliderXPosition();
    if (CCSprite *thumb = m_pSwitchSprite->getThumbSprite()) {
        thumb->setColor(ccGRAY);
    }
    m_pSwitchSprite->needsLayout();
    return true;
}

void CCControlSwitch::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    m_bMoved = true;
    m_pSwitchSprite->setSliderXPosition(locationFromTouch(touch).x - m_fInitialTouchXPosition);
}

void CCControlSwitch::ccTouchEnded(CCTouch *touch, CCEvent *)
{
    if (CCSprite *thumb = m_pSwitchSprite->getThumbSprite()) {
        thumb->setColor(ccWHITE);
    }
    if (m_bMoved) {
        // The finger's place decides, not the thumb's. On a switch 120 wide a release at 60 or
        // beyond turns it on, and one at 59 turns it off.
        setOn(locationFromTouch(touch).x >= m_pSwitchSprite->getContentSize().width / 2, true);
    } else {
        setOn(!m_bOn, true);
    }
}

void CCControlSwitch::ccTouchCancelled(CCTouch *, CCEvent *)
{
    // An interrupted gesture is not a decision: the value stays and the face goes back to show it.
    if (CCSprite *thumb = m_pSwitchSprite->getThumbSprite()) {
        thumb->setColor(ccWHITE);
    }
    // A drag changes only the slider x, so m_bOn still holds the value from before the touch.
    slideTo(m_bOn ? m_pSwitchSprite->getOnPosition() : m_pSwitchSprite->getOffPosition());
}

} // namespace extension
} // namespace tern2d
