#include "webApi/http/CVHttpMethod.h"

#include "common/utils/Utf8.h"
#include "http/HttpClient.h"
#include "http/HttpRequest.h"

void CVHttpMethod::syncPOST(const std::string &url, const CVParameters &parameters)
{
    m_values = parameters;
    m_requestURL = url;
    m_responseString.reset();
    m_error.reset();
    m_endedByClose = false;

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
        // Sent without a cancel flag, a request is cancelled only by the client's close at the process's end.
        m_endedByClose = response.error == host::HttpError::Cancelled;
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
    // Decoded bytes must still be text: a stray escape could otherwise smuggle in half a character.
    CVText out = host::formUnescape(text);
    if (out && !CVIsValidUtf8(*out))
        return std::nullopt;
    return out;
}
