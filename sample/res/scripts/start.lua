-- The entry script of the sample bundle. Start-up has registered the engine's and the game's script
-- API and published the game manager as the global GameManager; this script builds the first screen.
-- Everything after that happens on the engine's frames: the splash leaves, the server link starts and
-- its answers arrive as calls of global functions (see net.lua).
-- Every script error the engine catches, and those of the guarded functions (util.guard), is logged
-- with its traceback.
function __G__TRACKBACK__(message)
    CCLuaLog("[LUA ERROR] " .. tostring(message) .. "\n" .. debug.traceback("", 2))
    return message
end

local util = require "res/scripts/util"
local menu = require "res/scripts/menu"
local pets = require "res/scripts/pets"
local platform = require "res/scripts/platform"

local openPets

local function openMenu()
    util.show(menu.create(openPets))
end

openPets = function()
    util.show(pets.create(openMenu))
end

-- Native events wait in a queue until a script asks for them: ask every frame.
util.everyFrame(platform.pollEvents)

openMenu()
