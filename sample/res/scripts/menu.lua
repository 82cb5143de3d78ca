-- The menu screen: the tiled background, the editor file's title and buttons, two animations, the fan
-- clock, the server status, the journal, the player's buttons (account.lua), the tutorial mask and the
-- splash.
local util = require "res/scripts/util"
local net = require "res/scripts/net"
local platform = require "res/scripts/platform"
local account = require "res/scripts/account"

local menu = {}

local HERO, ORB = 1, 2          -- animation ids, handed back in their events
local JUMP_EVENT = 7            -- time event in the middle of the hero's jump
local TICK = 2.0                -- seconds of one turn of the fan clock

-- ---- Animations ---------------------------------------------------------------------------------------

local function addAnimations(layer)
    -- One listener layer takes the events of both players and hands them to one function.
    local listener = KeyAnimNodeLayer:create()
    layer:addChild(listener)

    local hero, orb
    listener:setFunc(CCCallFunc:create(function(kind, label, id, eventId)
        if kind == "event" and id == HERO and eventId == JUMP_EVENT then
            orb:PlaySection("pulse", false)
        elseif kind == "end" and id == HERO and label == "jump" then
            hero:PlaySection("idle", true)
        elseif kind == "end" and id == ORB and label == "pulse" then
            orb:PlaySection("spin", true)
        end
    end))

    -- Sprite-sheet mode: hero.plist beside hero.sam holds the frames.
    hero = KeyAnimNode:create("res/anim/hero.sam", HERO, listener.__KeyAnimNodeListener__)
    hero:setPosition(ccp(150, 690))
    hero:registerTimeEvent("jump", 0.5, JUMP_EVENT)
    hero:PlaySection("idle", true)
    layer:addChild(hero)

    -- Texture mode: each image of orb.sam is a file of its own.
    orb = KeyAnimNode:create("res/anim/orb.sam", ORB, listener.__KeyAnimNodeListener__)
    orb:setPosition(ccp(490, 690))
    orb:PlaySection("spin", true)
    layer:addChild(orb)
    return hero, orb
end

-- ---- The fan clock: a pie that fills once per turn, and a bitmap-font clock under it ----------------------

