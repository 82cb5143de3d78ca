/*
 * Keeps typed values under string keys in a dictionary of boxed objects, backed by a JSON
 * document. Setters write to the dictionary alone; getters ask the dictionary first, then the
 * document, and otherwise return the caller's default. The dictionary is made by init, which
 * create calls, so an instance must be initialised before a key is set or read. serialize fills
 * the document through parse.
 */
#include "Studio/Components/CCComAttribute.h"

#include <memory>

#include "Studio/Components/ComponentSource.h"
#include "Studio/Json/DictionaryHelper.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "platform/CCFileUtils.h"

namespace tern2d {
namespace extension {

ObjectFactory::TInfo CCComAttribute::Type("CCComAttribute", &CCComAttribute::createInstance);

CCComAttribute::CCComAttribute()
    : m_pDict(nullptr)
{
    m_strName = "CCComAttribute";
}

CCComAttribute::~CCComAttribute()
{
    if (m_pDict) {
        m_pDict->release();
    }
}

CCComAttribute *CCComAttribute::create()
{
    CCComAttribute *component = new CCComAttribute();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

CCObject *CCComAttribute::createInstance()
{
    return create();
}

bool CCComAttribute::init()
{
    // A second call keeps the dictionary and its values. The retain pairs with the release in the
    // destructor.
    if (m_pDict == nullptr) {
        m_pDict = CCDictionary::create();
        if (m_pDict == nullptr) {
            return false;
        }
        m_pDict->retain();
    }
    return true;
}

void CCComAttribute::setInt(const char *key, int value)
{
    if (key) {
        m_pDict->setObject(CCInteger::create(value), key);
    }
}

void CCComAttribute::setFloat(const char *key, float value)
{
    if (key) {
        m_pDict->setObject(CCFloat::create(value), key);
    }
}

void CCComAttribute::setBool(const char *key, bool value)
{
    if (key) {
        m_pDict->setObject(CCBool::create(value), key);
    }
}

void CCComAttribute::setCString(const char *key, const char *value)
{
    if (key) {
        // A null value is stored as an empty string, so the key exists and hides the file's member
        // just as any other value does.
        m_pDict->setObject(CCString::create(value ? value : ""), key);
    }
}

CCObject *CCComAttribute::stored(const char *key) const
{
    return key ? m_pDict->objectForKey(std::string(key)) : nullptr;
}

bool CCComAttribute::inFile(const char *key) const
{
    // The document is null until something has been parsed into it, and then no lookup is made.
    return key && !m_doc.IsNull() && DictionaryHelper::shareHelper()->checkObjectExist_json(m_doc, key);
}

int CCComAttribute::getInt(const char *key, int def) const
{
    if (CCObject *object = stored(key)) {
        CCInteger *box = dynamic_cast<CCInteger *>(object);
        // After setFloat("hp", 1.5f), getInt("hp", 7) gives 7, even if the file has an "hp"
        // member.
        return box ? box->getValue() : def;
    }
    if (inFile(key)) {
        return DictionaryHelper::shareHelper()->getIntValue_json(m_doc, key);
    }
    return def;
}

float CCComAttribute::getFloat(const char *key, float def) const
{
    if (CCObject *object = stored(key)) {
        CCFloat *box = dynamic_cast<CCFloat *>(object);
        return box ? box->getValue() : def;
    }
    if (inFile(key)) {
        return DictionaryHelper::shareHelper()->getFloatValue_json(m_doc, key);
    }
    return def;
}

bool CCComAttribute::getBool(const char *key, bool def) const
{
    if (CCObject *object = stored(key)) {
        CCBool *box = dynamic_cast<CCBool *>(object);
        return box ? box->getValue() : def;
    }
    if (inFile(key)) {
        return DictionaryHelper::shareHelper()->getBooleanValue_json(m_doc, key);
    }
    return def;
}

const char *CCComAttribute::getCString(const char *key, const char *def) const
{
    if (CCObject *object = stored(key)) {
        CCString *box = dynamic_cast<CCString *>(object);
        // The pointer is handed on without a copy, here and for a file member below.
        return box ? box->getCString() : def;
    }
    if (inFile(key)) {
        return DictionaryHelper::shareHelper()->getStringValue_json(m_doc, key);
    }
    return def;
}

bool CCComAttribute::parse(const std::string &path)
{
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(
        CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "r", &size, true));
    // Returns before the document is touched, so the members of a file loaded earlier go on
    // answering.
    if (!data || size == 0 || data[0] == 0) {
        return false;
    }
    // Iterative: a file nested ever so deep (one can come in a patch) must not use up the stack.
    m_doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char *>(data.get()), size);
    // RapidJSON copies the strings it parses from a const buffer, so the document does not depend
    // on data, which is freed on return.
    return !m_doc.HasParseError();
}

bool CCComAttribute::serialize(void *r)
{
    ComponentEntry entry;
    if (!entry.read(static_cast<const ComponentSource *>(r), 3)) {
        return false;
    }
    // An entry turned away here leaves the name and the document as they were.
    if (!entry.hasClassName || !entry.hasFileData || !entry.hasPath || entry.resourceType != 0) {
        return false;
    }
    // The name is set before loading, so it stays even when parse fails.
    setName(entry.componentName().c_str());
    return parse(CCFileUtils::sharedFileUtils()->fullPathForFilename(entry.path.c_str()));
}

} // namespace extension
} // namespace tern2d
