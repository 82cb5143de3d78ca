#include "SampleReplies.h"

#include "GameServerStandIn.h"

using gameserver::Token;

void installSampleReplies(gameserver::GameServerStandIn &server)
{
    // The greeting the sample sends once connected; the reply names the script function to call.
    server.AddReply("hello", {Token::String("OnWelcome"), Token::String("welcome")});
}
