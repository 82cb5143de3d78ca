/*
 * Defines the shared exception names and moves the given name and reason into the object.
 */
#include "common/utils/PlatformException.h"

const char *const PlatformException::kJsonError = "json error";
const char *const PlatformException::kInvalidArgument = "InvalidArgumentException";

PlatformException::PlatformException(std::string name, std::string reason)
    : m_name(std::move(name))
    , m_reason(std::move(reason))
{
}
