/*
 * Keeps a retained array of layers and swaps which of them is attached as the child. The two init
 * methods build the array and attach its first entry, while addLayer just extends it, so a
 * multiplex made empty shows nothing until switchTo is called. Both switch methods first ask
 * canSwitchTo, then detach the current layer, move m_nEnabledLayer and attach the new one. That
 * index and the array must stay in step, which is why slots are emptied rather than removed.
 */
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"

#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

CCLayerMultiplex::CCLayerMultiplex()
    : m_nEnabledLayer(0)
    , m_pLayers(nullptr)
{
}

CCLayerMultiplex::~CCLayerMultiplex()
{
    CC_SAFE_RELEASE(m_pLayers);
}

CCObject *CCLayerMultiplex::emptySlot()
{
    // One marker for the process; never released, so it outlives every list that holds it.
    static CCObject *marker = new CCObject();
    return marker;
}

CCLayerMultiplex *CCLayerMultiplex::create()
{
    CCLayerMultiplex *multiplex = new CCLayerMultiplex();
    if (multiplex->CCLayer::init()) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

CCLayerMultiplex *CCLayerMultiplex::create(CCLayer *layer, ...)
{
    va_list args;
    va_start(args, layer);
    CCLayerMultiplex *multiplex = new CCLayerMultiplex();
    const bool ok = multiplex->initWithLayers(layer, args);
    va_end(args);
    if (ok) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

CCLayerMultiplex *CCLayerMultiplex::createWithLayer(CCLayer *layer)
{
    // The null ends the variadic list straight after the one layer.
    return create(layer, nullptr);
}

CCLayerMultiplex *CCLayerMultiplex::createWithArray(CCArray *layers)
{
    CCLayerMultiplex *multiplex = new CCLayerMultiplex();
    if (multiplex->initWithArray(layers)) {
        multiplex->autorelease();
        return multiplex;
    }
    delete multiplex;
    return nullptr;
}

bool CCLayerMultiplex::initWithLayers(CCLayer *layer, va_list params)
{
    if (!layer) {
        CCLog("CCLayerMultiplex: no layer to show");
        return false;
    }
    if (!CCLayer::init()) {
        return false;
    }
    // Drops a list left by addLayer or an earlier init, so that repeating the init does not leak
    // it.
    CC_SAFE_RELEASE_NULL(m_pLayers);
    m_pLayers = CCArray::createWithCapacity(5);
    m_pLayers->retain();
    m_pLayers->addObject(layer);
    // Reads until the first null, so a caller that leaves out the terminator makes this run past
    // its arguments.
    while (CCLayer *next = va_arg(params, CCLayer *)) {
        m_pLayers->addObject(next);
    }
    m_nEnabledLayer = 0;
    addChild(layer);
    return true;
}

bool CCLayerMultiplex::initWithArray(CCArray *layers)
{
    if (!layers || layers->count() == 0) {
        CCLog("CCLayerMultiplex: no layer to show");
        return false;
    }
    // The whole array is checked before anything changes, so one bad entry leaves an existing list
    // as it was. It also makes the static_cast below valid.
    for (unsigned int i = 0; i < layers->count(); ++i) {
        if (!dynamic_cast<CCLayer *>(layers->objectAtIndex(i))) {
            CCLog("CCLayerMultiplex: entry %u of the array is not a layer", i);
            return false;
        }
    }
    if (!CCLayer::init()) {
        return false;
    }
    CC_SAFE_RELEASE_NULL(m_pLayers);
    m_pLayers = CCArray::createWithCapacity(layers->count());
    // The entries go into an array of the multiplex's own, so later additions to the caller's
    // array do not shift the indexes here.
    m_pLayers->addObjectsFromArray(layers);
    m_pLayers->retain();
    m_nEnabledLayer = 0;
    addChild(static_cast<CCLayer *>(m_pLayers->objectAtIndex(0)));
    return true;
}

void CCLayerMultiplex::addLayer(CCLayer *layer)
{
    if (!layer) {
        CCLog("CCLayerMultiplex::addLayer: the layer is null");
        return;
    }
    if (!m_pLayers) {
        m_pLayers = CCArray::createWithCapacity(5);
        m_pLayers->retain();
    }
    m_pLayers->addObject(layer);
}

unsigned int CCLayerMultiplex::getLayerCount() const
{
    return m_pLayers ? m_pLayers->count() : 0;
}

CCLayer *CCLayerMultiplex::getLayerAt(unsigned int n) const
{
    if (!m_pLayers || n >= m_pLayers->count()) {
        return nullptr;
    }
    // The empty-slot marker is not a layer.
    return dynamic_cast<CCLayer *>(m_pLayers->objectAtIndex(n));
}

bool CCLayerMultiplex::canSwitchTo(unsigned int n, const char *operation) const
{
    // The list is tested first because the range check and its log message both read its count.
    if (!m_pLayers) {
        CCLog("CCLayerMultiplex::%s: the multiplex has no layers", operation);
        return false;
    }
    if (n >= m_pLayers->count()) {
        CCLog("CCLayerMultiplex::%s: index %u out of range (%u layers)", operation, n, m_pLayers->count());
        return false;
    }
    if (!getLayerAt(n)) {
        CCLog("CCLayerMultiplex::%s: layer %u was released", operation, n);
        return false;
    }
    return true;
}

void CCLayerMultiplex::switchTo(unsigned int n)
{
    if (!canSwitchTo(n, "switchTo")) {
        return;
    }
    // Switching to the layer already shown detaches it with cleanup and attaches it again; the
    // list's reference keeps it alive in between.
    if (CCLayer *current = getLayerAt(m_nEnabledLayer)) {
        removeChild(current, true);
    }
    m_nEnabledLayer = n;
    addChild(getLayerAt(n));
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n)
{
    if (!canSwitchTo(n, "switchToAndReleaseMe")) {
        return;
    }
    if (n == m_nEnabledLayer) {
        CCLog("CCLayerMultiplex::switchToAndReleaseMe: layer %u is the one shown", n);
        return;
    }
    // The layer is detached before its slot is overwritten, as the list may hold the last
    // reference to it. With three layers, 0 shown and n = 2, slot 0 gets the marker, the count
    // stays 3 and index 2 is still right.
    if (CCLayer *current = getLayerAt(m_nEnabledLayer)) {
        removeChild(current, true);
        m_pLayers->replaceObjectAtIndex(m_nEnabledLayer, emptySlot(), true);
    }
    m_nEnabledLayer = n;
    addChild(getLayerAt(n));
}

} // namespace tern2d
