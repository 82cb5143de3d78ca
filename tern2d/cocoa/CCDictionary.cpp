/*
 * Keeps each entry in two structures at once: a hash map for lookup by key and a doubly linked
 * list for insertion order. Setting a value passes through acceptsKind(), which settles whether
 * byText or byNumber is in use, and then setObjectUnSafe(), which retains the value and links the
 * element into both. Removal goes the other way: unlink() first, then delete the element, and
 * release the value last. Walks, key lists and copies follow the list, so their order does not
 * depend on hashing.
 */
#include "cocoa/CCDictionary.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace tern2d {

CCDictElement::CCDictElement(const std::string &key, CCObject *object)
    : keyText(key)
    , keyNumber(0)
    , object(object)
    , prev(nullptr)
    , next(nullptr)
{
}

CCDictElement::CCDictElement(long key, CCObject *object)
    : keyNumber(key)
    , object(object)
    , prev(nullptr)
    , next(nullptr)
{
}

CCDictionary::CCDictionary()
    : first(nullptr)
    , last(nullptr)
    , keyKind(kKeyKindNone)
{
}

CCDictionary::~CCDictionary()
{
    removeAllObjects();
}

CCDictionary *CCDictionary::create()
{
    CCDictionary *dictionary = new CCDictionary();
    dictionary->autorelease();
    return dictionary;
}

CCDictionary *CCDictionary::createWithDictionary(CCDictionary *other)
{
    if (!other) {
        return nullptr;
    }
    CCObject *copy = other->copy();
    copy->autorelease();
    return static_cast<CCDictionary *>(copy);
}

CCDictionary *CCDictionary::createWithContentsOfFileThreadSafe(const char *path)
{
    if (!path) {
        return nullptr;
    }
    return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(path);
}

CCDictionary *CCDictionary::createWithContentsOfFile(const char *path)
{
    CCDictionary *dictionary = createWithContentsOfFileThreadSafe(path);
    if (dictionary) {
        dictionary->autorelease();
    }
    return dictionary;
}

unsigned int CCDictionary::count() const
{
    // acceptsKind() admits one kind of key, so at least one of the maps is empty and the sum is
    // the size of the other.
    return static_cast<unsigned int>(byText.size() + byNumber.size());
}

bool CCDictionary::acceptsKind(KeyKind kind, const char *operation)
{
    // The kind is fixed before anything is stored, so callers turn away a null object first;
    // otherwise a refused call would settle the kind.
    if (keyKind == kKeyKindNone) {
        keyKind = kind;
    }
    if (keyKind == kind) {
        return true;
    }
    // Mixing the kinds would make allKeys() and copies report some keys wrongly.
    CCLog("CCDictionary::%s: %s key refused by a dictionary with %s keys", operation,
          kind == kKeyKindString ? "string" : "integer", keyKind == kKeyKindString ? "string" : "integer");
    return false;
}

void CCDictionary::setObject(CCObject *object, const std::string &key)
{
    if (!object) {
        CCLog("CCDictionary::setObject: null object for key \"%s\" refused", key.c_str());
        return;
    }
    if (!acceptsKind(kKeyKindString, "setObject")) {
        return;
    }
    auto found = byText.find(key);
    if (found == byText.end()) {
        setObjectUnSafe(object, key);
        return;
    }
    CCObject *old = found->second->object;
    if (old == object) {
        return;
    }
    // The old value may own the new one: keep it alive until the new value is stored.
    old->retain();
    // Replacing is a removal followed by an append, which is what moves the key to the end:
    // setting a again in a, b, c leaves b, c, a.
    removeObjectForElememt(found->second);
    setObjectUnSafe(object, key);
    old->release();
}

void CCDictionary::setObject(CCObject *object, long key)
{
    if (!object) {
        CCLog("CCDictionary::setObject: null object for key %ld refused", key);
        return;
    }
    if (!acceptsKind(kKeyKindInteger, "setObject")) {
        return;
    }
    auto found = byNumber.find(key);
    if (found == byNumber.end()) {
        setObjectUnSafe(object, key);
        return;
    }
    CCObject *old = found->second->object;
    if (old == object) {
        return;
    }
    // As with string keys, old has to outlive the removal, since it may hold the only reference to
    // object.
    old->retain();
    removeObjectForElememt(found->second);
    setObjectUnSafe(object, key);
    old->release();
}

// The key must be absent from byText: storing over an entry would leave the old element in the
// list with no map entry pointing to it. The retain taken here is the reference that a later
// removal releases.
void CCDictionary::setObjectUnSafe(CCObject *object, const std::string &key)
{
    object->retain();
    CCDictElement *element = new CCDictElement(key, object);
    byText[key] = element;
    append(element);
}

void CCDictionary::setObjectUnSafe(CCObject *object, long key)
{
    object->retain();
    CCDictElement *element = new CCDictElement(key, object);
    byNumber[key] = element;
    append(element);
}

void CCDictionary::append(CCDictElement *element)
{
    element->prev = last;
    element->next = nullptr;
    if (last) {
        last->next = element;
    } else {
        first = element;
    }
    last = element;
}

