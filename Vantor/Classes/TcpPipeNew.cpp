/*
 * Moves length-prefixed frames between a non-blocking socket and two fixed buffers. Connect or
 * Attach supplies the descriptor; after that Send fills the send buffer, and Update tests the
 * link, flushes, and cuts received frames into the payload list, which TryGetData empties in
 * arrival order. A descriptor of -1 means no link, and a real error in the liveness test, a flush
 * or a receive sets it through Disconnect, so callers look at it again after such steps. Payloads
 * already cut survive a disconnect; bytes still in either buffer do not.
 */
#include "TcpPipeNew.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "SourceLog.h"
#include "net/OutsideService.h"

namespace {

bool lookupIPv4(const char *host, in_addr *address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr) {
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return true;
}

// Shared by every pipe in the process, so a replaced lookup stays in force until SetHostLookup is
// called again.
CTcpPipeNew::HostLookup s_hostLookup = lookupIPv4;

// Five seconds: the phone took the value in hundredths of a second, Linux takes whole seconds, and a
// close must not block the frame for minutes while unsent bytes wait.
const int kLingerSeconds = 5;

void setLinger(int fd)
{
    linger value{};
    value.l_onoff = 1;
    value.l_linger = kLingerSeconds;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof(value));
}

bool setNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    // The flags already set are read first and kept, since F_SETFL replaces the whole set.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

CTcpPipeNew::HostLookup CTcpPipeNew::SetHostLookup(HostLookup lookup)
{
    HostLookup previous = s_hostLookup;
    s_hostLookup = lookup != nullptr ? lookup : lookupIPv4;
    return previous;
}

CTcpPipeNew::CTcpPipeNew() = default;

CTcpPipeNew::~CTcpPipeNew()
{
    if (m_socket != -1) {
        Disconnect();
    }
}

// Reads errno, so it must run straight after the failing call, before anything else can overwrite
// the value.
bool CTcpPipeNew::hasError()
{
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS) {
        return false;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "hasError: %d", error);
    SOURCE_LOG_DEBUG(text);
    return true;
}

void CTcpPipeNew::closeSocket()
{
    if (m_socket != -1) {
        close(m_socket);
        m_socket = -1;
    }
}

bool CTcpPipeNew::Connect(const char *host, int port, int timeoutSeconds, bool keepAlive)
{
    if (host == nullptr) {
        return false;
    }
    // The old link is given up before the new one is tried, so a failed attempt leaves no
    // connection. Only a null host returns earlier and keeps the old one.
    closeSocket();
    in_addr address{};
    // A server that does not answer is said once, by the outside-service record; each try is a debug line.
    const std::string server = std::string(host) + ":" + std::to_string(port);
    if (!s_hostLookup(host, &address)) {
        SOURCE_LOG_DEBUG("DNS lookup fail.");
        ::host::reportUnreachable(server, "its name does not resolve");
        return false;
    }
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        m_socket = -1;
        return false;
    }
    if (keepAlive) {
        int on = 1;
        if (setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) {
            closeSocket();
            return false;
        }
    }
    if (!setNonBlocking(m_socket)) {
        closeSocket();
        return false;
    }

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = address;
    if (connect(m_socket, reinterpret_cast<const sockaddr *>(&peer), sizeof(peer)) != 0) {
        // Saved before hasError, whose logging may change errno.
        const int connectError = errno;
        if (hasError()) {
            ::host::reportUnreachable(server, std::strerror(connectError));
            closeSocket();
            return false;
        }
        // poll rather than select: the descriptor may lie above 1024.
        using Clock = std::chrono::steady_clock;
        // A limit of 5 gives 5000 ms; zero or less gives a single poll that does not wait. The cap
        // keeps the milliseconds within the int that poll takes: at most 2147483 seconds, or
        // 2147483000 ms.
        const long long limitMs = timeoutSeconds <= 0 ? 0 : std::min<long long>(timeoutSeconds, INT_MAX / 1000) * 1000;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        pollfd wait{m_socket, POLLOUT, 0};
        int ready;
        for (;;) {
            // The time left is worked out again on each pass, so signals that interrupt poll
            // cannot stretch the total wait.
            long long leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            ready = poll(&wait, 1, static_cast<int>(leftMs < 0 ? 0 : leftMs));
            if (ready >= 0 || errno != EINTR) {
                break;
            }
        }
        if (ready <= 0) {
            ::host::reportUnreachable(server, ready == 0 ? "no answer within the time-out" : std::strerror(errno));
            closeSocket();
            return false;
        }
        // A refused connect also wakes the wait; only SO_ERROR tells it from a completed one.
        int error = 0;
        socklen_t size = sizeof(error);
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = errno;
        }
        if (error != 0) {
            // hasError looks only at errno, so the socket's own error is put there for it to log.
            errno = error;
            hasError();
            ::host::reportUnreachable(server, std::strerror(error));
            closeSocket();
            return false;
        }
        // Writable alone counts as connected; an error, hang-up or invalid flag beside it fails
        // the attempt even when SO_ERROR was 0.
        if ((wait.revents & POLLOUT) == 0 || (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            ::host::reportUnreachable(server, "the connection failed");
            closeSocket();
            return false;
        }
    }
    // A new stream starts on a frame boundary, so leftovers of the last one must go: an old
    // partial frame or skip count would misplace every later length prefix.
    m_sendLength = 0;
    m_ringCount = 0;
    m_ringHead = 0;
    m_skipBytes = 0;
    setLinger(m_socket);
    return true;
}

