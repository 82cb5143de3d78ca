/*
 * Puts the inputs of data-file tests on disk and reports failure through return values, so callers
 * have to check them. The writers create missing parent directories themselves. An animation file
 * takes a detour: its JSON goes through writeFile to a temporary description, which an external
 * Python script turns into the final file.
 */
#include "DataFileTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "image/PngFile.h"
#include "platform/CCFileUtils.h"

namespace datafiletest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    // The process id keeps test processes running side by side apart, the counter the directories
    // within one process.
    static int counter = 0;
    dir_ = std::string(::testing::TempDir()) + "vantor-game-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

ScratchDir::~ScratchDir()
{
    // The overload taking an error code does not throw when the removal fails, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    // The error is not looked at here: without the directory the stream fails to open, and the
    // result is false.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string scrambled(const std::string &bytes)
{
    std::string out = bytes;
    // The index wraps after 16 bytes, so byte 16 uses entry 0 again. XOR undoes itself: scrambling
    // twice gives the original bytes.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ tern2d::CCFileUtils::sKey[i & 15]);
    return out;
}

std::string writeKeyAnim(const std::string &json, const std::string &path)
{
    const std::string description = path + ".json";
    if (!writeFile(description, json))
        return "cannot write " + description;
    // The system's interpreter when there is one: it starts at once, where a version-manager shim first
    // on PATH can take a second or more.
    const char *python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = std::string(python) + " '" + VANTOR_FIXTURES_DIR + "/../../tools/make_keyanim.py' '" +
                                description + "' '" + path + "'";
    // This is the raw wait status, so a script exiting with 1 is reported as 256 on Linux.
    const int status = std::system(command.c_str());
    std::remove(description.c_str());
    return status == 0 ? std::string() : "make_keyanim.py failed (" + std::to_string(status) + ") for " + path;
}

bool writeSolidPng(const std::string &path, int width, int height, unsigned int rgba)
{
    host::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width * height * 4));
    // Red sits in the top byte: 0xff0000ff becomes 255, 0, 0, 255, an opaque red.
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = static_cast<uint8_t>(rgba >> 24);
        image.pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        image.pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        image.pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return host::writePng(path, image);
}

} // namespace datafiletest
