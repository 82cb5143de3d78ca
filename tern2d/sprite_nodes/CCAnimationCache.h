// The process-wide registry of frame animations by name. It reads animation property lists in two
// formats: format 1 lists frame names with one delay per animation, format 2 lists frames with their own
// delay units and user information, plus loops and the restore-original-frame flag. A file may name the
// sprite sheets its frames come from; they are loaded into the sprite-frame cache first. Main thread only.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

class CCAnimation;
class CCDictionary;

class CCAnimationCache : public CCObject
{
public:
    CCAnimationCache();
    virtual ~CCAnimationCache();

    // Created on first use.
    static CCAnimationCache *sharedAnimationCache();
    // Releases the shared cache; the next sharedAnimationCache() makes a new, empty one.
    static void purgeSharedAnimationCache();

    bool init();

    // Stores the animation (retained) under the name, replacing an earlier one. A null animation or name
    // is refused.
    void addAnimation(CCAnimation *animation, const char *name);
    // Nothing for a null name or a name not held.
    void removeAnimationByName(const char *name);
    // The animation of that name, else null.
    CCAnimation *animationByName(const char *name);

    // Reads the property list at `plist` (looked up through the search paths) and adds its animations.
    // A file that cannot be read adds nothing (logged).
    void addAnimationsWithFile(const char *plist);
    // Adds the animations of an animation dictionary. `plist` (may be null) is the file the dictionary
    // came from: the sprite sheets it names are looked up next to it.
    void addAnimationsWithDictionary(CCDictionary *dictionary, const char *plist = nullptr);

private:
    CCAnimationCache(const CCAnimationCache &) = delete;
    CCAnimationCache &operator=(const CCAnimationCache &) = delete;

    void parseVersion1(CCDictionary *animations);
    void parseVersion2(CCDictionary *animations);

    CCDictionary *m_pAnimations; // name -> CCAnimation, owned
};

} // namespace tern2d
