/*
 * Holds one object group of a map and answers lookups by name from its property dictionary and its
 * object dictionaries. The constructor makes both containers so the reader can fill them at once;
 * the setters may replace them, even with null, which the lookups answer with null.
 */
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"

#include <cstring>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {

CCTMXObjectGroup::CCTMXObjectGroup()
    : m_tPositionOffset(CCPointZero)
    , m_pProperties(new CCDictionary())
    , m_pObjects(new CCArray())
{
    m_pObjects->init();
}

CCTMXObjectGroup::~CCTMXObjectGroup()
{
    CC_SAFE_RELEASE(m_pObjects);
    CC_SAFE_RELEASE(m_pProperties);
}

void CCTMXObjectGroup::setProperties(CCDictionary *properties)
{
    // Retaining first keeps the object alive when the same one is set again.
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void CCTMXObjectGroup::setObjects(CCArray *objects)
{
    CC_SAFE_RETAIN(objects);
    CC_SAFE_RELEASE(m_pObjects);
    m_pObjects = objects;
}

CCString *CCTMXObjectGroup::propertyNamed(const char *propertyName)
{
    if (!m_pProperties || !propertyName)
        return nullptr;
    return dynamic_cast<CCString *>(m_pProperties->objectForKey(std::string(propertyName)));
}

CCDictionary *CCTMXObjectGroup::objectNamed(const char *objectName)
{
    if (!m_pObjects || !objectName)
        return nullptr;
    // Entries that are not dictionaries, or whose name is no CCString, are passed over.
    for (CCObject *object : *m_pObjects) {
        CCDictionary *dict = dynamic_cast<CCDictionary *>(object);
        if (!dict)
            continue;
        CCString *name = dynamic_cast<CCString *>(dict->objectForKey(std::string("name")));
        if (name && std::strcmp(name->getCString(), objectName) == 0)
            return dict;
    }
    return nullptr;
}

} // namespace tern2d