bool CTcpPipeNew::Attach(int fd)
{
    // The new descriptor is tested before the old link is closed, so a false result changes
    // nothing here and leaves the descriptor with the caller. After success the pipe owns it and
    // will close it.
    if (fd < 0 || !setNonBlocking(fd)) {
        return false;
    }
    closeSocket();
    m_socket = fd;
    m_sendLength = 0;
    m_ringCount = 0;
    m_ringHead = 0;
    m_skipBytes = 0;
    return true;
}

// Queued frames are cleared, not flushed; the linger time covers only bytes the kernel has already
// accepted. The payload list is left alone, so messages received before the drop can still be
// read.
void CTcpPipeNew::Disconnect()
{
    if (m_socket != -1) {
        setLinger(m_socket);
    }
    closeSocket();
    std::memset(m_sendBuffer, 0, sizeof(m_sendBuffer));
    m_sendLength = 0;
    std::memset(m_ring, 0, sizeof(m_ring));
    m_ringCount = 0;
    m_ringHead = 0;
    m_skipBytes = 0;
}

bool CTcpPipeNew::IsConnected()
{
    if (m_socket == -1) {
        SOURCE_LOG_DEBUG("connect error: INVALID_SOCKET");
        return false;
    }
    char byte;
    // Peeking leaves the byte queued for the real receive. Data sent before a peer closed still
    // gives a positive result, so a close shows only once that data has been read.
    ssize_t got = recv(m_socket, &byte, 1, MSG_PEEK);
    if (got > 0) {
        return true;
    }
    if (got == 0) {
        SOURCE_LOG_DEBUG("connect error: MSG_PEEK");
        return false;
    }
    // Would-block here means a live link with nothing to read.
    if (!hasError()) {
        return true;
    }
    SOURCE_LOG_DEBUG("connect error: hasError()");
    Disconnect();
    return false;
}

bool CTcpPipeNew::Send(const char *data, int length)
{
    if (data == nullptr || length < 1 || m_socket == -1) {
        return false;
    }
    // The two extra bytes are the length prefix, so 8190 payload bytes just fill an empty buffer.
    // The sum is made in long long so that a huge length cannot overflow int.
    if (m_sendLength + static_cast<long long>(length) + 2 > kSendBufferSize) {
        Flush();
        if (m_socket == -1) {
            return false; // the flush hit a real error and has closed the link
        }
        // Flush may send only part of the buffer or nothing. If the frame still does not fit, the
        // link is closed and the frames waiting in the buffer are lost with it.
        if (m_sendLength + static_cast<long long>(length) + 2 > kSendBufferSize) {
            SOURCE_LOG("Disconnect()");
            Disconnect();
            return false;
        }
    }
    // Low byte first: a length of 300 (0x012C) is stored as 0x2C, 0x01.
    m_sendBuffer[m_sendLength] = static_cast<unsigned char>(length & 0xFF);
    m_sendBuffer[m_sendLength + 1] = static_cast<unsigned char>((length >> 8) & 0xFF);
    std::memcpy(m_sendBuffer + m_sendLength + 2, data, static_cast<size_t>(length));
    m_sendLength += length + 2;
    return true;
}

// True means the link still stands, not that the buffer is empty: a full kernel buffer also
// returns true, and the bytes wait for the next flush.
bool CTcpPipeNew::Flush()
{
    if (m_socket == -1) {
        return false;
    }
    if (m_sendLength == 0) {
        return true;
    }
    // MSG_NOSIGNAL: a peer that has gone must show as an error here, not kill the process.
    ssize_t sent = send(m_socket, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL);
    if (sent < 0) {
        if (hasError()) {
            SOURCE_LOG_DEBUG("hasError");
            Disconnect();
            return false;
        }
        return true;
    }
    if (sent == 0) {
        return true;
    }
    // A partial send may stop inside a frame. Moving the rest to the front lets the next flush go
    // on from the exact byte, with new frames appended behind it.
    std::memmove(m_sendBuffer, m_sendBuffer + sent, static_cast<size_t>(m_sendLength - sent));
    m_sendLength -= static_cast<int>(sent);
    return true;
}

// One receive into the stretch [start, start + length) of the ring. False when the link went down.
bool CTcpPipeNew::recvInto(int start, int length, const char *zeroMessage, int zeroLine)
{
    ssize_t got = recv(m_socket, m_ring + start, static_cast<size_t>(length), 0);
    if (got == 0) {
        SourceLogLineDebug(__FILE__, zeroLine, zeroMessage);
        Disconnect();
        return false;
    }
    if (got < 0) {
        if (!hasError()) {
            // No data yet is no failure, so true can come back with m_ringCount unchanged; callers
            // must check the count themselves.
            return true;
        }
        SOURCE_LOG_DEBUG("hasError");
        Disconnect();
        return false;
    }
    m_ringCount += static_cast<int>(got);
    return true;
}

