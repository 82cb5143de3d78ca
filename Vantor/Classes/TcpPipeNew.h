// The game's one TCP connection to the game server: a non-blocking IPv4 socket polled once per frame,
// a fixed send buffer of whole frames, and a receive ring from which length-prefixed frames are cut.
// Frames are a 16-bit little-endian payload length followed by the payload. Main thread only.
#pragma once

#include <netinet/in.h>

#include <deque>
#include <string>

class CTcpPipeNew
{
public:
    static const int kSendBufferSize = 8192;
    static const int kRingSize = 65536;
    // The largest incoming frame, its two length bytes included.
    static const int kMaxFrameSize = 0x4000;

    // Resolves a host name or dotted address to one IPv4 address; false when there is none. The
    // default asks getaddrinfo for IPv4 stream addresses and takes the first.
    using HostLookup = bool (*)(const char *host, in_addr *address);
    // Replaces the name lookup (tests make it fail); null restores the default. Returns the previous one.
    static HostLookup SetHostLookup(HostLookup lookup);

    CTcpPipeNew();
    ~CTcpPipeNew();
    CTcpPipeNew(const CTcpPipeNew &) = delete;
    CTcpPipeNew &operator=(const CTcpPipeNew &) = delete;

    // Blocks for the name lookup and at most timeoutSeconds of connect wait.
    bool Connect(const char *host, int port, int timeoutSeconds, bool keepAlive);
    void Disconnect();
    // The liveness test: a one-byte peek. A real error closes the socket; a peer close does not.
    bool IsConnected();
    // Appends one frame to the send buffer; length 1 to 8190.
    bool Send(const char *data, int length);
    bool Flush();
    // Cuts one frame from the ring into the payload list, reading the socket when needed.
    bool ReceiveMsg();
    bool TryGetData(std::string &payload);
    // Per frame: liveness test, then flush and cut every complete frame.
    void Update();
    std::string GetLocalIP();
    // False for "would block" and "in progress"; any other errno is logged and is an error.
    bool hasError();

    // Takes over an already connected stream descriptor (made non-blocking here), as Connect would
    // leave it; lets the frame cutting run over a socket pair without a listener.
    bool Attach(int fd);

    int GetSocket() const { return m_socket; }
    int GetSendLength() const { return m_sendLength; }
    size_t GetPayloadCount() const { return m_payloads.size(); }

private:
    bool recvFromSock();
    bool recvInto(int start, int length, const char *zeroMessage, int zeroLine);
    void closeSocket();
    bool skipHeldBytes();

    int m_socket = -1;
    unsigned char m_sendBuffer[kSendBufferSize] = {};
    int m_sendLength = 0;
    unsigned char m_ring[kRingSize] = {};
    int m_ringCount = 0;
    int m_ringHead = 0;
    std::deque<std::string> m_payloads;
    // Bytes of an oversize frame still to be thrown away as they arrive.
    long m_skipBytes = 0;
};
