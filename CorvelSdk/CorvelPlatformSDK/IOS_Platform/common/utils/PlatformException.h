// The layer's exception: a name and a reason, as the platform's exceptions carry them. Raised for a
// reply that is not JSON ("json error") and for a request missing a value it must carry.
#pragma once

#include <exception>
#include <string>

class PlatformException : public std::exception
{
public:
    // The name of the exception raised for text that is not the JSON expected.
    static const char *const kJsonError;
    // The name of the exception raised when a required value is null.
    static const char *const kInvalidArgument;

    PlatformException(std::string name, std::string reason);

    const std::string &name() const { return m_name; }
    const std::string &reason() const { return m_reason; }
    const char *what() const noexcept override { return m_reason.c_str(); }

private:
    std::string m_name;
    std::string m_reason;
};
