/*
 * Hands the message to the base class as both name and reason, so what() returns it too.
 */
#include "common/utils/ServiceException.h"

ServiceException ServiceException::exceptionWithCode(int code, const std::string &message)
{
    return ServiceException(code, message);
}

ServiceException::ServiceException(int code, const std::string &message)
    : PlatformException(message, message)
    , m_errorCode(code)
    , m_errorMsg(message)
{
}
