// The platform's user defaults: typed settings of the app's domain, kept in a property-list file and
// written atomically when synchronized.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace host {

// A store of typed values (bool, integer, float, double, string, array of strings) under string keys,
// backed by one XML property-list file. The file is read on the first access (or the first after
// reload()); changes live in memory until synchronize() writes the whole store to the file atomically, so
// values set together before one synchronize reach the disk together or not at all. The file is private
// to the user (mode 0600): it holds session tokens. Values of other kinds found in the file
// (dictionaries, arrays holding anything but strings, data, dates) are kept and written back unchanged,
// but read as absent. A file whose bytes do not read as settings (cut short, not a property list of a
// dictionary, or beyond the limits of xml/PlistText.h: 16 MiB, 100,000 tags) is never saved over: the
// first access sets it aside beside itself (setDamagedFileAside), with one log line, and the store starts
// empty.
//
// A file that is there but cannot be read now (an open, read or stat error such as EACCES) and anything at
// the path that is not a regular file (a directory, a FIFO, a link) is left as it is, and nothing is saved
// over it (DECISIONS D43). The first access says so once, with the path and the reason. What the run sets
// or removes meanwhile is kept in a file of its own beside it, <file>.pending (mode 0600, written
// atomically), by each synchronize; a later run that still cannot read the file starts from what that
// one keeps. Each synchronize tries the file again first, and the first load or synchronize that reads it
// joins the kept changes to what it holds, key by key by the joins of kJoins in the .cpp (a stored
// identifier wins, lists of orders and remembered names are joined, any other key takes the run's value
// or removal), saves the result and removes the side file. All operations are safe from any thread.
class UserDefaultsStore
{
public:
    // The domain of the app's own settings; on the phone it was the bundle identifier.
    static const char *const kAppDomain;

    // The app's store, <home>/Library/Preferences/<kAppDomain>.plist. Its path is taken from AppPaths
    // each time it loads, so a store reloaded after AppPaths::set follows the new home.
    static UserDefaultsStore &standard();

    // A store kept in the file at `filePath`.
    explicit UserDefaultsStore(std::string filePath);

    UserDefaultsStore(const UserDefaultsStore &) = delete;
    UserDefaultsStore &operator=(const UserDefaultsStore &) = delete;

    // Readers: nothing when the key is absent or holds a value of another kind than bool, number or
    // string. Otherwise the value converted as the platform converts: numbers between each other by C
    // conversion (a bool is 0 or 1; out-of-range and NaN values are clamped to the integer range, NaN
    // giving 0), a number is true when it is not 0; a string as a number by its leading decimal text
    // ("12abc" is 12, "abc" 0, integers clamped), as a bool true when it starts (after blanks, a sign and
    // zeros) with Y, y, T, t or a digit 1-9; a number as a string by its shortest exact text ("1"/"0" for
    // bools).
    std::optional<bool> boolForKey(const std::string &key);
    std::optional<int> integerForKey(const std::string &key);
    std::optional<float> floatForKey(const std::string &key);
    std::optional<double> doubleForKey(const std::string &key);
    std::optional<std::string> stringForKey(const std::string &key);
    // An array of strings only; nothing for any other kind (a single string is not an array).
    std::optional<std::vector<std::string>> stringArrayForKey(const std::string &key);

    // What a key holds, for callers that hand stored objects on as they are.
    enum class Kind { None, Bool, Integer, Real, String, StringArray };
    Kind kindForKey(const std::string &key);

    // Writers change the store in memory only. A string holding a NUL character cannot be kept in the
    // file: setString refuses it and returns false, leaving the key as it was.
    void setBool(const std::string &key, bool value);
    void setInteger(const std::string &key, int value);
    void setFloat(const std::string &key, float value);
    void setDouble(const std::string &key, double value);
    bool setString(const std::string &key, const std::string &value);
    // Refused (false, key unchanged) when an element holds a NUL character.
    bool setStringArray(const std::string &key, const std::vector<std::string> &value);
    void removeObjectForKey(const std::string &key);

