/*
 * Plays one end of a framed TCP protocol from a single server thread, which polls a wake-up
 * eventfd, the listening socket and the current client. Bytes from the client gather in m_inbound,
 * are cut into frames, unscrambled and matched against the scripted replies and hang-ups, then
 * counted as received and, after the answers went out, as answered. Other threads send over the
 * same socket and sleep on m_changed until a count is reached. m_mutex guards the shared state and
 * is held briefly; m_sendMutex keeps the descriptor open during a send or a wait. Where both are
 * taken, m_sendMutex comes first.
 */
#include "GameServerStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Vantor/Classes/MsgEncodeKey.h"

namespace gameserver {

namespace {

// Tag 15 gives 0 here because a string has no fixed width; Token::String appends its bytes itself.
// The bound keeps tags of 16 and more out of the table.
int valueBytes(uint8_t tag)
{
    static const int kBytes[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 0, 8, 0, 8, 0};
    return tag < 16 ? kBytes[tag] : 0;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a broken connection into
// an error return, where a SIGPIPE would end the program. False can also mean that the send
// timeout set in serve ran out, and part of the data may have gone by then.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Waits until the peer has acknowledged every byte sent on fd, and the end of the stream when it was sent:
// they are then in its socket, where its next read finds them. False when the time runs out first; true
// at once when the connection has ended, since nothing more can arrive.
bool waitAcknowledged(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int unacknowledged = 0;
        // SIOCOUTQ counts the bytes sent but not yet acknowledged; the end of the stream takes a
        // sequence number of its own, so it is waited for as well.
        if (ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) {
            return false;
        }
        tcp_info info{};
        socklen_t size = sizeof(info);
        // After a reset the count may never fall to 0, so a closed connection ends the wait too.
        if (unacknowledged == 0 ||
            (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a polling step: the kernel tells no event
    }
}

// The host must be a numeric IPv4 address: inet_pton refuses a name such as "localhost". With port
// 0 the kernel chooses, and getsockname reads the choice back into the same address. The caller
// owns the descriptor returned; on failure it is closed here and boundPort stays untouched.
int listenOn(const std::string &host, uint16_t port, int backlog, int receiveBufferSize, uint16_t *boundPort)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    int on = 1;
    // Lets a fixed port be bound again while connections of an earlier run still linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (receiveBufferSize > 0) {
        // Set before listening so accepted sockets inherit it and the window is sized to match.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof(receiveBufferSize));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    socklen_t size = sizeof(address);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        close(fd);
        return -1;
    }
    *boundPort = ntohs(address.sin_port);
    return fd;
}

} // namespace

// Writes the low byte first and drops what does not fit the tag's width: tag 3 with 0x1234 gives
// 03 34 12, and tag 1 with 300 (0x12C) gives 01 2C.
Token Token::Number(uint8_t tag, uint64_t value)
{
    Token token;
    token.bytes.push_back(static_cast<char>(tag));
    for (int i = 0; i < valueBytes(tag); ++i) {
        token.bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return token;
}

// Neither a length nor a terminator is written, which is why s may not hold bytes under 16. An
// empty s gives the tag alone.
Token Token::String(const std::string &s)
{
    Token token;
    token.bytes = '\x0F' + s;
    return token;
}

Token Token::Skip(uint8_t byte)
{
    Token token;
    token.bytes.push_back(static_cast<char>(byte));
    return token;
}

Token Token::Raw(const std::string &bytes)
{
    Token token;
    token.bytes = bytes;
    return token;
}

std::string BuildPayload(const std::vector<Token> &tokens)
{
    std::string payload(1, '\0');
    for (const Token &token : tokens) {
        payload += token.bytes;
    }
    return payload;
}

// The low byte goes first: 300 (0x012C) becomes 2C 01. The length does not count these two bytes.
std::string FrameHeader(uint16_t length)
{
    std::string header(2, '\0');
    header[0] = static_cast<char>(length & 0xFF);
    header[1] = static_cast<char>(length >> 8);
    return header;
}

// Only the payload is scrambled; the header stays plain so that the receiver can find the frame's
// end first. The payload may hold at most 65535 bytes, since its size is narrowed to 16 bits.
std::string BuildFrame(const std::string &plainPayload)
{
    std::string scrambled = plainPayload;
    ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&scrambled[0]), scrambled.size());
    return FrameHeader(static_cast<uint16_t>(plainPayload.size())) + scrambled;
}

