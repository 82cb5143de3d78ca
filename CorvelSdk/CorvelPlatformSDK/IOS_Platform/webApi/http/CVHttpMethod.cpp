#include "webApi/http/CVHttpMethod.h"

#include "common/utils/Utf8.h"
#include "http/HttpClient.h"

void CVHttpMethod::syncPOST(const std::string &url, const CVParameters &parameters)
{
    m_values = parameters;
    m_requestURL = url;
    m_responseString.reset();
    m_error.reset();

    std::vector<std::pair<std::string, std::string>> fields;
    fields.reserve(parameters.size());
    for (const auto &pair : parameters.pairs())
        fields.emplace_back(pair.first, encodeToPercentEscapeString(pair.second));

    host::HttpRequest request;
    request.method = "POST";
    request.url = url;
    // The form encoding escapes key and value once more: letters, digits and "-._" stay, which leaves
    // only "%" and "~" of the first escaping to be escaped again.
    request.setFormBody(fields);

    const host::HttpResponse response = host::HttpClient::shared().send(request);
    if (!response.ok()) {
        m_error = response.errorMessage.empty() ? std::string(host::httpErrorName(response.error)) : response.errorMessage;
        return;
    }
    m_responseString = decodeFromPercentEscapeString(response.body);
}

std::string CVHttpMethod::encodeToPercentEscapeString(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0f];
        }
    }
    return out;
}

CVText CVHttpMethod::decodeFromPercentEscapeString(const std::string &text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hex(text[i + 1]);
            const int low = hex(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    if (!CVIsValidUtf8(out))
        return std::nullopt;
    return out;
}
