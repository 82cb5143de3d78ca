// Event interface over XML texts: parse the whole text, then report its elements and text.
#pragma once

namespace tern2d {

// Receives the parser's events; `ctx` is always the CCSAXParser that sends them.
class CCSAXDelegator
{
public:
    virtual ~CCSAXDelegator() {}
    // `attributes`: names and values in document order, name then value, ended by a null entry;
    // valid only during the call.
    virtual void startElement(void *ctx, const char *name, const char **attributes) = 0;
    virtual void endElement(void *ctx, const char *name) = 0;
    // Plain text or CDATA, with character and entity references already replaced.
    virtual void textHandler(void *ctx, const char *s, int len) = 0;
};

class CCSAXParser
{
public:
    CCSAXParser();

    // Always true; the encoding is not used.
    bool init(const char *encoding);

    // Reads the file through CCFileUtils::getFileData without descrambling (XML is stored plain)
    // and parses it. False for a missing or empty file.
    bool parse(const char *filename);

    // Parses the text completely before any event is sent: malformed XML gives false and no events
    // at all, as does a parser without a delegate.
    bool parse(const char *xmlData, unsigned int dataLength);

    void setDelegator(CCSAXDelegator *delegator);
    CCSAXDelegator *getDelegator() const { return m_pDelegator; }

private:
    CCSAXDelegator *m_pDelegator; // not owned
};

} // namespace tern2d
