// What the loopback stand-ins keep between runs in a data directory: one JSON file, read whole when the
// stand-in starts and written whole after each change (a temporary file, then rename; the owner's alone),
// with passwords only as digests. The developer-server stand-in and the publisher gateway's world use it.
#pragma once

#include "PublisherGateway.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace publishergateway {

// Reads the state file at `path`: its JSON object, or nothing when there is no file (a new world; `problem`
// is left empty) or when what is there is refused (`problem` says why). Anything there that is not a
// regular file holding one JSON object is refused, never taken for a missing file, so that a damaged state
// is not replaced by an empty one.
std::optional<Json::Value> readKeptState(const std::string& path, std::string& problem);

// Writes `state` to `path` atomically, readable by the owner only. False with the reason in `error`.
bool writeKeptState(const std::string& path, const Json::Value& state, std::string& error);

// A stand-in's kept state in its data directory ("state.json" there). Loading reads it as readKeptState
// does; when the file is refused, `directory` is emptied, so the stand-in keeps nothing rather than write
// over the file. Nothing to load or save when `directory` is empty.
std::optional<Json::Value> loadKeptState(std::string& directory, std::string& problem);
bool saveKeptState(const std::string& directory, const Json::Value& state, std::string& error);

// What a stand-in keeps of a password: SHA-256 of "<account>:<password>" in lower-case hexadecimal. An
// account without a password keeps "", which no password's digest equals.
std::string passwordDigest(const std::string& account, const std::string& password);

// Members of a kept record, checked as they are read: absent gives "" or 0, a member of another type
// throws std::runtime_error naming it (the reader refuses the whole state).
std::string keptText(const Json::Value& record, const char* name);
int64_t keptNumber(const Json::Value& record, const char* name);
// The record's member `name` when it is an array (or absent: an empty one); throws otherwise.
const Json::Value& keptList(const Json::Value& record, const char* name);

// Tells a listener that a stand-in's kept state changed. The owner notes each change (under its own lock
// or not) and the listener is told afterwards, on the thread that made the change, with none of the
// owner's locks held, so that it can read the owner's whole state and write it.
class KeptChanges {
public:
    void setListener(std::function<void()> listener);
    void note() { ++count_; }
    // Tells the listener now (the owner's locks released).
    void tell() const;
    // A route handler followed by tell() when a change was noted while it ran: its answer goes out only
    // once the change is written.
    PublisherGateway::Handler watching(PublisherGateway::Handler handler);

private:
    std::atomic<uint64_t> count_{0};
    mutable std::mutex mutex_;
    std::function<void()> listener_;
};

} // namespace publishergateway