GameServerStandIn::GameServerStandIn() = default;

GameServerStandIn::GameServerStandIn(Options options) : m_options(options)
{
}

GameServerStandIn::~GameServerStandIn()
{
    Stop();
}

// Refused while the thread runs; after Stop it may be called again. A failure leaves no descriptor
// open, so another try is possible.
bool GameServerStandIn::Start(const std::string &host, uint16_t port)
{
    if (m_thread.joinable()) {
        return false;
    }
    m_listen = listenOn(host, port, 8, m_options.receiveBufferSize, &m_port);
    if (m_listen < 0) {
        return false;
    }
    // The eventfd stays readable until it is read, so a wake sent before the thread reaches poll
    // is not lost.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

// The flag is set before the wake, so the woken thread sees it, and the join comes before the
// closes, since the thread polls these descriptors. The join can take some seconds when the thread
// is busy delivering a reply. Received texts and counts stay readable afterwards.
void GameServerStandIn::Stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        wake();
        m_thread.join();
    }
    dropClient();
    if (m_listen >= 0) {
        close(m_listen);
        m_listen = -1;
    }
    if (m_wake >= 0) {
        close(m_wake);
        m_wake = -1;
    }
}

void GameServerStandIn::wake()
{
    uint64_t one = 1;
    if (m_wake >= 0) {
        ssize_t written = write(m_wake, &one, sizeof(one));
        (void)written;
    }
}

// Waits for a running send, so the descriptor is not closed, and its number not reused, under it.
// An unfinished frame is thrown away, or its bytes would be taken for the start of the next
// client's first frame.
void GameServerStandIn::dropClient()
{
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_client >= 0) {
        close(m_client);
        m_client = -1;
    }
    m_inbound.clear();
}

void GameServerStandIn::serve()
{
    while (!m_stop) {
        pollfd fds[3] = {{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}, {-1, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // While reading is off the client is left out of the poll, so its data stays in the
            // kernel's buffers, and its hanging up goes unnoticed too.
            if (m_reading) {
                fds[2].fd = m_client; // a negative descriptor is ignored by poll
            }
        }
        if (poll(fds, 3, 1000) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            // Resets the counter; otherwise each later poll would return at once.
            ssize_t got = read(m_wake, &count, sizeof(count));
            (void)got;
        }
        if (fds[1].revents & POLLIN) {
            int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // A client that stops reading must not hang a test's send for ever.
                timeval limit{5, 0};
                setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
                // Called before m_mutex is taken, because dropClient locks that non-recursive
                // mutex itself.
                dropClient();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_client = client;
                ++m_clientsAccepted;
                m_changed.notify_all();
            }
        }
        // The event may belong to a client that was replaced just above; readClient then reads
        // from the new one, where MSG_DONTWAIT keeps it from blocking. A hang-up or error is
        // passed on as well, so that recv reports it and the client is dropped.
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            readClient();
        }
    }
}

// Does one recv a call; what remains makes the next poll return again. Replies are collected under
// m_mutex but sent after it is released, because SendRaw locks it too.
void GameServerStandIn::readClient()
{
    char buffer[16384];
    int client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    ssize_t got = recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (got <= 0) {
        dropClient();
        return;
    }
    std::vector<std::string> replies;
    bool hangUp = false;
    size_t texts = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inbound.append(buffer, static_cast<size_t>(got));
        m_wire.append(buffer, static_cast<size_t>(got));
        // One read may hold several frames or part of one. With 03 00 and three payload bytes
        // followed by 02, length is 3, five bytes are taken off and the 02 waits for the next
        // read.
        while (m_inbound.size() >= 2) {
            size_t length = static_cast<unsigned char>(m_inbound[0]) | (static_cast<unsigned char>(m_inbound[1]) << 8);
            if (m_inbound.size() < length + 2) {
                break;
            }
            std::string text = m_inbound.substr(2, length);
            m_inbound.erase(0, length + 2);
            ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&text[0]), text.size());
            auto reply = m_replies.find(text);
            if (reply != m_replies.end()) {
                replies.push_back(reply->second);
            }
            // A hang-up takes effect after the whole batch: texts behind it in the same read are
            // still recorded and answered.
            hangUp = hangUp || m_hangUps.count(text) != 0;
            m_received.push_back(std::move(text));
            ++texts;
        }
        // Wakes WaitForReceived before any reply is sent; a test that needs the reply delivered
        // uses WaitForAnswered.
        m_changed.notify_all();
    }
    for (const std::string &frame : replies) {
        SendRaw(frame);
    }
    if (hangUp || !replies.empty()) {
        deliver(hangUp, std::chrono::seconds(5));
    }
    if (hangUp) {
        dropClient();
    }
    if (texts > 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Texts without a scripted reply count too, so this number can be compared with that of
        // the received texts.
        m_answered += texts;
        m_changed.notify_all();
    }
}

