-- What a player of the game uses besides playing, through the platform bridge: buy (shop.lua), the
-- developer server's notice page in a web view over the game (command 12, closed with command 10; in
-- the publisher build the publisher's store and customer service take buy's and notices' places), and
-- log out (command 101: the platform answers with events 102 and 103 and shows its login screen; while
-- nobody is logged in, a curtain covers the game). Also
-- the release line: the resource version the platform reports and the release note the resources carry,
-- which the developer server's update replaces.
local util = require "res/scripts/util"
local json = require "res/scripts/json"
local platform = require "res/scripts/platform"
local shop = require "res/scripts/shop"
local publisher = require "res/scripts/publisher"

local account = {pageOpen = false}

local EVENT_LOGGING_OUT, EVENT_LOGGED_OUT = 102, 103
local CMD_CLOSE_PAGE, CMD_NOTICES, CMD_LOGOUT = 10, 12, 101

-- The notice page's place on the design screen, from its top left: over the animations, below the
-- server status, above the buttons. The platform puts the page into the game's view (the window's root
-- view), in pixels from that view's top left: where the engine's screen begins, wherever the view rests.
local NOTICES = {x = 40, y = 172, width = 560, height = 164}

local function noticesRequest()
    local scale = CCEGLView:sharedOpenGLView():getFrameSize().width / util.WIDTH
    local function px(v)
        return math.floor(v * scale + 0.5)
    end
    -- On a window taller than the design screen the engine grows the screen upwards: the page goes down by
    -- as much, to lie on its board.
    local grown = CCDirector:sharedDirector():getWinSize().height - util.HEIGHT
    return string.format('{"startX":%d,"startY":%d,"width":%d,"height":%d,"showVBar":true,"showHBar":false,' ..
                         '"areaId":1,"type":1}', px(NOTICES.x), px(NOTICES.y + grown), px(NOTICES.width),
                         px(NOTICES.height))
end

local function closePage()
    if account.board then
        account.board:removeFromParentAndCleanup(true)
        account.board = nil
    end
    if account.noticesLabel then
        account.noticesLabel:setString("Notices")
    end
    if account.pageOpen then
        account.pageOpen = false
        platform.command(CMD_CLOSE_PAGE, "{}")
    end
end

-- The page lies over the game with no background of its own: the game puts a board behind it.
local function toggleNotices(layer)
    if account.pageOpen then
        closePage()
        return
    end
    account.pageOpen = true
    account.board = CCLayerColor:create(ccc4(244, 244, 238, 255), NOTICES.width, NOTICES.height)
    account.board:setPosition(ccp(NOTICES.x, util.HEIGHT - NOTICES.y - NOTICES.height))
    layer:addChild(account.board, 25)
    account.noticesLabel:setString("Close page")
    platform.command(CMD_NOTICES, noticesRequest())
end

-- "resources 2 · updated by the developer server".
local function releaseText()
    local version = platform.ask("getResVersion")
    local note = CCString:createWithContentsOfFile("res/data/release.txt")
    local text = note and note:getCString():gsub("%s+$", "") or ""
    return "resources " .. (version ~= "" and version or "?") .. (text ~= "" and ("  ·  " .. text) or "")
end

-- The row of buttons and the release line on the menu screen.
function account.addTo(layer)
    layer:addChild(util.label(releaseText(), 18, 46, 812, util.DIM, 0))
    local buy, middle
    if publisher.running() then
        buy = util.button("Buy", 180, 56, publisher.openStore)
        middle = util.button("Service", 180, 56, publisher.openCustomerService)
    else
        -- The shop's panel is the game's own: it could not lie over the page, which is the platform's.
        buy = util.button("Buy", 180, 56, function()
            closePage()
            shop.open(layer)
        end)
        middle, account.noticesLabel = util.button("Notices", 180, 56, function() toggleNotices(layer) end)
    end
    local row = {
        buy,
        middle,
        (util.button("Log out", 180, 56, function()
            closePage()
            platform.command(CMD_LOGOUT, "{}")
        end)),
    }
    for i, item in ipairs(row) do
        item:setPosition(ccp(120 + 200 * (i - 1), 545))
    end
    layer:addChild(util.menu(row))
end

-- The screen goes: its web page and shop panel go with it.
function account.forget()
    closePage()
    account.noticesLabel = nil
    shop.forget()
end

