/*
 * Answers connectivity questions from the host's network state, reads an interface's hardware
 * address through the kernel, and asks an echo service for the current address. The echo address
 * is the only state kept here; its mutex guards both the setter and the lookup that getCurrentIP
 * makes before each request.
 */
#include "common/utils/NetUtils.h"

#include "http/HttpClient.h"
#include "net/NetworkState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The interface whose address the phone took as the device's.
const char *const kMacInterface = "en0";

std::mutex g_echoMutex;
std::string g_echoUrl;

} // namespace

bool NetUtils::isConnectedToNetwork()
{
    return host::NetworkState::isReachable();
}

bool NetUtils::isWifiConnect()
{
    return host::NetworkState::isWifi();
}

bool IsWifiConnect()
{
    return NetUtils::isWifiConnect();
}

CVText NetUtils::getMacAddress()
{
    if (::if_nametoindex(kMacInterface) == 0) {
        std::printf("Error: if_nametoindex error/n");
        std::fflush(stdout);
        return std::nullopt;
    }
    // The socket only gives ioctl a descriptor to work on; nothing is sent through it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::printf("Error: sysctl, take 1/n");
        std::fflush(stdout);
        return std::nullopt;
    }
    struct ifreq request;
    // Zeroing first keeps ifr_name terminated, since strncpy copies at most IFNAMSIZ - 1 bytes.
    std::memset(&request, 0, sizeof request);
    std::strncpy(request.ifr_name, kMacInterface, IFNAMSIZ - 1);
    const int result = ::ioctl(fd, SIOCGIFHWADDR, &request);
    ::close(fd);
    if (result != 0) {
        std::printf("Error: sysctl, take 2");
        std::fflush(stdout);
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(request.ifr_hwaddr.sa_data);
    // Six pairs of hex digits, five colons and the terminating null: 12 + 5 + 1 = 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    return std::string(text);
}

std::string NetUtils::addressEchoUrl()
{
    std::lock_guard<std::mutex> lock(g_echoMutex);
    // A URL that was set wins over the environment variable, which wins over the built-in service;
    // setting an empty URL brings the later two back.
    if (!g_echoUrl.empty())
        return g_echoUrl;
    if (const char *env = std::getenv("VANTOR_IP_ECHO_URL"); env && *env)
        return env;
    return "https://api.ipify.org";
}

void NetUtils::setAddressEchoUrl(const std::string &url)
{
    std::lock_guard<std::mutex> lock(g_echoMutex);
    g_echoUrl = url;
}

CVText NetUtils::getCurrentIP()
{
    host::HttpRequest request;
    request.method = "GET";
    request.url = addressEchoUrl();
    const host::HttpResponse response = host::HttpClient::shared().send(request);
    if (!response.ok())
        return std::nullopt;
    // The body is returned as received.
    return response.body;
}
