// The record files under a log root (Documents/<root>/Log/<file>). A new file is written whole (header
// and first row moved into place from a temporary file); later rows are appended with one write(2)
// each on an O_APPEND descriptor, so a killed process leaves only whole lines, and concurrent writers
// never lose each other's rows. One lock per root serialises its writers and the upload pass's move of
// the Log folder. Descriptors stay open between appends (a file whose last link is gone is reopened)
// and are closed before the folder moves.
#pragma once

#include <mutex>
#include <string>

class LogFileStore
{
public:
    enum class Outcome
    {
        Created,  // the folder or the file was made, holding header and row
        Appended, // the row was added to the existing file
        Failed,   // nothing was written; the record is lost
    };

    // The lock of one root; held by every writer of that root and by the upload pass around its rename.
    static std::mutex &rootLock(const std::string &root);

    // Documents/<root>/ and Documents/<root>/Log/, ending in "/".
    static std::string rootDir(const std::string &root);
    static std::string logDir(const std::string &root);

    // Appends `row` to Log/<file>, or creates the file (and the folder) holding `header` and `row`.
    static Outcome writeRecord(const std::string &root, const std::string &file, const std::string &header,
                               const std::string &row);
    // The same, with the root's lock already held by the caller.
    static Outcome writeRecordLocked(const std::string &root, const std::string &file, const std::string &header,
                                     const std::string &row);
    // Replaces Log/<file> with `content` (created with the folder as needed). Root lock held by the caller.
    static bool replaceFileLocked(const std::string &root, const std::string &file, const std::string &content);
    // Closes the descriptors kept open for appends under `root` (before its Log folder is moved).
    // Root lock held by the caller.
    static void closeDescriptorsLocked(const std::string &root);
};