// Takes the element out of its map and the list, but leaves deleting it and releasing its value to
// the caller. In a, b, c, unlinking b sets a's next to c and c's prev to a; at either end, first
// or last moves instead.
void CCDictionary::unlink(CCDictElement *element)
{
    if (keyKind == kKeyKindString) {
        byText.erase(element->keyText);
    } else {
        byNumber.erase(element->keyNumber);
    }
    if (element->prev) {
        element->prev->next = element->next;
    } else {
        first = element->next;
    }
    if (element->next) {
        element->next->prev = element->prev;
    } else {
        last = element->prev;
    }
    element->prev = element->next = nullptr;
}

CCObject *CCDictionary::objectForKey(const std::string &key)
{
    // Asking with the other kind of key simply finds nothing; unlike setObject(), it logs nothing
    // and does not settle an undecided kind.
    if (keyKind != kKeyKindString) {
        return nullptr;
    }
    auto found = byText.find(key);
    return found != byText.end() ? found->second->object : nullptr;
}

CCObject *CCDictionary::objectForKey(long key)
{
    if (keyKind != kKeyKindInteger) {
        return nullptr;
    }
    auto found = byNumber.find(key);
    return found != byNumber.end() ? found->second->object : nullptr;
}

const CCString *CCDictionary::valueForKey(const std::string &key)
{
    // The cast gives null both for a missing key and for a value of another type, so the caller
    // cannot tell the two cases apart.
    const CCString *string = dynamic_cast<CCString *>(objectForKey(key));
    return string ? string : CCString::create("");
}

const CCString *CCDictionary::valueForKey(long key)
{
    const CCString *string = dynamic_cast<CCString *>(objectForKey(key));
    return string ? string : CCString::create("");
}

void CCDictionary::removeObjectForKey(const std::string &key)
{
    if (keyKind != kKeyKindString) {
        return;
    }
    auto found = byText.find(key);
    if (found != byText.end()) {
        removeObjectForElememt(found->second);
    }
}

void CCDictionary::removeObjectForKey(long key)
{
    if (keyKind != kKeyKindInteger) {
        return;
    }
    auto found = byNumber.find(key);
    if (found != byNumber.end()) {
        removeObjectForElememt(found->second);
    }
}

void CCDictionary::removeObjectsForKeys(CCArray *keys)
{
    if (!keys) {
        return;
    }
    // With integer keys nothing is removed, as removeObjectForKey() returns at once for a string
    // key.
    for (CCObject *entry : *keys) {
        if (CCString *key = dynamic_cast<CCString *>(entry)) {
            removeObjectForKey(std::string(key->getCString(), key->length()));
        }
    }
}

// The element's own key is read to look it up, so a pointer kept after its element was removed
// must not be passed in.
void CCDictionary::removeObjectForElememt(CCDictElement *element)
{
    if (!element) {
        return;
    }
    // Only elements of this dictionary: unlinking a stranger would corrupt both dictionaries.
    bool ours;
    if (keyKind == kKeyKindString) {
        auto found = byText.find(element->keyText);
        ours = found != byText.end() && found->second == element;
    } else {
        auto found = byNumber.find(element->keyNumber);
        ours = found != byNumber.end() && found->second == element;
    }
    if (!ours) {
        return;
    }
    unlink(element);
    CCObject *object = element->object;
    delete element;
    // Last, so that a destructor it runs sees a consistent dictionary.
    object->release();
}

void CCDictionary::removeAllObjects()
{
    // first is read afresh on each round because release() may run a destructor that removes
    // further entries; a next pointer saved beforehand could be left dangling.
    while (first) {
        CCDictElement *element = first;
        unlink(element);
        CCObject *object = element->object;
        delete element;
        object->release();
    }
}

// The caller owns the returned reference and has to release it once an array holds the key.
CCObject *CCDictionary::keyObject(const CCDictElement *element) const
{
    if (keyKind == kKeyKindString) {
        return new CCString(element->keyText);
    }
    return new CCInteger(static_cast<int>(element->keyNumber));
}

CCArray *CCDictionary::allKeys()
{
    unsigned int n = count();
    if (n == 0) {
        return nullptr;
    }
    CCArray *keys = CCArray::createWithCapacity(n);
    for (CCDictElement *element = first; element; element = element->next) {
        CCObject *key = keyObject(element);
        keys->addObject(key);
        key->release();
    }
    return keys;
}

CCArray *CCDictionary::allKeysForObject(CCObject *object)
{
    if (count() == 0) {
        return nullptr;
    }
    CCArray *keys = CCArray::create();
    for (CCDictElement *element = first; element; element = element->next) {
        // Matched by address, so a different string object with the same text does not count.
        if (element->object == object) {
            CCObject *key = keyObject(element);
            keys->addObject(key);
            key->release();
        }
    }
    return keys;
}

CCObject *CCDictionary::copyWithZone(CCZone *)
{
    // The copy's kind comes from its first setObject(), so copying an emptied dictionary gives one
    // that accepts either kind again.
    CCDictionary *copy = new CCDictionary();
    for (CCDictElement *element = first; element; element = element->next) {
        CCObject *value = element->object->copy();
        // A value that cannot copy itself (a boxed number, a set) is shared rather than lost.
        CCObject *stored = value ? value : element->object;
        if (keyKind == kKeyKindString) {
            copy->setObject(stored, element->keyText);
        } else {
            copy->setObject(stored, element->keyNumber);
        }
        // setObject() took its own reference, so the one from copy() is given back; a shared value
        // has no such extra reference.
        if (value) {
            value->release();
        }
    }
    return copy;
}

void CCDictionary::acceptVisitor(CCDataVisitor &visitor)
{
    visitor.visit(this);
}

} // namespace tern2d
