// A loopback game server for tests: speaks the game's framing (16-bit little-endian payload length,
// then the payload) and its payload scrambling. It records what the client sends, sends calls built
// from typed tokens or raw bytes in pieces, answers scripted texts and closes on demand. One client at
// a time; a newer connection replaces the older one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gameserver {

// One token of a server message.
struct Token
{
    std::string bytes; // the tag and its value bytes, or one skipped byte

    // A number: tags 1 to 8, 12 and 14 carry 1, 1, 2, 2, 3, 3, 4, 4, 8, 8 little-endian value bytes;
    // the value-less tags (0, 9, 10, 11, 13, 128 to 255) carry none and value is ignored.
    static Token Number(uint8_t tag, uint64_t value);
    // Tag 15: the bytes of s follow, up to the next tag; s must hold only bytes of 16 and more.
    static Token String(const std::string &s);
    // A byte of 16 to 127 where a tag is expected; the client skips it.
    static Token Skip(uint8_t byte);
    // Bytes sent as they are: a number cut short at the payload's end, for one.
    static Token Raw(const std::string &bytes);
};

// A message payload before scrambling: the uninterpreted first byte (0), then the tokens.
std::string BuildPayload(const std::vector<Token> &tokens);
// A whole frame: the payload's length, then the payload scrambled with the game's key.
std::string BuildFrame(const std::string &plainPayload);
// A frame header claiming length bytes of payload (for oversize or split frames).
std::string FrameHeader(uint16_t length);

class GameServerStandIn
{
public:
    struct Options
    {
        int receiveBufferSize = 0; // SO_RCVBUF of the accepted socket; 0 keeps the system's
    };

    GameServerStandIn();
    explicit GameServerStandIn(Options options);
    ~GameServerStandIn();
    GameServerStandIn(const GameServerStandIn &) = delete;
    GameServerStandIn &operator=(const GameServerStandIn &) = delete;

    // Listens on host:port (port 0 picks a free one) and serves from a thread.
    bool Start(const std::string &host = "127.0.0.1", uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return m_port; }

    // Waits until at least count clients have connected since the start.
    bool WaitForClient(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least count texts have been received.
    bool WaitForReceived(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least count texts have been received and answered: their replies, and the end of the
    // stream of a hang-up, are in the client's socket, where its next read finds them.
    bool WaitForAnswered(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The texts received, unscrambled, oldest first.
    std::vector<std::string> Received() const;
    // Every byte received since the start, as it came over the wire.
    std::string ReceivedBytes() const;

    // Sending to the current client; false without one or when the send fails.
    bool SendCall(const std::vector<Token> &tokens);
    bool SendPayload(const std::string &plainPayload);
    bool SendRaw(const std::string &bytes);
    // Each piece in its own send, with a pause after each but the last.
    bool SendRawPieces(const std::vector<std::string> &pieces, std::chrono::milliseconds pause);
    // Waits until everything sent to the current client is in its socket, where its next read finds it
    // all; false without a client or when the time runs out.
    bool WaitForDelivery(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // When a received text equals text, the reply call is sent back.
    void AddReply(const std::string &text, const std::vector<Token> &reply);
    // When a received text equals text, the connection is closed (after the reply to it, if any).
    void AddHangUp(const std::string &text);
    // While off, nothing is read from the client: its sends back up.
    void SetReading(bool reading);
    // Closes the current client's connection (its reads then see the end of the stream), returning once the
    // end of the stream, after everything sent before it, is in the client's socket.
    void CloseClient();

private:
    void serve();
    void wake();
    void readClient();
    // Waits until what was sent to the client (and the end of the stream, when endStream shuts the sending
    // side) is in its socket. Serialised with the sends.
    bool deliver(bool endStream, std::chrono::milliseconds timeout);
    void dropClient();

    Options m_options;
    int m_listen = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_client = -1; // written by the server thread only, under m_mutex
    int m_clientsAccepted = 0;
    std::string m_inbound;
    std::string m_wire;
    std::vector<std::string> m_received;
    size_t m_answered = 0; // texts whose replies and hang-ups have reached the client
    std::map<std::string, std::string> m_replies; // text -> reply frame
    std::set<std::string> m_hangUps;
    std::mutex m_sendMutex;
};

// A listener whose accept queue is full: a connect to it is never answered, as a server that does not
// respond. Stands still until destroyed.
class FullListener
{
public:
    FullListener() = default;
    ~FullListener();
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    bool Start();
    uint16_t Port() const { return m_port; }

private:
    int m_listen = -1;
    std::vector<int> m_fillers;
    uint16_t m_port = 0;
};

} // namespace gameserver
