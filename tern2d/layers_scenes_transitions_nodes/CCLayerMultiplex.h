// A layer that holds a list of layers and shows exactly one of them as its child.
#pragma once

#include <cstdarg>

#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace tern2d {

class CCArray;

// The list keeps every layer alive, shown or not. switchToAndReleaseMe empties the slot of the layer it
// leaves: the list keeps its length and the other layers their indexes. Switching out of range, to an
// emptied slot, or before the multiplex has a list is refused (logged) and changes nothing.
// Main thread only.
class CCLayerMultiplex : public CCLayer
{
public:
    CCLayerMultiplex();
    virtual ~CCLayerMultiplex();

    // No list until addLayer makes one.
    static CCLayerMultiplex *create();
    // A null-terminated list of layers; the first is shown. Null when the first layer is null.
    static CCLayerMultiplex *create(CCLayer *layer, ...);
    static CCLayerMultiplex *createWithLayer(CCLayer *layer);
    // Null when the array is null or empty or holds something that is not a layer.
    static CCLayerMultiplex *createWithArray(CCArray *layers);

    bool initWithLayers(CCLayer *layer, va_list params);
    bool initWithArray(CCArray *layers);

    // Appends without showing it; makes the list on first use. Null is refused.
    void addLayer(CCLayer *layer);
    // Removes the shown layer with cleanup and shows layer n.
    void switchTo(unsigned int n);
    // As switchTo, then empties the left layer's slot and releases it. Switching to the shown layer
    // itself is refused: it would release the layer it is about to show.
    void switchToAndReleaseMe(unsigned int n);

    unsigned int getEnabledLayer() const { return m_nEnabledLayer; }
    // Slots in the list, emptied ones included; 0 without a list.
    unsigned int getLayerCount() const;
    // Null for an emptied slot or an index out of range.
    CCLayer *getLayerAt(unsigned int n) const;

protected:
    unsigned int m_nEnabledLayer;
    CCArray *m_pLayers; // owned; null until an init with layers or the first addLayer

private:
    bool canSwitchTo(unsigned int n, const char *operation) const;
    // The marker that fills an emptied slot (an array never holds null).
    static CCObject *emptySlot();
};

} // namespace tern2d
