#include "platform/CCSAXParser.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "platform/CCFileUtils.h"

namespace tern2d {

namespace {

// Walks a parsed document depth-first and turns its nodes into the parser's events.
class XmlSaxHander : public tinyxml2::XMLVisitor
{
public:
    explicit XmlSaxHander(CCSAXParser *parser) : m_parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLElement &element,
                    const tinyxml2::XMLAttribute *firstAttribute) override
    {
        std::vector<const char *> attributes;
        for (const tinyxml2::XMLAttribute *a = firstAttribute; a != nullptr; a = a->Next()) {
            attributes.push_back(a->Name());
            attributes.push_back(a->Value());
        }
        attributes.push_back(nullptr);
        m_parser->getDelegator()->startElement(m_parser, element.Value(), attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement &element) override
    {
        m_parser->getDelegator()->endElement(m_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLText &text) override
    {
        const char *value = text.Value();
        m_parser->getDelegator()->textHandler(m_parser, value, static_cast<int>(strlen(value)));
        return true;
    }

    bool Visit(const tinyxml2::XMLUnknown &) override { return true; }

private:
    CCSAXParser *m_parser;
};

} // namespace

CCSAXParser::CCSAXParser() : m_pDelegator(nullptr) {}

bool CCSAXParser::init(const char *)
{
    return true;
}

void CCSAXParser::setDelegator(CCSAXDelegator *delegator)
{
    m_pDelegator = delegator;
}

bool CCSAXParser::parse(const char *xmlData, unsigned int dataLength)
{
    // Without a receiver there is nobody to report to.
    if (m_pDelegator == nullptr || xmlData == nullptr) {
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Readers built on these events (tile maps, settings) must not act on half a document, so
    // the whole text is checked before the first event.
    if (document.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    XmlSaxHander handler(this);
    return document.Accept(&handler);
}

bool CCSAXParser::parse(const char *filename)
{
    if (filename == nullptr) {
        return false;
    }
    unsigned long size = 0;
    unsigned char *buffer = CCFileUtils::sharedFileUtils()->getFileData(filename, "rt", &size, false);
    if (buffer == nullptr) {
        return false;
    }
    bool result = false;
    if (size > 0 && size <= 0xFFFFFFFFul) {
        result = parse(reinterpret_cast<const char *>(buffer), static_cast<unsigned int>(size));
    }
    delete[] buffer;
    return result;
}

} // namespace tern2d
