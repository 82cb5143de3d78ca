// The standard Base64 text of bytes (RFC 4648 alphabet, "=" padding, no line breaks): the record's
// session id and the receipts of orders paid outside the store are written in it.
#pragma once

#include <string>

namespace vesk {

std::string base64Text(const std::string &bytes);

} // namespace vesk