// Holds m_sendMutex for the whole wait, so other sends stand back until it ends. Shutting only the
// sending side puts the end of the stream behind the data already queued.
bool GameServerStandIn::deliver(bool endStream, std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    int client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    if (client < 0) {
        return false;
    }
    if (endStream) {
        shutdown(client, SHUT_WR);
    }
    return waitAcknowledged(client, timeout);
}

// The count is cumulative and tested before sleeping: 2 is met after one reconnect, even when that
// happened before the call or the client has left since.
bool GameServerStandIn::WaitForClient(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_clientsAccepted >= count; });
}

bool GameServerStandIn::WaitForReceived(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

bool GameServerStandIn::WaitForAnswered(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_answered >= count; });
}

bool GameServerStandIn::WaitForDelivery(std::chrono::milliseconds timeout)
{
    return deliver(false, timeout);
}

std::vector<std::string> GameServerStandIn::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::string GameServerStandIn::ReceivedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wire;
}

bool GameServerStandIn::SendCall(const std::vector<Token> &tokens)
{
    return SendPayload(BuildPayload(tokens));
}

bool GameServerStandIn::SendPayload(const std::string &plainPayload)
{
    return SendRaw(BuildFrame(plainPayload));
}

// m_sendMutex keeps the bytes of two callers from mixing. m_mutex is released before the send,
// which can block, so the recorded state stays readable meanwhile.
bool GameServerStandIn::SendRaw(const std::string &bytes)
{
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    int client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    return client >= 0 && sendAll(client, bytes.data(), bytes.size());
}

// The send lock is free between pieces, so another thread's send can fall in between. An empty
// list gives true even without a client.
bool GameServerStandIn::SendRawPieces(const std::vector<std::string> &pieces, std::chrono::milliseconds pause)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!SendRaw(pieces[i])) {
            return false;
        }
        if (i + 1 < pieces.size()) {
            std::this_thread::sleep_for(pause);
        }
    }
    return true;
}

// The frame is built once, here; a second reply for the same text replaces the first.
void GameServerStandIn::AddReply(const std::string &text, const std::vector<Token> &reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[text] = BuildFrame(BuildPayload(reply));
}

void GameServerStandIn::AddHangUp(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hangUps.insert(text);
}

void GameServerStandIn::SetReading(bool reading)
{
    m_reading = reading;
    // Makes poll return, so the thread builds its descriptor set anew with the changed setting.
    wake();
}

void GameServerStandIn::CloseClient()
{
    // Holding the send lock keeps the descriptor: dropClient waits for it.
    std::lock_guard<std::mutex> sendLock(m_sendMutex);
    int client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    if (client < 0) {
        return;
    }
    // The end of the stream reaches the client's side before reading stops. Only shut down here; the
    // server thread sees its own side's end and closes the descriptor.
    shutdown(client, SHUT_WR);
    // The result is not used: a client that acknowledges nothing only delays the close, by five
    // seconds at most.
    waitAcknowledged(client, std::chrono::seconds(5));
    shutdown(client, SHUT_RD);
}

FullListener::~FullListener()
{
    for (int fd : m_fillers) {
        close(fd);
    }
    if (m_listen >= 0) {
        close(m_listen);
    }
}

bool FullListener::Start()
{
    m_listen = listenOn("127.0.0.1", 0, 0, 0, &m_port);
    if (m_listen < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With a backlog of 0 one connection that is never accepted fills the queue; from then on the
    // kernel drops every connection request, so a connect waits for an answer that never comes.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    // Kept before the connect, so the destructor closes it whatever the outcome.
    m_fillers.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    // The kernel completes the handshake without an accept, and the socket then turns writable; by
    // that time the connection holds its place in the queue.
    pollfd wait{fd, POLLOUT, 0};
    return poll(&wait, 1, 5000) == 1 && (wait.revents & (POLLERR | POLLHUP)) == 0;
}

} // namespace gameserver
