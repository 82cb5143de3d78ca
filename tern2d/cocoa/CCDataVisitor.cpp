/*
 * Turns a visit to a boxed value or container into text, and supplies the plain-object fallback
 * for visitors that leave a type out. An object's acceptVisitor() picks the overload, and the
 * CCPrettyPrinter overloads append to result. The container overloads render each entry with a
 * fresh printer at the deeper level and append its text, so nesting is handled by recursion and
 * the indent level is what gets passed down.
 */
#include "cocoa/CCDataVisitor.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "cocoa/CCString.h"

namespace tern2d {

void CCDataVisitor::visit(const CCBool *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCInteger *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCFloat *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCDouble *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCString *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCArray *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCDictionary *p)
{
    visitObject(p);
}

void CCDataVisitor::visit(const CCSet *p)
{
    visitObject(p);
}

namespace {

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));

// printf into a string of whatever length the output needs ("%f" of a huge double runs to 300-odd digits).
std::string formatted(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up its argument list, so the second pass needs a copy taken
    // beforehand.
    va_list again;
    va_copy(again, arguments);
    int size = vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    // A negative size means a formatting error and yields an empty string, as empty output does.
    // The buffer has one extra byte for the terminating zero, which is not copied into text.
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(again);
    return text;
}

// The rendering of one entry, made by a printer of its own at the current depth.
std::string render(CCObject *entry, int indentLevel)
{
    CCPrettyPrinter printer(indentLevel);
    entry->acceptVisitor(printer);
    return printer.getResult();
}

} // namespace

CCPrettyPrinter::CCPrettyPrinter(int indentLevel)
{
    setIndentLevel(indentLevel);
}

void CCPrettyPrinter::clear()
{
    result.clear();
}

std::string CCPrettyPrinter::getResult()
{
    return result;
}

void CCPrettyPrinter::setIndentLevel(int level)
{
    // A negative level is kept as given but indents by nothing, so the paired +1 and -1 in the
    // container visits still end where they started.
    indentLevel = level;
    indentText.assign(level > 0 ? static_cast<size_t>(level) : 0, '\t');
}

void CCPrettyPrinter::visitObject(const CCObject *p)
{
    result += formatted("%p", static_cast<const void *>(p));
}

void CCPrettyPrinter::visit(const CCBool *p)
{
    result += p->getValue() ? "true" : "false";
}

void CCPrettyPrinter::visit(const CCInteger *p)
{
    result += formatted("%d", p->getValue());
}

void CCPrettyPrinter::visit(const CCFloat *p)
{
    // Six decimals: 0.5 comes out as 0.500000.
    result += formatted("%f", static_cast<double>(p->getValue()));
}

void CCPrettyPrinter::visit(const CCDouble *p)
{
    result += formatted("%lf", p->getValue());
}

void CCPrettyPrinter::visit(const CCString *p)
{
    // Appending by length does not stop at a zero byte inside the string.
    result.append(p->getCString(), p->length());
}

// Entry prefixes are built as strings, so no depth or key length overflows a fixed buffer.
void CCPrettyPrinter::visit(const CCArray *p)
{
    // The leading newline puts a nested container on its own line below its prefix. An array of
    // the strings a and b at level 0 gives the opening line, a tab and "00: a", a tab and "01: b",
    // then the closing line.
    result += "\n" + indentText + "<array>\n";
    setIndentLevel(indentLevel + 1);
    CCArray *array = const_cast<CCArray *>(p);
    for (unsigned int i = 0; i < array->count(); ++i) {
        if (i > 0) {
            result += "\n";
        }
        result += indentText + formatted("%02u: ", i);
        // indentLevel is already one deeper here, so the opening and closing lines of a nested
        // container align with this array's entries.
        result += render(array->objectAtIndex(i), indentLevel);
    }
    setIndentLevel(indentLevel - 1);
    result += "\n" + indentText + "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary *p)
{
    result += "\n" + indentText + "<dict>\n";
    setIndentLevel(indentLevel + 1);
    bool firstEntry = true;
    for (CCDictElement *element = p->firstElement(); element; element = element->getNext()) {
        if (!firstEntry) {
            result += "\n";
        }
        firstEntry = false;
        // Integer keys are shown by number; an empty prefix would hide which entry is which.
        if (p->getKeyKind() == CCDictionary::kKeyKindInteger) {
            result += indentText + formatted("%ld: ", element->getIntKey());
        } else {
            result += indentText + element->getStrKey() + ": ";
        }
        result += render(element->getObject(), indentLevel);
    }
    setIndentLevel(indentLevel - 1);
    result += "\n" + indentText + "</dict>";
}

void CCPrettyPrinter::visit(const CCSet *p)
{
    result += "\n" + indentText + "<set>\n";
    setIndentLevel(indentLevel + 1);
    CCSet *set = const_cast<CCSet *>(p);
    bool firstEntry = true;
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
        if (!firstEntry) {
            result += "\n";
        }
        firstEntry = false;
        result += indentText;
        result += render(*it, indentLevel);
    }
    setIndentLevel(indentLevel - 1);
    // Unlike the array and dictionary forms, this one ends in a newline, so a further entry in an
    // enclosing container follows after a blank line.
    result += "\n" + indentText + "</set>\n";
}

} // namespace tern2d
