// Moves, packs and removes the batches inside a log root (Documents/<root>/). Names are archive names
// or file names inside the root, never paths.
#pragma once

#include <string>

class TZFileManager
{
public:
    // Moves <root>/Log to <root>/<name>, under the root's writer lock; "Unable to move file: ..." on
    // failure. True when moved.
    static bool reName(const std::string &name, const std::string &root);
    // Creates <root>/<name>.zip holding every regular file of <root>/<name> whose name ends exactly in
    // ".log", under its bare name, deflated, with its modification time; written under a temporary
    // name and renamed, so an archive that exists is whole. True when written.
    static bool zipFile(const std::string &name, const std::string &root);
    // Deletes <root>/<name>, a file or a folder with its content; "Unable to delete file: ..." on failure.
    static bool removeFile(const std::string &name, const std::string &root);
};
