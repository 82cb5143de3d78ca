// The TCP pipe against the loopback game server: connecting, framing both ways, the ring, liveness.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GameLinkTestSupport.h"
#include "GameServerStandIn.h"
#include "TcpPipeNew.h"

using gameserver::FrameHeader;
using gameserver::GameServerStandIn;

namespace {

// Byte i is (31 * i + 7 * seed) mod 256, so seed 1 starts 7, 38, 69. Neighbouring bytes differ and
// another seed gives other bytes at every position, so a shifted, swapped or overwritten frame
// does not compare equal.
std::string pattern(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7) & 0xFF);
    }
    return bytes;
}

// The two-byte length counts the payload without itself, so at most 65535 bytes can be described.
std::string frame(const std::string &payload)
{
    return FrameHeader(static_cast<uint16_t>(payload.size())) + payload;
}

class TcpPipeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(pipe.Connect("127.0.0.1", server.Port(), 2, true));
        ASSERT_TRUE(server.WaitForClient());
    }

    // Everything the pipe holds as payloads, oldest first.
    std::vector<std::string> takeAll()
    {
        std::vector<std::string> payloads;
        std::string payload;
        // TryGetData hands out one payload per call and returns false when none is left. It does
        // not read the socket, so a test has to pump first.
        while (pipe.TryGetData(payload)) {
            payloads.push_back(payload);
        }
        return payloads;
    }

    // Declared before the pipe, so the pipe closes first while the server is still up.
    GameServerStandIn server;
    CTcpPipeNew pipe;
};

} // namespace

