/*
 * Forwards events to CorvelPlatform's queue, replacing null, which std::string cannot take.
 */
#include "platform/linux/Corvel_GameCallback.h"

#include "platform/CorvelPlatform.h"

void Game_CallBack::Call_back(int id, const char *text)
{
    CorvelPlatform::AddNativeEvent(id, text != nullptr ? text : "");
}
