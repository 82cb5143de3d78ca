// Helpers of the data-file tests (tables, animation files and their images): a scratch directory, files
// written into it, and the animation writer of tools/ run on a JSON description.
#pragma once

#include <string>

namespace datafiletest {

// A fresh directory under the test temporary directory, removed with everything in it at scope end.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    // `name` inside the directory.
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // The directory, ending in "/" (as a search path).
    std::string dir() const { return dir_ + "/"; }

private:
    std::string dir_;
};

// Writes bytes to the path, creating its directories. False on failure.
bool writeFile(const std::string &path, const std::string &bytes);
// The bytes XORed with the engine's resource descrambling table, as scrambled resources are stored.
std::string scrambled(const std::string &bytes);

// Runs tools/make_keyanim.py on the description; "" on success, else what went wrong.
std::string writeKeyAnim(const std::string &json, const std::string &path);

// Writes a solid w x h PNG of one colour; false on failure.
bool writeSolidPng(const std::string &path, int width, int height, unsigned int rgba = 0xff0000ff);

} // namespace datafiletest