bool CTcpPipeNew::recvFromSock()
{
    if (m_ringCount >= kRingSize || m_socket == -1) {
        return false;
    }
    // Each receive goes into one contiguous free stretch, never past the ring's end.
    int tail = m_ringHead + m_ringCount;
    int start;
    int length;
    // With head 60000 and 1000 bytes held, the free stretch runs from 61000 for 4536 bytes. With
    // 6000 held the data has wrapped, and it runs from 464 for 59536, up to the head.
    if (tail < kRingSize) {
        start = tail;
        length = kRingSize - tail;
    } else {
        start = tail - kRingSize;
        length = m_ringHead - start;
    }
    int before = m_ringCount;
    if (!recvInto(start, length, "Disconnect()", __LINE__)) {
        return false;
    }
    // A short read means the socket had no more for now, so a second receive is made only after
    // the stretch was filled.
    if (m_ringCount - before < length || m_ringCount == kRingSize) {
        return true;
    }
    // The stretch up to the ring's end is full: the rest may wait at the start of the ring.
    start = (m_ringHead + m_ringCount) % kRingSize;
    length = kRingSize - m_ringCount;
    return recvInto(start, length, "recvFromSock", __LINE__);
}

// Drops held bytes of an oversize frame; true when nothing of it is left to skip.
bool CTcpPipeNew::skipHeldBytes()
{
    // With 20002 bytes to skip and 5000 held, the ring is emptied and 15002 remain for later
    // receives. With nothing to skip this changes nothing and returns true.
    long drop = std::min<long>(m_skipBytes, m_ringCount);
    m_ringHead = static_cast<int>((m_ringHead + drop) % kRingSize);
    m_ringCount -= static_cast<int>(drop);
    m_skipBytes -= drop;
    return m_skipBytes == 0;
}

// False means no whole frame is ready or the link is down; a partial frame stays in the ring while
// the link lasts. The socket is read only when the held bytes do not suffice, so complete frames
// are cut before a receive can find the link closed and clear the ring.
bool CTcpPipeNew::ReceiveMsg()
{
    for (;;) {
        if (m_socket == -1) {
            return false;
        }
        if (!skipHeldBytes()) {
            if (!recvFromSock() || !skipHeldBytes()) {
                return false;
            }
        }
        if (m_ringCount < 2) {
            if (!recvFromSock() || m_ringCount < 2) {
                return false;
            }
        }
        // Bytes 0x05, 0x01 give 261, and 263 with the prefix. The second length byte may lie at
        // the ring's start, hence the modulo.
        int frame = (m_ring[m_ringHead] | (m_ring[(m_ringHead + 1) % kRingSize] << 8)) + 2;
        if (frame > kMaxFrameSize) {
            // Skip exactly this frame as its bytes arrive; the frame after it is read intact.
            char text[64];
            std::snprintf(text, sizeof(text), "oversize frame: skipping %d bytes", frame);
            SOURCE_LOG(text);
            m_skipBytes = frame;
            continue;
        }
        // A frame that passed the size test is at most 16384 bytes, so the 65536-byte ring can
        // hold it whole and has room while waiting for the rest.
        if (frame > m_ringCount) {
            if (!recvFromSock() || frame > m_ringCount) {
                return false;
            }
        }
        std::string payload(static_cast<size_t>(frame), '\0');
        // The frame may run over the ring's end: with head 65530 and 10 bytes, 6 are copied from
        // the end and 4 from the start. The prefix is copied too and then erased.
        int first = std::min(frame, kRingSize - m_ringHead);
        std::memcpy(&payload[0], m_ring + m_ringHead, static_cast<size_t>(first));
        std::memcpy(&payload[0] + first, m_ring, static_cast<size_t>(frame - first));
        payload.erase(0, 2);
        m_payloads.push_back(std::move(payload));
        m_ringHead = (m_ringHead + frame) % kRingSize;
        m_ringCount -= frame;
        return true;
    }
}

bool CTcpPipeNew::TryGetData(std::string &payload)
{
    if (m_payloads.empty()) {
        return false;
    }
    payload = std::move(m_payloads.front());
    m_payloads.pop_front();
    return true;
}

void CTcpPipeNew::Update()
{
    if (!IsConnected()) {
        return;
    }
    // Flush may close the link; ReceiveMsg then returns false at once and the loop ends.
    Flush();
    while (ReceiveMsg()) {
    }
}

std::string CTcpPipeNew::GetLocalIP()
{
    if (!IsConnected()) {
        return "";
    }
    sockaddr_in local{};
    socklen_t size = sizeof(local);
    // An attached descriptor need not be IPv4, such as one end of a Unix socket pair; it gives "".
    if (getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &size) != 0 || local.sin_family != AF_INET) {
        return "";
    }
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) == nullptr) {
        return "";
    }
    return text;
}
