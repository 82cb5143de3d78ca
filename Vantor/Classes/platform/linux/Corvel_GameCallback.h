// The entry through which code outside the game client (the developer layer, the application delegate)
// raises native events for the scripts. Any thread.
#pragma once

class Game_CallBack
{
public:
    // Queues {id, text}; a null text is queued as an empty payload.
    static void Call_back(int id, const char *text);
};
