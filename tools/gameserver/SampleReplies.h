// What the game-server stand-in answers to the sample bundle's requests.
#pragma once

namespace gameserver {
class GameServerStandIn;
}

// Adds the sample's replies to the stand-in.
void installSampleReplies(gameserver::GameServerStandIn &server);
