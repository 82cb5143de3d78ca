#include "cocoa/CCNS.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tern2d {

namespace {

typedef std::vector<std::string> strArray;

void split(const std::string &src, char token, strArray &vect)
{
    size_t start = 0;
    size_t found;
    while ((found = src.find(token, start)) != std::string::npos)
    {
        vect.push_back(src.substr(start, found - start));
        start = found + 1;
    }
    vect.push_back(src.substr(start));
}

// Reads "{a,b}" into its two pieces. Text before the first "{" and after the first "}" is ignored;
// the inside must be two non-empty pieces with no further brace.
bool splitWithForm(const std::string &content, strArray &strs)
{
    if (content.empty())
    {
        return false;
    }

    size_t posLeft = content.find('{');
    size_t posRight = content.find('}');
    if (posLeft == std::string::npos || posRight == std::string::npos || posLeft > posRight)
    {
        return false;
    }

    std::string pointStr = content.substr(posLeft + 1, posRight - posLeft - 1);
    if (pointStr.empty() || pointStr.find_first_of("{}") != std::string::npos)
    {
        return false;
    }

    split(pointStr, ',', strs);
    if (strs.size() != 2 || strs[0].empty() || strs[1].empty())
    {
        strs.clear();
        return false;
    }
    return true;
}

float readNumber(const std::string &piece)
{
    return static_cast<float>(atof(piece.c_str()));
}

} // namespace

CCRect CCRectFromString(const char *pszContent)
{
    CCRect result = CCRectZero;
    if (!pszContent)
    {
        return result;
    }
    std::string content = pszContent;

    // the text between the first "{" and the third "}"
    size_t posLeft = content.find('{');
    size_t posRight = content.find('}');
    for (int i = 1; i < 3 && posRight != std::string::npos; ++i)
    {
        posRight = content.find('}', posRight + 1);
    }
    // A third "}" before the first "{" frames nothing, so such text is malformed too.
    if (posLeft == std::string::npos || posRight == std::string::npos || posRight < posLeft)
    {
        return result;
    }
    content = content.substr(posLeft + 1, posRight - posLeft - 1);

    // the point part ends at the first "," after its own "}"
    size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
    {
        return result;
    }
    pointEnd = content.find(',', pointEnd);
    if (pointEnd == std::string::npos)
    {
        return result;
    }

    std::string pointStr = content.substr(0, pointEnd);
    std::string sizeStr = content.substr(pointEnd + 1);

    strArray pointInfo;
    strArray sizeInfo;
    if (!splitWithForm(pointStr, pointInfo) || !splitWithForm(sizeStr, sizeInfo))
    {
        return result;
    }

    result = CCRect(readNumber(pointInfo[0]), readNumber(pointInfo[1]), readNumber(sizeInfo[0]),
                    readNumber(sizeInfo[1]));
    return result;
}

CCPoint CCPointFromString(const char *pszContent)
{
    strArray strs;
    if (!pszContent || !splitWithForm(pszContent, strs))
    {
        return CCPointZero;
    }
    return CCPoint(readNumber(strs[0]), readNumber(strs[1]));
}

CCSize CCSizeFromString(const char *pszContent)
{
    strArray strs;
    if (!pszContent || !splitWithForm(pszContent, strs))
    {
        return CCSizeZero;
    }
    return CCSize(readNumber(strs[0]), readNumber(strs[1]));
}

} // namespace tern2d
