/*
 * Reads and writes a JSON state file, offers typed access to the members of kept records, and
 * tells a listener when kept state has changed. Loading and saving share a directory string, where
 * empty means that nothing is kept. The record readers throw on a wrong type, so a restore must
 * catch and report it.
 */
#include "KeptState.h"

#include "fs/AtomicFile.h"
#include "GatewayHelpers.h"
#include "text/HexText.h"

#include <json/reader.h>
#include <nettle/sha2.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace publishergateway {

namespace {

// The reader's first complaint on one line ("* Line 1, Column 14\n  Syntax error: ...\n" becomes
// "Line 1, Column 14: Syntax error: ..."), or what was read when it was JSON of another kind.
std::string firstError(const std::string& errors)
{
    // The reader reported nothing, so the text was valid JSON but not an object, such as an array.
    if (errors.empty())
        return "another kind of value";
    std::string first = errors.substr(errors.rfind("* ", 0) == 0 ? 2 : 0);
    first = first.substr(0, first.find("\n* "));
    for (std::size_t at; (at = first.find("\n  ")) != std::string::npos;)
        first.replace(at, 3, ": ");
    while (!first.empty() && (first.back() == '\n' || first.back() == ' '))
        first.pop_back();
    return first;
}

} // namespace

// An absent file gives no state and leaves `problem` alone, while other failures fill it. Callers
// tell the two apart by that text, so it must be empty on entry.
std::optional<Json::Value> readKeptState(const std::string& path, std::string& problem)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            problem = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Opening a directory for reading can succeed on POSIX systems, so the kind of file is checked
    // first.
    if (!S_ISREG(info.st_mode)) {
        problem = path + " is not a file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (!in.is_open() || in.bad()) {
        problem = "cannot read " + path;
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, duplicate names and text after the value, so a damaged file is
    // reported and not half read.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value state;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &state, &errors) || !state.isObject()) {
        problem = path + " is not a kept state (a JSON object): " + firstError(errors);
        return std::nullopt;
    }
    return state;
}

bool writeKeptState(const std::string& path, const Json::Value& state, std::string& error)
{
    // Mode 0600 gives read and write access to the owner alone.
    return host::writeFileAtomically(path, compactJson(state), &error, 0600);
}

namespace {

std::string stateFileIn(const std::string& directory)
{
    return directory + "/state.json";
}

} // namespace

std::optional<Json::Value> loadKeptState(std::string& directory, std::string& problem)
{
    if (directory.empty())
        return std::nullopt;
    std::optional<Json::Value> state = readKeptState(stateFileIn(directory), problem);
    // Clearing the caller's directory turns later saves with the same string into no-ops, so a
    // file that could not be read is not overwritten. An absent file keeps the directory, and the
    // first save can create it.
    if (!state && !problem.empty())
        directory.clear();
    return state;
}

bool saveKeptState(const std::string& directory, const Json::Value& state, std::string& error)
{
    return directory.empty() || writeKeptState(stateFileIn(directory), state, error);
}

// Hashes "account:password" with SHA-256 and returns the 32 bytes as 64 hex digits. With the
// account mixed in, the same password gives different digests for different accounts.
std::string passwordDigest(const std::string& account, const std::string& password)
{
    const std::string salted = account + ":" + password;
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, salted.size(), reinterpret_cast<const uint8_t*>(salted.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return host::toHex(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

namespace {

// An absent name gives a null value, which the readers below turn into their defaults; a record
// that is not an object throws.
const Json::Value& member(const Json::Value& record, const char* name)
{
    if (!record.isObject())
        throw std::runtime_error("a record is not an object");
    return record[name];
}

} // namespace

std::string keptText(const Json::Value& record, const char* name)
{
    const Json::Value& value = member(record, name);
    if (value.isNull())
        return std::string();
    if (!value.isString())
        throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    return value.asString();
}

int64_t keptNumber(const Json::Value& record, const char* name)
{
    const Json::Value& value = member(record, name);
    if (value.isNull())
        return 0;
    // A number such as 2.5 or a text such as "2" throws.
    if (!value.isInt64())
        throw std::runtime_error(std::string("\"") + name + "\" is not a whole number");
    return value.asInt64();
}

const Json::Value& keptList(const Json::Value& record, const char* name)
{
    // Static because a reference is returned and must outlive the call. Otherwise the result
    // points into `record` and lives only as long as it.
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& value = member(record, name);
    if (value.isNull())
        return empty;
    if (!value.isArray())
        throw std::runtime_error(std::string("\"") + name + "\" is not a list");
    return value;
}

void KeptChanges::setListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

// Copies the listener under the lock and calls it after release, so a listener may itself call
// setListener without deadlock.
void KeptChanges::tell() const
{
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener = listener_;
    }
    if (listener)
        listener();
}

// The returned handler keeps a pointer to this object, which must outlive it. The listener runs
// after the wrapped handler has returned and before the reply is passed on.
PublisherGateway::Handler KeptChanges::watching(PublisherGateway::Handler handler)
{
    return [this, handler = std::move(handler)](const GatewayRequest& request) {
        const uint64_t before = count_;
        GatewayReply reply = handler(request);
        // The count is shared by the watched handlers, so a change made meanwhile by another
        // request can cause a call here as well.
        if (count_ != before)
            tell();
        return reply;
    };
}

} // namespace publishergateway
