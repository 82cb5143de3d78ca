#include "ZipMaker.h"

#include <minizip/zip.h>
#include <zlib.h>

namespace testsupport {

bool makeZip(const std::string &path, const std::vector<ZipMakerEntry> &entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipMakerEntry &entry : entries) {
        zip_fileinfo info{};
        if (entry.symlink)
            info.external_fa = static_cast<uLong>(0120777) << 16;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        if (entry.badCrc)
            crc ^= 0x5a5a5a5aUL;
        if (entry.deflate && !entry.badCrc) {
            ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION) == ZIP_OK;
            ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
            continue;
        }
        // Stored raw, so the CRC recorded is the one given.
        ok = ok && zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZipRaw(zip, entry.data.size(), crc) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace testsupport
