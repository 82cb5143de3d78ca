// How much room is left on the filesystem that holds a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Bytes an unprivileged process may still write on the filesystem holding `path` (which must exist);
// none when the filesystem cannot be asked. Any thread.
std::optional<uint64_t> freeBytes(const std::string &path);

} // namespace host
