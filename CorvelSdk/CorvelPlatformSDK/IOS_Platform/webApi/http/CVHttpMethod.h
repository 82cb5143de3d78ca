// One synchronous form POST to the developer server. Each value travels escaped twice (once here,
// once more by the form encoding) and the server undoes both; the reply text comes back with its
// percent-escapes undone.
#pragma once

#include "common/utils/CVLog.h"
#include "webApi/http/CVParameters.h"

#include <string>

class CVHttpMethod
{
public:
    // Sends the parameters as a form POST to `url` and waits for the reply. Afterwards either error()
    // is set (a transport failure: no connection, time-out, broken reply; or the process's end, when
    // endedByClose() is set too) or responseString() holds the decoded reply, null when its escapes do
    // not decode. The HTTP status is not examined.
    void syncPOST(const std::string &url, const CVParameters &parameters);

    // Every byte but letters, digits and "-_.~" as %XX (upper-case hexadecimal).
    static std::string encodeToPercentEscapeString(const std::string &text);
    // Every "+" as a space, then percent-escapes undone; null when an escape is malformed or the
    // result is not UTF-8.
    static CVText decodeFromPercentEscapeString(const std::string &text);

    const CVParameters &values() const { return m_values; }
    const std::string &requestURL() const { return m_requestURL; }
    const CVText &responseString() const { return m_responseString; }
    const CVText &error() const { return m_error; }
    // The HTTP client was closed for the process's end before the reply came, or before the request
    // went out.
    bool endedByClose() const { return m_endedByClose; }

private:
    CVParameters m_values;
    std::string m_requestURL;
    CVText m_responseString;
    CVText m_error;
    bool m_endedByClose = false;
};