-- The account the platform's session holds; "" while logged out.
local function loggedInAccount()
    local info = json.decode(platform.ask("getUserInfos"))
    return type(info) == "table" and type(info.accountName) == "string" and info.accountName or ""
end

-- While nobody is logged in the game lies under a curtain: the start screen's light backdrop with its
-- dark band at the bottom, the game's title, and "Not logged in" beside a button that asks the platform
-- for its login screen. The platform's login screen lies over the curtain (the developer layer's has no
-- background of its own and stands on the light part, its white group of fields over the curtain's row,
-- also while the group is lifted for the keyboard); closed without a login, it leaves the curtain, never
-- the game under it: the curtain takes every touch. It looks every half second whether someone has
-- logged in, and then goes.
local function lowerCurtainOnceLoggedIn()
    if not account.curtain then
        return
    end
    local name = loggedInAccount()
    if name == "" then
        util.later(0.5, lowerCurtainOnceLoggedIn)
        return
    end
    account.curtain:removeFromParentAndCleanup(true)
    util.note("logged in as " .. name)
end

-- The backdrop's colours, as the start screen's picture has them: light down to three quarters of the
-- height, then the dark band.
local LIGHT_TOP, LIGHT_BOTTOM = ccc4(238, 241, 248, 255), ccc4(212, 217, 234, 255)
local BAND_TOP, BAND_BOTTOM = ccc4(44, 40, 86, 255), ccc4(70, 44, 100, 255)
local INK = ccc3(22, 30, 52)
local SLATE = ccc3(70, 80, 120)

local function gradient(top, bottom, y, width, height)
    local layer = CCLayerGradient:create(top, bottom)
    layer:setContentSize(CCSizeMake(width, height))
    layer:setPosition(ccp(0, y))
    return layer
end

-- Logging out when nobody is logged in ends no session; the platform only shows its login screen.
local function askForLogin()
    platform.command(CMD_LOGOUT, "{}")
end

local function raiseCurtain()
    local scene = CCDirector:sharedDirector():getRunningScene()
    if account.curtain or not scene then
        return
    end
    local frame = CCEGLView:sharedOpenGLView():getFrameSize()
    local width, height = math.max(frame.width, util.WIDTH), math.max(frame.height, util.HEIGHT)
    local curtain = CCLayer:create()
    local band = math.floor(height / 4)
    curtain:addChild(gradient(LIGHT_TOP, LIGHT_BOTTOM, band, width, height - band))
    curtain:addChild(gradient(BAND_TOP, BAND_BOTTOM, 0, width, band))
    -- The title at the top of the design screen, where the login screens leave room, as the start
    -- screen's picture has it: the star and the name centred together. The login screens stand from the
    -- window's top, so on a window taller than the design screen the title and the "Not logged in" row
    -- go up with the screen the engine grew, the row staying under the login's white fields; a shorter
    -- window shows the bottom, as it does of every screen.
    local top = math.max(CCDirector:sharedDirector():getWinSize().height, util.HEIGHT)
    local star = util.frame("star.png")
    star:setScale(16 / 22) -- the sheet's star reaches 22 pixels from its middle
    local title = util.label("VANTOR", 44, 0, top - 36, INK)
    local left = (util.WIDTH - 32 - 16 - title:getContentSize().width) / 2
    star:setPosition(ccp(left + 16, top - 36))
    title:setPositionX(left + 48 + title:getContentSize().width / 2)
    curtain:addChild(star)
    curtain:addChild(title)
    -- Where the start screen's picture says that a tap starts the login.
    curtain:addChild(util.label("Not logged in", 32, 208, top - 330, SLATE))
    local login = util.button("Log in", 200, 56, askForLogin, 26)
    login:setPosition(ccp(432, top - 330))
    curtain:addChild(login)
    util.takeTouches(curtain, {login})
    -- Forgotten as it leaves the screen, by its removal or with its scene: never a freed node kept.
    curtain:registerScriptHandler(function(event)
        if event == "exit" then
            account.curtain = nil
        end
    end)
    account.curtain = curtain
    scene:addChild(curtain, 1000)
    util.later(0.5, lowerCurtainOnceLoggedIn)
end

platform.on(EVENT_LOGGING_OUT, function()
    closePage()
    shop.forget()
end)

platform.on(EVENT_LOGGED_OUT, function()
    -- The next purchase chooses the area again, with the account that logs in now.
    platform.role = nil
    util.note("logged out")
    raiseCurtain()
end)

return account
