// Loads "CCParticleSystemQuad" records: the emitter's mode, rates, ranges with their variances, colours,
// texture and blending.
#pragma once

#include "CCBReader/CCNodeLoader.h"

namespace tern2d {
namespace extension {

// Overrides just the handlers for the property types in which a particle system has properties of
// its own; the other types keep the behaviour of CCNodeLoader. When adding a property, choose the
// override by its type in the record, not by its meaning.
class CCParticleSystemQuadLoader : public CCNodeLoader
{
public:
    // Returns a new autoreleased loader on each call, not a shared one.
    static CCParticleSystemQuadLoader *loader();

protected:
    // Ignores both arguments; the new node is not added to the parent here.
    virtual CCNode *createCCNode(CCNode *parent, CCBReader *reader) override;
    virtual void onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                int integerLabeled, CCBReader *reader) override;
    virtual void onHandlePropTypePoint(CCNode *node, CCNode *parent, const char *propertyName, CCPoint point,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                       CCBReader *reader) override;
    virtual void onHandlePropTypeInteger(CCNode *node, CCNode *parent, const char *propertyName, int integer,
                                         CCBReader *reader) override;
    // floatVar is a value followed by its variance, not a single float.
    virtual void onHandlePropTypeFloatVar(CCNode *node, CCNode *parent, const char *propertyName, float *floatVar,
                                          CCBReader *reader) override;
    // colorVar points to two colours, the second being the variance.
    virtual void onHandlePropTypeColor4FVar(CCNode *node, CCNode *parent, const char *propertyName,
                                            ccColor4F *colorVar, CCBReader *reader) override;
    virtual void onHandlePropTypeBlendFunc(CCNode *node, CCNode *parent, const char *propertyName,
                                           ccBlendFunc blendFunc, CCBReader *reader) override;
    // texture may be null, in which case nothing is set.
    virtual void onHandlePropTypeTexture(CCNode *node, CCNode *parent, const char *propertyName, CCTexture2D *texture,
                                         CCBReader *reader) override;
};

} // namespace extension
} // namespace tern2d
