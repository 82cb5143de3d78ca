-- What a player of the game uses besides playing, through the platform bridge: buy (shop.lua), the
-- developer server's notice page in a web view over the game (command 12, closed with command 10; in
-- the publisher build the publisher's store and customer service take buy's and notices' places), and
-- log out (command 101: the platform answers with events 102 and 103 and shows its login screen). Also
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
-- server status, above the buttons. The platform takes the screen's pixels.
local NOTICES = {x = 40, y = 172, width = 560, height = 164}

local function noticesRequest()
    local scale = CCEGLView:sharedOpenGLView():getFrameSize().width / util.WIDTH
    local function px(v)
        return math.floor(v * scale + 0.5)
    end
    return string.format('{"startX":%d,"startY":%d,"width":%d,"height":%d,"showVBar":true,"showHBar":false,' ..
                         '"areaId":1,"type":1}', px(NOTICES.x), px(NOTICES.y), px(NOTICES.width), px(NOTICES.height))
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

-- The platform's login screen has no background of its own: while it lies over the game, the game
-- covers itself with the start screen's background behind it, and looks again every half second until
-- someone has logged in.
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

local LOGIN_BACKGROUND = "res/images/login/Login_Bg640.png"

local function raiseCurtain()
    local scene = CCDirector:sharedDirector():getRunningScene()
    if account.curtain or not scene then
        return
    end
    local frame = CCEGLView:sharedOpenGLView():getFrameSize()
    local width, height = math.max(frame.width, util.WIDTH), math.max(frame.height, util.HEIGHT)
    account.curtain = CCSprite:create(LOGIN_BACKGROUND)
    if account.curtain then
        local size = account.curtain:getContentSize()
        account.curtain:setAnchorPoint(ccp(0, 0))
        account.curtain:setScaleX(width / size.width)
        account.curtain:setScaleY(height / size.height)
    else
        account.curtain = CCLayerColor:create(ccc4(14, 18, 36, 240), width, height)
    end
    -- Forgotten as it leaves the screen, by its removal or with its scene: never a freed node kept.
    account.curtain:registerScriptHandler(function(event)
        if event == "exit" then
            account.curtain = nil
        end
    end)
    scene:addChild(account.curtain, 1000)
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
