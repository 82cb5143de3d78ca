// Type-directed walk over containers and boxed values, and the visitor that renders one as indented text.
#pragma once

#include <string>

namespace tern2d {

class CCObject;
class CCBool;
class CCInteger;
class CCFloat;
class CCDouble;
class CCString;
class CCArray;
class CCDictionary;
class CCSet;

// Objects call back the overload of their own type from acceptVisitor(); classes without one land in visitObject().
class CCDataVisitor
{
public:
    virtual ~CCDataVisitor() {}

    virtual void visitObject(const CCObject *p) = 0;

    // A visitor that does not care about a type sees it as a plain object.
    virtual void visit(const CCBool *p);
    virtual void visit(const CCInteger *p);
    virtual void visit(const CCFloat *p);
    virtual void visit(const CCDouble *p);
    virtual void visit(const CCString *p);
    virtual void visit(const CCArray *p);
    virtual void visit(const CCDictionary *p);
    virtual void visit(const CCSet *p);
};

// Renders a tree of containers and values as tab-indented text (the configuration dump uses it).
class CCPrettyPrinter : public CCDataVisitor
{
public:
    explicit CCPrettyPrinter(int indentLevel = 0);

    virtual void clear();
    virtual std::string getResult();
    // Rebuilds the indent as `level` tab characters.
    void setIndentLevel(int level);

    virtual void visitObject(const CCObject *p);
    virtual void visit(const CCBool *p);
    virtual void visit(const CCInteger *p);
    virtual void visit(const CCFloat *p);
    virtual void visit(const CCDouble *p);
    virtual void visit(const CCString *p);
    virtual void visit(const CCArray *p);
    virtual void visit(const CCDictionary *p);
    virtual void visit(const CCSet *p);

private:
    int indentLevel;
    // indentLevel tab characters.
    std::string indentText;
    // The text produced so far.
    std::string result;
};

} // namespace tern2d