TEST_F(TcpPipeTest, ConnectSetsKeepAliveAndAFiveSecondLinger)
{
    int keepAlive = 0;
    socklen_t size = sizeof(keepAlive);
    ASSERT_EQ(getsockopt(pipe.GetSocket(), SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size), 0);
    EXPECT_EQ(keepAlive, 1);
    linger value{};
    // getsockopt writes the length it used back into size, so it is set again for the larger
    // struct.
    size = sizeof(value);
    ASSERT_EQ(getsockopt(pipe.GetSocket(), SOL_SOCKET, SO_LINGER, &value, &size), 0);
    EXPECT_EQ(value.l_onoff, 1);
    EXPECT_EQ(value.l_linger, 5);
    // The socket must be left in non-blocking mode once the connection is made.
    EXPECT_NE(fcntl(pipe.GetSocket(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(TcpPipeTest, LocalAddressWhileConnectedOnly)
{
    EXPECT_EQ(pipe.GetLocalIP(), "127.0.0.1");
    pipe.Disconnect();
    testing::internal::CaptureStdout();
    EXPECT_EQ(pipe.GetLocalIP(), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("connect error: INVALID_SOCKET"), std::string::npos);
}

TEST_F(TcpPipeTest, FramesGoOutWithALittleEndianLength)
{
    // The largest payload that can be sent: with its 2-byte length it fills 8192 bytes. "ab"
    // already takes 4 of them.
    const std::string big = pattern(8190, 1);
    EXPECT_TRUE(pipe.Send("ab", 2));
    EXPECT_TRUE(pipe.Send(big.data(), 8190)); // does not fit behind "ab": flushes first
    EXPECT_TRUE(pipe.Flush());
    ASSERT_TRUE(server.WaitForReceived(2));
    const std::string wire = server.ReceivedBytes();
    // 2 + 2 bytes for "ab" and 2 + 8190 for the big frame. The second length is 8190 = 0x1FFE,
    // which goes out as FE 1F.
    ASSERT_EQ(wire.size(), 4u + 8192u);
    EXPECT_EQ(wire.substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(wire.substr(4, 2), std::string("\xFE\x1F", 2));
    EXPECT_EQ(pipe.GetSendLength(), 0);
}

TEST_F(TcpPipeTest, SendRefusesEmptyAndOversizePayloads)
{
    // An empty or null payload is refused without harm to the link: the oversize Send below still
    // finds a socket to disconnect.
    EXPECT_FALSE(pipe.Send("x", 0));
    EXPECT_FALSE(pipe.Send(nullptr, 3));
    EXPECT_EQ(pipe.GetSendLength(), 0);

    // With its length this needs 8193 bytes, one more than fits. Unlike an empty payload it costs
    // the connection.
    const std::string tooBig = pattern(8191, 2);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pipe.Send(tooBig.data(), 8191));
    std::string log = testing::internal::GetCapturedStdout();
    // The source is named as the repository names it, not as the build machine's disk does.
    EXPECT_NE(log.find("Tern2d: Vantor/Classes/TcpPipeNew.cpp("), std::string::npos) << log;
    EXPECT_NE(log.find("): Disconnect()"), std::string::npos) << log;
    EXPECT_EQ(pipe.GetSocket(), -1);
    EXPECT_FALSE(pipe.Send("x", 1));
}

TEST_F(TcpPipeTest, LargestAndEmptyIncomingFrames)
{
    // 16382 bytes and the length make 16384, the largest frame taken in. The empty frame behind it
    // is a bare length and still has to count as a payload.
    const std::string largest = pattern(16382, 3);
    ASSERT_TRUE(server.SendRaw(frame(largest) + frame("")));
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 2; }));
    std::vector<std::string> payloads = takeAll();
    EXPECT_EQ(payloads[0], largest);
    EXPECT_EQ(payloads[1], "");
}

// An oversize frame is skipped to its last byte; the frame after it arrives intact, the link stays up.
TEST_F(TcpPipeTest, OversizeFramesAreSkippedExactly)
{
    testing::internal::CaptureStdout();
    // One byte over the limit. The good frame follows in the same write, so skipping a byte too
    // many or too few would spoil its length.
    ASSERT_TRUE(server.SendRaw(FrameHeader(16383) + pattern(16383, 4) + frame("after one")));
    // The skipped frame adds no payload, so the count goes to 1. "after one" is left in the pipe,
    // which is why the next wait is for 2.
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 1; }));
    // Longer than the ring itself, sent in pieces.
    const std::string huge = FrameHeader(65535) + pattern(65535, 5);
    // The frame of 65537 bytes is cut into 30000 and 35537, so the skip has to be remembered from
    // one read to the next.
    ASSERT_TRUE(server.SendRawPieces({huge.substr(0, 30000), huge.substr(30000), frame("after two")},
                                     std::chrono::milliseconds(20)));
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 2; }));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(takeAll(), (std::vector<std::string>{"after one", "after two"}));
    EXPECT_TRUE(pipe.IsConnected());
    // The logged size includes the length field: 16383 + 2 here and 65535 + 2 below.
    EXPECT_NE(log.find("oversize frame: skipping 16385 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("oversize frame: skipping 65537 bytes"), std::string::npos) << log;
}

TEST_F(TcpPipeTest, TwoFramesInOneReadAreCutInTheSameUpdate)
{
    const std::string both = frame("first") + frame("second");
    ASSERT_TRUE(server.SendRaw(both));
    // Waits until all 15 bytes (7 for "first", 8 for "second") can be read, so that a single
    // Update has both frames before it.
    ASSERT_TRUE(WaitReadable(pipe.GetSocket(), static_cast<int>(both.size())));
    pipe.Update();
    EXPECT_EQ(takeAll(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(TcpPipeTest, AFrameSplitOverTwoReadsIsCutOnceWhole)
{
    const std::string whole = frame(pattern(300, 6));
    // The first piece is half of the length field, so the frame's size is not even known yet.
    // After the second piece 151 of 302 bytes are there, and still nothing may be cut.
    ASSERT_TRUE(server.SendRaw(whole.substr(0, 1)));
    ASSERT_TRUE(WaitReadable(pipe.GetSocket(), 1));
    pipe.Update();
    ASSERT_TRUE(server.SendRaw(whole.substr(1, 150)));
    ASSERT_TRUE(WaitReadable(pipe.GetSocket(), 150));
    pipe.Update();
    EXPECT_EQ(pipe.GetPayloadCount(), 0u);
    ASSERT_TRUE(server.SendRaw(whole.substr(151)));
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 1; }));
    EXPECT_EQ(takeAll()[0], pattern(300, 6));
}

// Frames of 65530 bytes in all bring the ring's head 6 bytes short of its end; the next frame wraps.
TEST_F(TcpPipeTest, AFrameAcrossTheRingsEndComesOutIntact)
{
    std::string lead;
    for (int i = 0; i < 4; ++i) {
        lead += frame(pattern(16000, 10 + i));
    }
    // Four frames of 16002 bytes make 64008. The last payload is 1520 bytes, which with its length
    // brings the total to 65530.
    lead += frame(pattern(65530 - 4 * 16002 - 2, 14));
    ASSERT_EQ(lead.size(), 65530u);
    ASSERT_TRUE(server.SendRaw(lead));
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 5; }));
    // Empties the payload list so that the count below starts from 0 again.
    takeAll();
    // With its length this frame is 42 bytes: 6 fit before the end of the ring and 36 continue at
    // its start. "next" shows that reading goes on at the right place after the wrap.
    const std::string wrapped = pattern(40, 20);
    ASSERT_TRUE(server.SendRaw(frame(wrapped) + frame("next")));
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetPayloadCount() == 2; }));
    EXPECT_EQ(takeAll(), (std::vector<std::string>{wrapped, "next"}));
}

