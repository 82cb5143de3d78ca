-- The game's platform side as the sample uses it: the area login and its price list, the role-name
-- check, the server list, the script bridge's numbered commands answered as polled native events,
-- the native class bridge, the typed containers and the game manager's small services.
local util = require "res/scripts/util"

local platform = {pets = {}, products = {}, wifi = nil}

-- ---- Tables -----------------------------------------------------------------------------------------

-- The pets table, read cell by cell into plain Lua records (row 0 is the header). A second read replaces
-- the records of the first rather than adding to them.
function platform.loadPets()
    local file = GameManager:loadFile("res/data/pets.csv")
    if not file then
        platform.pets, platform.totalPower = {}, 0
        util.note("pets table missing")
        return
    end
    local columns = {}
    for c = 0, GameManager:getTableWidth(file) - 1 do
        columns[c] = GameManager:getTableString(file, 0, c)
    end
    local powers = vector_int_:new_local() -- a typed container, indexed from 0
    local pets = {}
    for r = 1, GameManager:getTableHeight(file) - 1 do
        local pet = {}
        for c = 0, GameManager:getTableWidth(file) - 1 do
            pet[columns[c]] = GameManager:getTableString(file, r, c)
        end
        pet.power = tonumber(pet.power) or 0
        powers:push_back(pet.power)
        pets[#pets + 1] = pet
    end
    GameManager:deleteFile(file)
    platform.pets = pets
    local total = 0
    for i = 0, powers:size() - 1 do
        total = total + powers[i]
    end
    platform.totalPower = total
end

-- ---- Area login and products ------------------------------------------------------------------------

-- Queued by the platform after selectArea, run on the next frame.
RequestLogin = util.guard(function(roleId, roleName, loginSign)
    -- A platform layer that knows no account answers with empty texts.
    local known = roleName ~= ""
    util.note(known and string.format("area 1: role %s (%s)", roleName, roleId) or "area 1: the platform knows no role")
    platform.readProducts()
    if known then
        platform.role = {id = roleId, name = roleName}
        platform.checkName(roleName)
    end
end)

-- The game manager never forgets a price list: each area selection appends the area's list to the
-- records it holds. The records appended since the last read are the newest list; a selection that
-- appended none (its list did not read) leaves the one shown. A product listed twice is shown once.
local productsRead = 0

function platform.readProducts()
    local count = GameManager:getProductNum()
    if count <= productsRead then
        return
    end
    local products, seen = {}, {}
    for i = productsRead, count - 1 do
        local p = GameManager:getProductAt(i)
        if not seen[p.productId] then
            seen[p.productId] = true
            products[#products + 1] = {name = p.productName, price = p.priceName, id = p.productId}
        end
    end
    productsRead = count
    platform.products = products
    util.note(string.format("price list: %d products", #products))
end

function platform.chooseArea(area)
    GameManager:selectArea(area) -- reads the area's price list at once
end

RoleNameCheckResult = util.guard(function(name, result)
    util.note(string.format("role name '%s': %s", name, result == 1 and "free" or "taken"))
end)

function platform.checkName(name)
    GameManager:checkRoleName(name)
end

-- ---- Script bridge: numbered commands, answers polled as native events ---------------------------------

local bridge = nil

-- Runs a numbered command of the bridge; its answers, if any, are queued as events before it returns.
function platform.command(id, json)
    if not bridge then
        bridge = JniHelperForLua:new_local()
    end
    -- The method name is shared by every bridge object and other calls change it: name it each time.
    bridge:getStaticMethodInfo("", "gameCall", "")
    bridge:CallStaticVoidMethod(id, json)
end
local command = platform.command

-- A text the platform answers by name (getResVersion, getChannel, ...).
function platform.ask(name)
    if not bridge then
        bridge = JniHelperForLua:new_local()
    end
    bridge:getStaticMethodInfo("", name, "")
    return (bridge:CallStaticObjectMethod(""))
end

local EVENT_WIFI = 4

-- What other scripts listen for: event type -> functions called with the payload text.
local listeners = {}

function platform.on(eventType, fn)
    listeners[eventType] = listeners[eventType] or {}
    table.insert(listeners[eventType], fn)
end

-- Polled every frame: nothing calls into Lua when the platform queues an event.
function platform.pollEvents()
    while true do
        local event = CorvelPlatform:GetCurrentEvent()
        if not event then
            return
        end
        -- The record is reused by the next poll: copy it first.
        local eventType, payload = event.eventType, event.paramCode
        if eventType == EVENT_WIFI then
            platform.wifi = tonumber(string.match(payload, '"isConnected"%s*:%s*(%d+)')) or 0
            util.note("wi-fi check (command 11): " .. (platform.wifi == 1 and "on wi-fi" or "not on wi-fi"))
        end
        for _, fn in ipairs(listeners[eventType] or {}) do
            xpcall(function() fn(payload) end, __G__TRACKBACK__)
        end
    end
end

-- ---- Start-up checks ---------------------------------------------------------------------------------

function platform.start()
    -- Recorded, never called by the platform: polling above is how events arrive.
    CorvelPlatform:registerScriptHandler(CORVEL_PLATFORM_EVENT_NATIVE_CALLBACK, function() end)

    -- This build keeps no server list.
    platform.servers = GameManager:getServerNum()
    platform.firstServer = GameManager:getServer(0)

    -- The two helper classes are reached by name through the native class bridge.
    local ok, caller = CCLuaObjcBridge.callStaticMethod("CorvelPlatformCaller", "sharedCorvelPlatFormCaller", nil)
    local ok2 = CCLuaObjcBridge.callStaticMethod("NetConnect_ios_support", "Shared", nil)
    platform.bridgeReady = ok and ok2 and type(caller) == "string"

    -- Small services of the game manager.
    platform.flags = GameManager:bitOr(GameManager:bitAnd(0xF0, 0x3C), GameManager:bit_lshift(1, 8))
    platform.hasMenu = GameManager:isFileExist("res/ccb/menu.ccbi")
    platform.firstChar = GameManager:utf8_to_utf16("Vantor")
    platform.music = GameManager:getBoolForKey("sample.music", true)

    util.note(string.format("pets table: %d pets, power %d  ·  servers listed: %d  ·  class bridge: %s",
                            #platform.pets, platform.totalPower or 0, platform.servers,
                            platform.bridgeReady and "ok" or "missing"))

    command(11, "{}") -- is the device on wi-fi? The answer arrives as event 4.
end

return platform
