// Base64 and hexadecimal conversions kept with the SDK's codecs. Any thread.
#pragma once

#include "Common/VeskText.h"

#include <string>

class TZMGConvertUtil
{
public:
    // Standard Base64 with "=" padding and a blank after every 60 characters (also at the very end
    // when the text ends there); no bytes give "".
    static std::string base64Encoding(const std::string &data);
    // Each byte before the terminating NUL as two hexadecimal digits; a null pointer gives "".
    static std::string parseByte2HexString(const char *bytes);
    static std::string parseByteArray2HexString(const char *bytes); // upper case
    // The bytes of a hexadecimal text, as TZMGDesUtil::dataConvertFromDataString reads them.
    static std::string parseHexToByteArray(const vesk::Text &hex);
};
