// The developer server's replies as the layer reads them: percent-decoding, JSON parsing and the
// status check. Whatever arrives, the reader answers a value or raises one of its two failures, and
// what it accepts is self-consistent.
#include "common/utils/PlatformException.h"
#include "common/utils/ServiceException.h"
#include "common/utils/Utf8.h"
#include "webApi/CVWebApi.h"
#include "webApi/http/CVHttpMethod.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string body(reinterpret_cast<const char *>(data), size);
    const CVText decoded = CVHttpMethod::decodeFromPercentEscapeString(body);
    if (decoded) {
        if (!CVIsValidUtf8(*decoded))
            std::abort(); // a reply text that is not text
        // What the client escapes, the server side decodes back to the same text.
        if (CVHttpMethod::decodeFromPercentEscapeString(CVHttpMethod::encodeToPercentEscapeString(*decoded)) != decoded)
            std::abort();
    }
    // The body read as already decoded text too, so that the JSON reader sees raw bytes.
    for (const CVText &text : {decoded, CVText(body)}) {
        try {
            const Json::Value reply = CVWebApi::checkReply(text);
            if (!reply.isNull() && !reply.isObject() && !reply.isArray())
                std::abort();
            if (reply.isObject() && reply.isMember(CVWebApi::RETURN_STATUS) &&
                CVWebApi::intValueOf(reply[CVWebApi::RETURN_STATUS]) != CVWebApi::RETURN_STATUS_OK)
                std::abort(); // a failure status answered as success
        } catch (const ServiceException &) {
        } catch (const PlatformException &e) {
            if (e.name() != PlatformException::kJsonError)
                std::abort();
        }
    }
    return 0;
}
