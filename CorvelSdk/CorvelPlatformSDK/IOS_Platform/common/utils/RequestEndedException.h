// A developer-server request that the process's end stopped: the window closed while the request waited
// for its turn or for its reply, and the closed HTTP client ended it. It is no failure of the server or
// the network, and nobody is left to be told: it is not logged (CVCommonUtils::LogException) and no
// failure handler runs for it (DECISIONS D40).
#pragma once

#include <exception>

class RequestEndedException : public std::exception
{
public:
    const char *what() const noexcept override { return "the request ended with the process"; }
};
