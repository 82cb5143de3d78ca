// Hostile text through the SDK's hexadecimal reader, DES decryption and date reformatting: nothing
// reads past its input, and whatever decrypts encrypts back to the very bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Common/StringUtils.h"
#include "Common/TZMGDesUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    const std::string bytes = TZMGDesUtil::dataConvertFromDataString(text);
    if (bytes.size() != size / 2)
        std::abort();

    if (const vesk::Text plain = TZMGDesUtil::DESDecrypt(text)) {
        if (!StringUtils::isUtf8(*plain) || TZMGDesUtil::DESEncrypt(*plain) != TZMGDesUtil::hexText(bytes, false))
            std::abort();
    }

    const vesk::Text day = StringUtils::getNewDateWithString(text, 0);
    const vesk::Text time = StringUtils::getNewDateWithString(text, 1);
    if (day.has_value() != time.has_value() || (time && time->size() != 5))
        std::abort();
    if (StringUtils::getNewDateWithString(text, 2) != vesk::Text(""))
        std::abort();
    return 0;
}
