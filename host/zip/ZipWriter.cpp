/*
 * Packs whole files into a new zip archive. writeZipArchive hands the sources to addEntry in order
 * and stops at the first failure, then closes the archive whatever happened; only a complete one
 * is renamed to its final name. `error` keeps the reason of the first step that failed.
 */
#include "zip/ZipWriter.h"

#include <minizip/zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace host {

namespace {

bool fail(std::string *error, const std::string &what)
{
    if (error)
        *error = what;
    return false;
}

bool addEntry(zipFile archive, const ZipEntrySource &entry, std::string *error)
{
    struct stat st;
    if (::stat(entry.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(error, entry.path + ": not a readable file");
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    struct tm local;
    const time_t modified = st.st_mtime;
    // tm_year counts from 1900, so 124 is stored as 2024; a failed conversion leaves the date zero
    // from the memset.
    if (::localtime_r(&modified, &local)) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    }
    std::ifstream in(entry.path, std::ios::binary);
    if (!in)
        return fail(error, entry.path + ": cannot open");
    // From 0xFFFFFFFF bytes on, the entry needs zip64 sizes, as that value marks them in the
    // 32-bit fields; this has to be settled before any data is written.
    if (zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, st.st_size >= 0xFFFFFFFFLL ? 1 : 0) != ZIP_OK)
        return fail(error, entry.name + ": cannot add to the archive");
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually falls short and fails the stream, yet its bytes count: a file of
        // 70000 bytes gives 65536, then 4464.
        const std::streamsize n = in.gcount();
        if (n > 0 && zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(n)) != ZIP_OK)
            ok = false;
    }
    if (in.bad())
        ok = false;
    if (zipCloseFileInZip(archive) != ZIP_OK)
        ok = false;
    return ok ? true : fail(error, entry.path + ": cannot be packed");
}

} // namespace

bool writeZipArchive(const std::string &zipPath, const std::vector<ZipEntrySource> &entries, std::string *error)
{
    // The process id keeps two processes writing the same archive apart, and staying in the same
    // folder lets the rename replace it in one step.
    const std::string temp = zipPath + ".tmp-" + std::to_string(::getpid());
    zipFile archive = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!archive)
        return fail(error, zipPath + ": cannot create: " + std::strerror(errno));
    bool ok = true;
    for (const ZipEntrySource &entry : entries) {
        if (!addEntry(archive, entry, error)) {
            ok = false;
            break;
        }
    }
    // zipClose stands first in the condition so that it runs after a failure too; `ok` then keeps
    // the earlier reason from being overwritten.
    if (zipClose(archive, nullptr) != ZIP_OK && ok) {
        ok = false;
        fail(error, zipPath + ": cannot be finished");
    }
    if (ok) {
        // Durable before it takes the archive's name: an archive that exists is whole.
        FILE *file = std::fopen(temp.c_str(), "rb");
        if (file) {
            ::fsync(::fileno(file));
            std::fclose(file);
        }
        if (std::rename(temp.c_str(), zipPath.c_str()) != 0) {
            ok = false;
            fail(error, zipPath + ": " + std::strerror(errno));
        }
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace host
