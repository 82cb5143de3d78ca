// XML armature exports over hostile bytes: read into a fresh store, walked, built and unloaded
// (ArmatureStoreWalk.h).
#include <cstdint>
#include <string>

#include "ArmatureStoreWalk.h"
#include "Studio/Armature/utils/CCDataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string content(reinterpret_cast<const char *>(data), size);
    armaturefuzz::readAndCheck("fuzz/input.xml", [&](const std::string &fileName) {
        tern2d::extension::_DataInfo info;
        info.fileName = fileName;
        info.baseFilePath = "fuzz/";
        tern2d::extension::CCDataReaderHelper::addDataFromCache(content, &info);
    });
    return 0;
}
