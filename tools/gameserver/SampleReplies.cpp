#include "SampleReplies.h"

#include "GameServerStandIn.h"

#include <string>

using gameserver::Token;

// The sample's conversation (sample/res/scripts/net.lua): every reply names the script function that
// takes it.
void installSampleReplies(gameserver::GameServerStandIn &server)
{
    // The greeting: a text, a serial number too large for a Lua number (it travels as a string), the
    // players online and the greeting's length in bytes, which the sample compares with what it got.
    const std::string greeting = kSampleGreeting;
    server.AddReply("hello", {Token::String("Welcome"), Token::String(greeting), Token::Number(14, kSampleSerial),
                              Token::Number(2, 3), Token::Number(8, greeting.size())});
    // The sample asks to be dropped, to show a lost link and its reconnect.
    server.AddHangUp("bye");
    // The text the sample queued while the link was down, resent after the reconnect.
    server.AddReply(kSampleResentText, {Token::String("Saved"), Token::String(kSampleResentText)});
}