// A peer that does not read: once the socket takes nothing more, Flush keeps the buffer and says true.
TEST(TcpPipe, FlushToAPeerThatDoesNotReadKeepsTheBuffer)
{
    GameServerStandIn::Options options;
    // Small buffers on both sides fill up soon, so the loop reaches the blocked state after little
    // data.
    options.receiveBufferSize = 4096;
    GameServerStandIn server(options);
    ASSERT_TRUE(server.Start());
    server.SetReading(false);
    CTcpPipeNew pipe;
    ASSERT_TRUE(pipe.Connect("127.0.0.1", server.Port(), 2, false));
    int small = 4096;
    setsockopt(pipe.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

    const std::string chunk = pattern(8190, 7);
    bool stuck = false;
    for (int i = 0; i < 5000 && !stuck; ++i) {
        // A new chunk goes in only when the last one has left completely. Send would otherwise
        // have to flush by itself to make room, and the comparison around Flush would no longer
        // measure one call.
        if (pipe.GetSendLength() == 0) {
            ASSERT_TRUE(pipe.Send(chunk.data(), 8190));
        }
        const int before = pipe.GetSendLength();
        ASSERT_TRUE(pipe.Flush());
        // Flush returns true whether or not bytes moved, so an unchanged length is the sign that
        // the socket took nothing.
        stuck = pipe.GetSendLength() == before;
    }
    EXPECT_TRUE(stuck);
    EXPECT_GT(pipe.GetSendLength(), 0);
    EXPECT_TRUE(pipe.IsConnected());
    // Let it drain so the close does not linger.
    server.SetReading(true);
    // Pumping also sends buffered data, so the length falls to 0 once the server reads again.
    ASSERT_TRUE(PumpUntil(pipe, [&] { return pipe.GetSendLength() == 0; }));
}

TEST_F(TcpPipeTest, APeerCloseIsSeenByEveryLivenessTestAndKeepsTheSocket)
{
    server.CloseClient();
    testing::internal::CaptureStdout();
    bool closed = false;
    // The close needs a moment to arrive, so it is polled for up to 2500 * 2 ms = 5 seconds.
    for (int i = 0; i < 2500 && !closed; ++i) {
        closed = !pipe.IsConnected();
        if (!closed) {
            usleep(2000);
        }
    }
    // A second test after the first failure: both must log their MSG_PEEK line, which is what the
    // two searches below count.
    EXPECT_FALSE(pipe.IsConnected());
    // Capturing ends before the first ASSERT, so a failure there cannot leave stdout captured for
    // later tests.
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    size_t first = log.find("connect error: MSG_PEEK");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("connect error: MSG_PEEK", first + 1), std::string::npos) << log;
    // The liveness test reports the close but leaves the socket open; closing it is left to the
    // receive below.
    EXPECT_NE(pipe.GetSocket(), -1);

    // A receive that meets the close disconnects.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pipe.ReceiveMsg());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("): Disconnect()"), std::string::npos);
    EXPECT_EQ(pipe.GetSocket(), -1);
}

// Frames that arrived before the close are still cut; the payloads outlive the disconnect.
TEST_F(TcpPipeTest, FramesBeforeAPeerCloseAreKept)
{
    ASSERT_TRUE(server.SendRaw(frame("last words")));
    server.CloseClient();
    testing::internal::CaptureStdout();
    // The result is ignored because the socket check below says the same. The data and the close
    // may arrive together, so the pipe has to cut what it read before it disconnects.
    PumpUntil(pipe, [&] { return pipe.GetSocket() == -1; });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pipe.GetSocket(), -1);
    EXPECT_EQ(takeAll(), std::vector<std::string>{"last words"});
}

TEST(TcpPipe, ARefusedConnectFailsAndLeavesNoSocket)
{
    // A port that was just free: nothing listens there.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size), 0);
    close(probe);

    CTcpPipeNew pipe;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pipe.Connect("127.0.0.1", ntohs(address.sin_port), 2, true));
    EXPECT_EQ(pipe.GetSocket(), -1);
    EXPECT_FALSE(pipe.IsConnected());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("hasError: 111"), std::string::npos) << log; // ECONNREFUSED, read after the wait
    EXPECT_NE(log.find("connect error: INVALID_SOCKET"), std::string::npos) << log;
    // Without a socket both calls have to return false.
    EXPECT_FALSE(pipe.Flush());
    EXPECT_FALSE(pipe.ReceiveMsg());

    // The server that does not answer is said once, at the normal level, however often it is tried.
    EXPECT_FALSE(pipe.Connect("127.0.0.1", ntohs(address.sin_port), 2, true));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "host: 127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                             " failed (Connection refused); later failures there are logged at the debug level";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    // The first and the last match are at the same place, so the line was written exactly once.
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

