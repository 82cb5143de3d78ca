// A failure the developer server reported (its error code and message), or a transport failure
// (code 0, "connect error"). Its name and reason are both the message.
#pragma once

#include "common/utils/PlatformException.h"

class ServiceException : public PlatformException
{
public:
    static ServiceException exceptionWithCode(int code, const std::string &message);

    ServiceException(int code, const std::string &message);

    int errorCode() const { return m_errorCode; }
    const std::string &errorMsg() const { return m_errorMsg; }

private:
    int m_errorCode;
    std::string m_errorMsg;
};