    // Writes the store to its file (atomically) when it changed since the last load or write. On failure
    // returns false with the reason in `error`; the file keeps its previous contents, the values stay
    // readable in memory and a later synchronize tries again. Settings beyond what a file may hold are
    // refused so (the store never writes what it would not read back). While the file is left in place
    // unread, the changes go to the side file instead: true once they are kept there.
    bool synchronize(std::string *error = nullptr);

    // Forgets the values in memory, unsynchronized changes included; the next access reads the file again.
    void reload();

    // Whether the settings hold a value (of any kind) under `key`; nothing while the file is left in place
    // unread, when what it holds is not known.
    std::optional<bool> holdsKey(const std::string &key);

    // The file the store reads and writes (for the app's store: where it loaded from, or would load from
    // now).
    std::string filePath();

private:
    struct Value
    {
        enum Kind { Bool, Integer, Float, Double, String, StringArray, Other } kind = Other;
        long long integer = 0;         // Bool (0 or 1) and Integer
        double real = 0;               // Float (a float's value) and Double
        std::string text;              // String; for Other the value's XML, written back as it was read
        std::vector<std::string> list; // StringArray
    };

    UserDefaultsStore() = default;
    const Value *findLocked(const std::string &key);
    // The value under `key` through `convert`, with the lock held; nothing when there is none to read.
    template <typename T, typename Convert>
    std::optional<T> read(const std::string &key, Convert convert);
    // Takes the lock and keeps `value` under `key`.
    void put(const std::string &key, Value value);
    void loadLocked();
    // Reads the file into `values`: true when the file was read, is not there, or did not read as settings
    // and is set aside now; false when it is left in place unread, with what stands in the way in `why`
    // ("cannot read <file> (<reason>)" and the like), which the caller says. An empty file's log line is
    // written only when `say` (an empty file found again later is not said again).
    bool takeFileLocked(std::map<std::string, Value> &values, std::string &why, bool say);
    // Reads the side file of kept changes into the values and the changed keys. Sets m_sideOnDisk when
    // there is one to remove once the settings are saved, and m_sideBlocked when one is there that cannot
    // be read (it is then never written over nor removed).
    void takeSideLocked();
    // Keeps the changes made while the file is unread in the side file; `why` says what stands in the way
    // of the file itself.
    bool keepChangesBesideLocked(const std::string &why, std::string *error);
    // Writes the values over the file and removes the side file whose changes they hold.
    bool writeLocked(std::string *error);
    // The file's values in `stored` with the changes made since the load joined to them.
    void mergeChangesLocked(std::map<std::string, Value> &stored);
    // What a key set or removed while the file was unread holds once joined to the file's value: false
    // when the key is to be absent.
    static bool join(const std::string &key, const Value *stored, const Value *changed, Value &out);
    // The settings a file's text holds; false with the reason (never quoting the text) when it holds none.
    static bool parse(const std::string &text, std::map<std::string, Value> &out, std::string &why);
    static bool parseEntries(const tinyxml2::XMLElement *dict, std::map<std::string, Value> &out, std::string &why);
    static bool parseSide(const std::string &text, std::map<std::string, Value> &set,
                          std::vector<std::string> &removed, std::string &why);
    static void appendValue(const Value &value, const std::string &indent, std::string &text);
    static void appendEntries(const std::map<std::string, Value> &values, const std::string &indent,
                              std::string &text);
    std::string pathLocked() const;
    std::string sidePath() const { return m_path + ".pending"; }

    std::mutex m_mutex;
    std::string m_fixedPath; // empty for the app's store, whose path follows AppPaths
    std::string m_path;      // where the values were loaded from
    bool m_loaded = false;
    bool m_dirty = false;
    // The file was not read and is still in place: it must not be saved over until it reads.
    bool m_unreadFileInPlace = false;
    std::map<std::string, Value> m_values;
    // The keys set or removed while the file was not read, to be joined to it once it reads.
    std::set<std::string> m_changedKeys;
    // A side file of kept changes is there (read at the load or written since): removed once the file is
    // saved with them.
    bool m_sideOnDisk = false;
    // Why a side file that is there cannot be read; empty when none stands in the way.
    std::string m_sideBlocked;
};

} // namespace host