-- The point where a ray from the middle at `angle` (clockwise from 12 o'clock) leaves the unit square.
local function edgePoint(angle)
    local dx, dy = math.sin(angle), math.cos(angle)
    local reach = 0.5 / math.max(math.abs(dx), math.abs(dy))
    return ccp(0.5 + dx * reach, 0.5 + dy * reach)
end

local function setPie(fan, fraction)
    fan:ClearFanList()
    if fraction <= 0 then
        fan:AddFanPoint(ccp(0.5, 0.5)) -- fewer than three points draw the whole image: keep it hidden
        fan:setVisible(false)
        return
    end
    fan:setVisible(true)
    fan:AddFanPoint(ccp(0.5, 0.5))
    local steps = math.max(2, math.ceil(fraction * 36))
    for i = 0, steps do
        fan:AddFanPoint(edgePoint(2 * math.pi * fraction * i / steps))
    end
end

local function addClock(layer, hero)
    layer:addChild(util.frame("dial_back.png", 320, 700))
    local fan = CCFanSprite:create("res/images/dial.png")
    fan:setPosition(ccp(320, 700))
    layer:addChild(fan)

    local clock = CCLabelBMFont:create("00:00", "res/fonts/clock.fnt")
    clock:setPosition(ccp(320, 590))
    layer:addChild(clock)

    local seconds, last = 0, 0
    local tick = TimeTickAction:create(TICK, function(t)
        if t < last then -- a new turn began
            seconds = seconds + TICK
            hero:PlaySection("jump", false)
        end
        last = t
        setPie(fan, t)
        local shown = math.floor(seconds + t * TICK)
        clock:setString(string.format("%02d:%02d", math.floor(shown / 60), shown % 60))
    end)
    fan:runAction(CCRepeatForever:create(tick))
end

-- ---- Server status and journal --------------------------------------------------------------------------

local STATUS = {
    online = "server #c60e0a0online",
    lost = "server #cffce54reconnecting",
    offline = "server #cff7060offline",
}

local function statusText(state)
    local text = STATUS[state]
    if state == "online" and net.serial then
        text = text .. "#c96a2be  ·  welcome #" .. net.serial
    end
    return text
end

local function addStatus(layer)
    local status = CCMultiColorLabelTTF:create(statusText(net.state), util.FONT, 24)
    status:setAnchorPoint(ccp(0, 0.5))
    status:setPosition(ccp(46, 846))
    status:setColor(util.DIM)
    layer:addChild(status)
    net.listener = function(state)
        status:setString(statusText(state))
        status:runAction(CCColorBlink:create(0.6, 3, util.GOLD))
    end
end

local function addJournal(layer)
    layer:addChild(util.panel(320, 112, 592, 184))
    local lines = {}
    for i = 1, 6 do
        lines[i] = util.label("", 19, 44, 203 - i * 26, util.DIM, 0)
        layer:addChild(lines[i])
    end
    util.journal.listener = function(texts)
        for i = 1, 6 do
            lines[i]:setString(texts[i] or "")
            lines[i]:setColor(i == #texts and util.TEXT or util.DIM)
        end
    end
    util.journal.listener(util.journal.lines)
end

-- ---- Tutorial mask and splash ------------------------------------------------------------------------

local function addGuide(layer, button)
    local guide = UserGuideLayer:create(150, util.WIDTH, util.HEIGHT)
    local box = button:boundingBox()
    guide:addChipRect(CCRectMake(box.origin.x - 6, box.origin.y - 6, box.size.width + 12, box.size.height + 12))
    guide:addChild(util.label("Tap here to meet the pets", 26, 320, 632, util.GOLD))
    layer:addChild(guide, 10)
    menu.guide = guide
    -- Shown for three seconds after the splash, or until the first tap; the log says when it went by itself.
    guide:setVisible(false)
    guide:runAction(util.sequence(CCDelayTime:create(1.0), CCShow:create(), CCDelayTime:create(3.0),
                                  CCCallFunc:create(function()
                                      menu.guide = nil
                                      CCLuaLog("sample: the tutorial mask went")
                                  end), CCRemoveSelf:create()))
end

local function addSplash(layer)
    local splash = CCLayerColor:create(ccc4(22, 30, 52, 255), util.WIDTH, util.HEIGHT)
    local star = util.frame("star.png", 320, 560)
    star:setScale(2)
    splash:addChild(star)
    local title = util.label("VANTOR", 64, 320, 470, util.TEXT)
    local line = util.label("a sample of the game client", 24, 320, 416, util.DIM)
    splash:addChild(title)
    splash:addChild(line)
    layer:addChild(splash, 20)
    -- Its star and title go first, on the splash's own colour, and only then the plain splash gives way
    -- to the menu: nothing of it is drawn over the menu's buttons.
    for _, node in ipairs({star, title, line}) do
        node:runAction(util.sequence(CCDelayTime:create(0.4), CCFadeOut:create(0.3)))
    end
    -- The splash takes itself away when its time is up.
    splash:runAction(util.sequence(CCDelayTime:create(0.7), CCFadeOut:create(0.3), CCRemoveSelf:create()))
end

-- ---- The screen ------------------------------------------------------------------------------------

-- Builds the menu scene; the first time also reads the pets table at once, so that Pets lists them however
-- soon it is tapped, and starts the platform checks and the server link once the splash is gone. openPets
-- opens the second screen.
function menu.create(openPets)
    local scene, layer = util.screen()

    -- The editor file: its title and its scrolling menu of sound buttons.
    local proxy = CCBProxy:create()
    layer:addChild(proxy) -- keeps the proxy, and the members it holds, alive with the screen
    local screen = proxy:readCCBFromFile("res/ccb/menu.ccbi")
    layer:addChild(screen)

    local actions = {
        btnPets = openPets,
        btnArea = function() platform.chooseArea(1) end,
        btnName = function() platform.checkName("Ann") end,
    }
    proxy:handleSelector(function(sender)
        if menu.guide then
            menu.guide:removeFromParentAndCleanup(true)
            menu.guide = nil
        end
        local action = actions[proxy:getMemberName(sender)]
        if action then
            action()
        end
    end)

    local hero = addAnimations(layer)
    addClock(layer, hero)
    addStatus(layer)
    addJournal(layer)
    account.addTo(layer)

    -- The labels above go with the screen: nothing may reach them afterwards.
    layer:registerScriptHandler(function(event)
        if event == "exit" then
            account.forget()
            net.listener = nil
            util.journal.listener = nil
            menu.guide = nil
        end
    end)

    if not menu.started then
        menu.started = true
        platform.loadPets()
        addGuide(layer, proxy:getNode("btnPets"))
        addSplash(layer)
        util.later(1.0, function()
            platform.start()
            net.start()
        end)
    end
    return scene
end

return menu
