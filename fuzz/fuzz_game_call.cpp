// The platform command dispatcher over hostile JSON texts: every command id runs on the same text against
// the recording developer layer, no exception escapes, and each answering command raises exactly its one
// event (a role-name answer that parses back to the checked name, malformed UTF-8 replaced).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <glib.h>
#include <json/reader.h>
#include <json/value.h>

#include "platform/CorvelPlatform.h"
#include "platform/JniHelperForLua.h"
#include "platform/PlatformJson.h"
#include "tests/support/PlatformCallBackFake.h"

namespace {

const int kIds[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 99,
                    100, 101, 102, 2147483647};

// The one event the command left, or abort.
PlatformEventInfo single(int type)
{
    const PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
    if (event == nullptr || event->eventType != type)
        std::abort();
    PlatformEventInfo copy = *event;
    if (CorvelPlatform::GetCurrentEvent() != nullptr)
        std::abort();
    return copy;
}

// The reply keeps every ASCII byte of the name in order (a malformed sequence never swallows what
// follows it), and a well-formed name whole.
bool wellFormed(std::string text)
{
    // glib counts a zero byte as malformed; in a JSON text it is just an escaped character.
    for (char &c : text) {
        if (c == '\0')
            c = ' ';
    }
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

bool keepsName(const std::string &reply, const std::string &name)
{
    if (wellFormed(name))
        return reply == name;
    size_t at = 0;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            continue;
        at = reply.find(c, at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    return wellFormed(reply);
}

Json::Value parseReply(const std::string &text)
{
    Json::Value value;
    if (text.empty() || text.back() != '\n' || !PlatformJson::parse(text, value) || !value.isObject())
        std::abort();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    static testsupport::PlatformCallBackFake *fake = new testsupport::PlatformCallBackFake();
    fake->clear();
    // The layer answers with the same hostile text where it answers with text.
    fake->setText("onAreaSelected", text.c_str());
    fake->setText("getProductConfigs", "[]");
    fake->setText("pipline", text.c_str());
    fake->setInt("checkRoleName", static_cast<int>(size));
    fake->setInt("IsWifiConnect", 1);
    while (CorvelPlatform::GetCurrentEvent() != nullptr) {
    }

    Json::Value args;
    PlatformJson::parse(text, args);
    const Json::Value *name = PlatformJson::findMember(args, "roleName", false);
    const std::string roleName = name != nullptr && name->isString() ? name->asString() : std::string();

    for (int id : kIds) {
        GameCall(id, text);
        switch (id) {
        case 1: {
            const std::string facts(text.c_str());
            if (!facts.empty()) {
                const PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
                if (event == nullptr || event->eventType != 2 || event->paramCode != facts)
                    std::abort();
            }
            single(3);
            break;
        }
        case 2: {
            const Json::Value reply = parseReply(single(1).paramCode);
            if (!reply["result"].isInt() || reply["result"].asInt() != static_cast<int>(size) ||
                !reply["roleName"].isString() || !keepsName(reply["roleName"].asString(), roleName))
                std::abort();
            break;
        }
        case 11:
            if (single(4).paramCode != "{\"isConnected\":1}\n")
                std::abort();
            break;
        case 15:
            if (single(5).paramCode != std::string(text.c_str()))
                std::abort();
            break;
        case 20:
            if (single(3).paramCode != "[]")
                std::abort();
            break;
        default:
            if (CorvelPlatform::GetCurrentEvent() != nullptr)
                std::abort();
            break;
        }
    }
    return 0;
}
