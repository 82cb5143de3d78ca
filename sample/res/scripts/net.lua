-- The game-server link as the sample uses it. The client sends plain texts; every answer of the server
-- is a call of a global function that the server names (Welcome, Saved below). A link the server drops
-- is reported once, as DisConnectServer(); texts sent while the link is down wait in the game manager
-- until ReSendDisconnectMsg on a new link.
--
-- The sample's conversation with the stand-in server:
--   "hello"     -> Welcome(text, serial, players, bytes)
--                  text is Chinese and bytes its length; serial is 64-bit: it arrives as a string
--   "bye"       -> the server hangs up              so the sample can show the reconnect
--   "score 42"  -> Saved(text)                      sent while offline, resent after the reconnect
local util = require "res/scripts/util"
local platform = require "res/scripts/platform"

local net = {state = "offline", serial = nil, attempts = 0, listener = nil}

local RECONNECT_DELAY = 1.0
local GOODBYE_DELAY = 1.5
local MAX_ATTEMPTS = 3

local function changed()
    if net.listener then
        net.listener(net.state)
    end
end

function net.start()
    net.connect()
end

function net.connect()
    net.attempts = net.attempts + 1
    if GameManager:connectServer() then
        net.attempts = 0
        if net.state == "lost" then
            GameManager:ReSendDisconnectMsg()
            util.note("reconnected, queued texts resent")
        else
            util.note("connected to the game server")
            GameManager:sendMsg("hello")
        end
        net.state = "online"
        return changed()
    end
    -- A failed connect leaves a dead link behind, which complains every frame: drop it.
    GameManager:disConnect()
    if net.state == "lost" and net.attempts < MAX_ATTEMPTS then
        util.later(RECONNECT_DELAY, net.connect)
    else
        net.state = "offline"
        util.note("no game server: playing offline")
    end
    changed()
end

-- Server: the first answer.
Welcome = util.guard(function(text, serial, players, bytes)
    -- What the server sends is not trusted to be complete.
    text = tostring(text or "")
    net.serial = tostring(serial or "?")
    util.note(string.format("server: %s (#%s, %d online)", text, net.serial, tonumber(players) or 0))
    -- The greeting is Chinese: every byte of its UTF-8 text must have come through.
    if #text == tonumber(bytes) then
        CCLuaLog(string.format("greeting arrived whole: %d bytes", #text))
    else
        util.note(string.format("greeting cut: %d of %s bytes", #text, tostring(bytes)))
    end
    changed()
    -- Greeted: log in to area 1 (the answer comes back as RequestLogin).
    platform.chooseArea(1)
    -- Ask the server to hang up, to show what a lost link looks like.
    util.later(GOODBYE_DELAY, function()
        GameManager:sendMsg("bye")
    end)
end)

-- Server: a resent text arrived.
Saved = util.guard(function(text)
    util.note("server saved: " .. tostring(text))
end)

-- The link was lost without the scripts asking: note it, keep a text for later, try again.
DisConnectServer = util.guard(function()
    net.state = "lost"
    GameManager:disConnect() -- the dead link would complain every frame until replaced
    util.note("link lost; reconnecting")
    GameManager:sendMsg("score 42") -- queued until the link is back
    changed()
    util.later(RECONNECT_DELAY, net.connect)
end)

return net
