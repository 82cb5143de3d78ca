// One object group of a tile map: its name, pixel offset, properties and one dictionary per object
// (keys "name", "type", "x", "y", "width", "height", "gid", "points", and the object's own properties).
// Main thread only.
#pragma once

#include <string>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;
class CCDictionary;
class CCString;

class CCTMXObjectGroup : public CCObject
{
public:
    // Empty properties and objects, zero offset, empty name.
    CCTMXObjectGroup();
    // Releases the properties and objects.
    virtual ~CCTMXObjectGroup();

    const char *getGroupName() { return m_sGroupName.c_str(); }
    void setGroupName(const char *groupName) { m_sGroupName = groupName ? groupName : ""; }

    // The CCString stored under that name in the group's properties, or null.
    CCString *propertyNamed(const char *propertyName);
    // The first object, in file order, whose "name" equals the text; null when none does. An object
    // without a name attribute has the empty name.
    CCDictionary *objectNamed(const char *objectName);

    // In pixels.
    virtual const CCPoint &getPositionOffset() { return m_tPositionOffset; }
    virtual void setPositionOffset(const CCPoint &offset) { m_tPositionOffset = offset; }
    // Setters retain the new object and release the old one.
    virtual CCDictionary *getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary *properties);
    virtual CCArray *getObjects() { return m_pObjects; }
    virtual void setObjects(CCArray *objects);

protected:
    CCPoint m_tPositionOffset;
    CCDictionary *m_pProperties; // retained
    CCArray *m_pObjects;         // retained, of CCDictionary
    std::string m_sGroupName;
};

} // namespace tern2d
