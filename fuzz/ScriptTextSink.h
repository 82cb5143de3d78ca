// A script engine for the fuzz targets that read trigger lists: it takes the text the scripts would get
// and keeps nothing but its length.
#pragma once

#include <cstddef>
#include <string>

#include "script_support/CCScriptSupport.h"

namespace fuzzsupport {

class ScriptTextSink : public tern2d::CCScriptEngineProtocol
{
public:
    tern2d::ccScriptType getScriptType() override { return tern2d::kScriptTypeLua; }
    void removeScriptObjectByCCObject(tern2d::CCObject *) override {}
    bool parseConfig(tern2d::ConfigType, const std::string &text) override
    {
        received += text.size();
        return true;
    }
    size_t received = 0;
};

} // namespace fuzzsupport
