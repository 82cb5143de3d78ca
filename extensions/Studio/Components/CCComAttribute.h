// A typed key/value store on a game object, falling back to the members of a JSON data file.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "Studio/Trigger/ObjectFactory.h"
#include "support/component/CCComponent.h"

namespace tern2d {

class CCDictionary;

namespace extension {

// Main thread only.
class CCComAttribute : public CCComponent
{
public:
    CCComAttribute();
    virtual ~CCComAttribute();

    static CCComAttribute *create();
    static CCObject *createInstance();
    static ObjectFactory::TInfo Type;

    virtual bool init() override;
    // Reads an attribute entry (a `ComponentSource`) and loads the data file it names.
    virtual bool serialize(void *r) override;

    // Each replaces whatever the key held, of any kind. The data file is never written.
    void setInt(const char *key, int value);
    void setFloat(const char *key, float value);
    void setBool(const char *key, bool value);
    void setCString(const char *key, const char *value);

    // A value set from code answers when it is of the asked kind (else the default); a key set from
    // code hides the file. A file member answers through the typed JSON getter's own fallback, so a
    // member of the wrong kind gives 0, false or null rather than the default.
    int getInt(const char *key, int def = 0) const;
    float getFloat(const char *key, float def = 0.0f) const;
    bool getBool(const char *key, bool def = false) const;
    const char *getCString(const char *key, const char *def = nullptr) const;

    // Loads the data file at `path` into the document; false when it is missing, empty, starts with a
    // zero byte or is not JSON.
    bool parse(const std::string &path);

private:
    CCObject *stored(const char *key) const;
    bool inFile(const char *key) const;

    CCDictionary *m_pDict;
    rapidjson::Document m_doc;
};

} // namespace extension
} // namespace tern2d
