// What the game-server stand-in answers to the sample bundle's requests.
#pragma once

#include <cstdint>

namespace gameserver {
class GameServerStandIn;
}

// The serial number the welcome carries: 2^53 + 1, which a double cannot hold.
constexpr uint64_t kSampleSerial = 9007199254740993ull;
// The greeting: Chinese text, as the game's own server sends names and chat lines, so a run shows that
// bytes 128 to 255 of a server string arrive whole.
constexpr const char *kSampleGreeting = "你好，旅行者！"; // "Hello, traveller!"
// The text the sample sends while its link is down and resends after the reconnect.
constexpr const char *kSampleResentText = "score 42";

// Adds the sample's replies to the stand-in.
void installSampleReplies(gameserver::GameServerStandIn &server);