TEST(TcpPipe, AServerThatNeverAnswersTimesOut)
{
    gameserver::FullListener silent;
    ASSERT_TRUE(silent.Start());
    CTcpPipeNew pipe;
    // Silence takes another path than a refusal: no error arrives, so Connect has to give up by
    // itself and close its socket.
    EXPECT_FALSE(pipe.Connect("127.0.0.1", silent.Port(), 1, true));
    EXPECT_EQ(pipe.GetSocket(), -1);
}

TEST(TcpPipe, AFailedNameLookupIsLogged)
{
    // The replaced lookup fails at once, so the test does not depend on a real name server. It is
    // set for the whole class, so the previous one is kept and put back before the checks.
    CTcpPipeNew::HostLookup previous =
        CTcpPipeNew::SetHostLookup([](const char *, in_addr *) { return false; });
    CTcpPipeNew pipe;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pipe.Connect("game.example", 4000, 2, true));
    std::string log = testing::internal::GetCapturedStdout();
    CTcpPipeNew::SetHostLookup(previous);
    EXPECT_NE(log.find("): DNS lookup fail."), std::string::npos) << log;
    EXPECT_EQ(pipe.GetSocket(), -1);
    // A null host name must be refused.
    EXPECT_FALSE(pipe.Connect(nullptr, 4000, 2, true));
}

// The connect wait must work for descriptors that select could not watch.
TEST(TcpPipe, ConnectsOnADescriptorAbove1024)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // The loop below needs descriptors up to 1030 and the connection a few more, so a limit under
    // 1100 skips the test.
    if (limit.rlim_cur < 1100) {
        GTEST_SKIP() << "descriptor limit " << limit.rlim_cur;
    }
    GameServerStandIn server;
    ASSERT_TRUE(server.Start());
    std::vector<int> fillers;
    // open returns the lowest free number, so holding on to the descriptors drives the numbers up.
    // Once 1030 is taken, the pipe's socket has to lie above the 1024 that select can watch.
    for (;;) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        fillers.push_back(fd);
        if (fd >= 1030) {
            break;
        }
    }
    CTcpPipeNew pipe;
    bool connected = pipe.Connect("127.0.0.1", server.Port(), 2, true);
    const int descriptor = pipe.GetSocket();
    // The fillers are closed before the first check on the result, so a failed connection does not
    // leave over a thousand descriptors open.
    for (int fd : fillers) {
        close(fd);
    }
    ASSERT_TRUE(connected);
    EXPECT_GT(descriptor, 1024);
    EXPECT_TRUE(pipe.Send("hi", 2));
    EXPECT_TRUE(pipe.Flush());
    ASSERT_TRUE(server.WaitForReceived(1));
}

namespace {

// Connects pipe to a listener of its own that accepts and resets the connection at once.
void connectAndReset(CTcpPipeNew &pipe)
{
    // The listener is bound to port 0, so the system picks the port and getsockname has to read it
    // before the pipe can connect.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
    ASSERT_TRUE(pipe.Connect("127.0.0.1", ntohs(address.sin_port), 2, true));
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // Lingering switched on with a time of 0 makes close send a reset in place of an orderly end,
    // so the pipe meets an error and not an end of stream.
    linger abort{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    close(peer);
    close(listener);
    // Waits up to 5 seconds for the reset to reach the pipe's socket. poll reports error
    // conditions even if they were not asked for, so POLLIN is enough.
    pollfd wait{pipe.GetSocket(), POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 5000), 1);
}

} // namespace

// A real error is logged with Linux's number first, then the caller's line, and closes the socket.
TEST(TcpPipe, AResetLinkIsLoggedAndClosed)
{
    CTcpPipeNew tested;
    connectAndReset(tested);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tested.IsConnected());
    std::string log = testing::internal::GetCapturedStdout();
    // The position is kept and the next search starts there, which checks the order of the two
    // lines and not just that both exist.
    size_t number = log.find("): hasError: 104"); // ECONNRESET
    ASSERT_NE(number, std::string::npos) << log;
    EXPECT_NE(log.find("): connect error: hasError()", number), std::string::npos) << log;
    EXPECT_EQ(tested.GetSocket(), -1);

    // The first pipe has closed its socket, so Flush needs a reset link of its own.
    CTcpPipeNew flushed;
    connectAndReset(flushed);
    // Send only puts the byte in the buffer, so it succeeds although the link is already reset;
    // the error comes up in Flush.
    ASSERT_TRUE(flushed.Send("x", 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(flushed.Flush());
    log = testing::internal::GetCapturedStdout();
    number = log.find("): hasError: 104");
    ASSERT_NE(number, std::string::npos) << log;
    // The line break in the pattern tells Flush's plain "hasError" line from the one with the
    // number.
    EXPECT_NE(log.find("): hasError\n", number), std::string::npos) << log;
    EXPECT_EQ(flushed.GetSocket(), -1);
    // Closing on an error also discards the byte that was waiting.
    EXPECT_EQ(flushed.GetSendLength(), 0);
}
