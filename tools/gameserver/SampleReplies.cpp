#include "SampleReplies.h"

#include "GameServerStandIn.h"

using gameserver::Token;

// The sample's conversation (sample/res/scripts/net.lua): every reply names the script function that
// takes it.
void installSampleReplies(gameserver::GameServerStandIn &server)
{
    // The greeting: a text, a serial number too large for a Lua number (it travels as a string) and the
    // players online.
    server.AddReply("hello", {Token::String("Welcome"), Token::String("hello from the stand-in"),
                              Token::Number(14, kSampleSerial), Token::Number(2, 3)});
    // The sample asks to be dropped, to show a lost link and its reconnect.
    server.AddHangUp("bye");
    // The text the sample queued while the link was down, resent after the reconnect.
    server.AddReply(kSampleResentText, {Token::String("Saved"), Token::String(kSampleResentText)});
}
