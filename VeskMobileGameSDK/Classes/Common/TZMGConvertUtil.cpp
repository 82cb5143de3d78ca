/*
 * Gives the shared Base64 and hexadecimal helpers the converter's own signatures; the grouping by
 * blanks and the null checks are done here.
 */
#include "Common/TZMGConvertUtil.h"

#include "Common/Base64Text.h"
#include "Common/TZMGDesUtil.h"

std::string TZMGConvertUtil::base64Encoding(const std::string &data)
{
    const std::string plain = vesk::base64Text(data);
    std::string text;
    text.reserve(plain.size() + plain.size() / 60);
    for (std::size_t i = 0; i < plain.size(); i += 60) {
        text.append(plain, i, 60);
        // Only a full group gets its blank: 61 characters give one, after the 60th, and 120 give
        // two.
        if (i + 60 <= plain.size())
            text += ' ';
    }
    return text;
}

std::string TZMGConvertUtil::parseByte2HexString(const char *bytes)
{
    return bytes ? TZMGDesUtil::hexText(bytes, false) : std::string();
}

std::string TZMGConvertUtil::parseByteArray2HexString(const char *bytes)
{
    return bytes ? TZMGDesUtil::hexText(bytes, true) : std::string();
}

std::string TZMGConvertUtil::parseHexToByteArray(const vesk::Text &hex)
{
    return TZMGDesUtil::dataConvertFromDataString(hex);
}
