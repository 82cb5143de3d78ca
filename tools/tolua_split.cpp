// Splits a generated binding source into one main file and N part files, so that a large package compiles
// in parallel: tolua_split <in.cpp> <main.cpp> <part1.cpp> ... <partN.cpp>.
//
// The generated source is a prelude (includes and declarations), the collectors and the type
// registration, the binding functions (each between "#ifndef TOLUA_DISABLE_..." and
// "#endif //#ifndef TOLUA_DISABLE"), and the open function. Every part gets the prelude, a declaration of
// every binding function, and a share of the functions, which lose their `static` so that an overload
// variant in one part can hand a call on to the variant below it in another, and the open function can
// reach them all. The main file keeps the rest.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBlockEnd = "#endif //#ifndef TOLUA_DISABLE\n";
const std::string kOpenFunction = "/* Open function */";
const std::string kTypeRegistration = "static void tolua_reg_types (lua_State* tolua_S)";
const std::string kCollectors = "/* function to release collected object via destructor */";

bool readFile(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeFile(const std::string &path, const std::string &text)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

int fail(const std::string &message)
{
    std::cerr << "tolua_split: " << message << "\n";
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        return fail("usage: tolua_split <in.cpp> <main.cpp> <part1.cpp> [<part2.cpp> ...]");
    }
    std::string code;
    if (!readFile(argv[1], code)) {
        return fail(std::string("cannot read ") + argv[1]);
    }

    // The functions start after the type registration's body and end at the open function.
    const size_t registration = code.find(kTypeRegistration);
    const size_t open = code.find(kOpenFunction);
    if (registration == std::string::npos || open == std::string::npos || open < registration) {
        return fail("not a generated binding source");
    }
    const size_t registrationEnd = code.find("\n}\n", registration);
    if (registrationEnd == std::string::npos || registrationEnd > open) {
        return fail("the type registration has no end");
    }
    const size_t functionsStart = registrationEnd + 3;
    std::string functions = code.substr(functionsStart, open - functionsStart);
    replaceAll(functions, "\nstatic int tolua_", "\nint tolua_");
    if (functions.compare(0, 11, "static int ") == 0) {
        functions.erase(0, 7);
    }

    // The binding functions, one block each, and their declarations.
    std::vector<std::string> blocks;
    std::string declarations = "// Every binding function of the package; they are spread over its parts.\n";
    size_t at = 0;
    while (at < functions.size()) {
        const size_t end = functions.find(kBlockEnd, at);
        const size_t blockEnd = end == std::string::npos ? functions.size() : end + kBlockEnd.size();
        blocks.push_back(functions.substr(at, blockEnd - at));
        at = blockEnd;
    }
    for (size_t found = functions.find("\nint tolua_"); found != std::string::npos;
         found = functions.find("\nint tolua_", found + 1)) {
        const size_t nameEnd = functions.find('(', found);
        const size_t lineEnd = functions.find('\n', found + 1);
        if (nameEnd == std::string::npos || nameEnd > lineEnd) {
            continue;
        }
        declarations += "int " + functions.substr(found + 5, nameEnd - found - 5) + "(lua_State* tolua_S);\n";
    }

    // The prelude is everything before the collectors and the type registration.
    const size_t collectors = code.find(kCollectors);
    const size_t preludeEnd = collectors != std::string::npos && collectors < registration ? collectors : registration;
    const std::string prelude = code.substr(0, preludeEnd);

    const size_t parts = static_cast<size_t>(argc - 3);
    const size_t share = (functions.size() + parts - 1) / parts;
    std::vector<std::string> partTexts(parts);
    size_t part = 0;
    size_t filled = 0;
    for (const std::string &block : blocks) {
        if (filled >= share && part + 1 < parts) {
            ++part;
            filled = 0;
        }
        partTexts[part] += block;
        filled += block.size();
    }
    for (size_t i = 0; i < parts; ++i) {
        const std::string text = prelude + declarations + "\n" + partTexts[i];
        if (!writeFile(argv[3 + i], text)) {
            return fail(std::string("cannot write ") + argv[3 + i]);
        }
    }
    const std::string mainText = code.substr(0, functionsStart) + declarations + "\n" + code.substr(open);
    if (!writeFile(argv[2], mainText)) {
        return fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
