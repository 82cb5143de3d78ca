/*
 * Writes test archives through minizip so that an entry's recorded name, size and checksum can
 * differ from what minizip would write by itself. An entry is written raw with a declared size,
 * deflated by minizip, or stored raw with a given CRC. For the raw ways the code does the
 * compression and checksum itself. Names holding a NUL go in under a substitute and are patched in
 * the finished file, so that step comes after the archive is closed.
 */
#include "ZipMaker.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// The data as a raw deflate stream, as a zip entry holds it.
bool rawDeflate(const std::string &data, std::string &out)
{
    z_stream stream{};
    // Negative window bits leave out the zlib header and trailer, which a zip entry must not
    // contain.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // With deflateBound's room a single Z_FINISH call can take all the input, so any result but
    // Z_STREAM_END is a failure.
    out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return done;
}

// The name minizip is given for `name`, whose NULs it would end the name at: each NUL becomes \x01,
// and the name's bytes are put right in the written archive.
std::string writableName(const std::string &name)
{
    // The length stays the same ("a", NUL, "b" is still 3 bytes), so the offsets and name lengths
    // in the archive stay right after the swap back.
    std::string writable = name;
    for (char &c : writable) {
        if (c == '\0')
            c = '\x01';
    }
    return writable;
}

// Puts each name that holds a NUL into the archive at `path` (its local and its central header).
bool restoreNames(const std::string &path, const std::vector<ZipMakerEntry> &entries)
{
    std::string bytes;
    {
        // The inner block closes the reader before the same file is truncated for writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool changed = false;
    for (const ZipMakerEntry &entry : entries) {
        const std::string written = writableName(entry.name);
        if (written == entry.name)
            continue;
        // Matches by bytes alone across the whole file, so a substituted name should not also
        // occur in an entry's data.
        for (size_t at = bytes.find(written); at != std::string::npos; at = bytes.find(written, at + written.size()))
            bytes.replace(at, written.size(), entry.name);
        changed = true;
    }
    if (!changed)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace

bool makeZip(const std::string &path, const std::vector<ZipMakerEntry> &entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // After a first failure the remaining minizip calls are skipped, but the loop still runs out
    // and the archive is closed.
    bool ok = true;
    for (const ZipMakerEntry &entry : entries) {
        const std::string name = writableName(entry.name);
        zip_fileinfo info{};
        // The upper 16 bits of the external attributes hold the Unix mode: here the symlink type
        // with permissions 777.
        if (entry.symlink)
            info.external_fa = static_cast<uLong>(0120777) << 16;
        uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        if (entry.badCrc)
            crc ^= 0x5a5a5a5aUL;
        // In raw mode minizip records the uncompressed size it is told. Ten stored bytes with
        // declaredSize 4 give a compressed size of 10 and an uncompressed size of 4.
        if (entry.declaredSize >= 0) {
            std::string stored = entry.data;
            const int method = entry.deflate ? Z_DEFLATED : 0;
            ok = ok && (!entry.deflate || rawDeflate(entry.data, stored));
            ok = ok && zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                            Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
            ok = ok && zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())) == ZIP_OK;
            ok = ok && zipCloseFileInZipRaw(zip, static_cast<uLong>(entry.declaredSize), crc) == ZIP_OK;
            continue;
        }
        // When minizip compresses, it computes the CRC itself, so an entry with a bad CRC and no
        // declared size is stored instead, even if `deflate` is set.
        if (entry.deflate && !entry.badCrc) {
            ok = ok && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION) == ZIP_OK;
            ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
            continue;
        }
        // Stored raw, so the CRC recorded is the one given.
        ok = ok && zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZipRaw(zip, entry.data.size(), crc) == ZIP_OK;
    }
    // zipClose stands first so that the handle is released even when an entry failed; names are
    // patched only in a complete archive.
    return zipClose(zip, nullptr) == ZIP_OK && ok && restoreNames(path, entries);
}

} // namespace testsupport
