-- Helpers the sample's screens share: the screen's measures, colours, labels, sprite-sheet frames,
-- delayed calls on the engine clock and the journal lines shown at the bottom of the menu.
local util = {}

util.WIDTH, util.HEIGHT = 640, 960
util.FONT = "Helvetica"

util.TEXT = ccc3(236, 240, 248)
util.DIM = ccc3(150, 162, 190)
util.GOLD = ccc3(255, 206, 84)
util.TEAL = ccc3(64, 196, 190)
util.CORAL = ccc3(255, 112, 96)

local TILE = "res/images/bg_tile.png"

-- The tiled background. The layer draws into a viewport of the size it is given, in pixels from the
-- window's bottom left, and hangs its rows of tiles from the design screen's top edge (960) down, in
-- design units. The engine keeps the design width and grows the height with the window's shape, so the
-- layer is moved up by what the height grew: its tiles then start at the top of the design screen as
-- the engine grew it. The viewport has the window's shape, scaled up where needed to reach the design
-- width and to give rows (its height over the tile's, rounded) from that top to the bottom; scaled up,
-- the tiles are drawn larger than the rest of the screen and only their lower left part shows.
-- The tiles are made once, by the first screen. A window made taller afterwards leaves the engine at the
-- size it launched with: every screen, tiles and all, keeps that size at the window's bottom, and the
-- strip above it stays black.
function util.background()
    local frame = CCEGLView:sharedOpenGLView():getFrameSize()
    local top = CCDirector:sharedDirector():getWinSize().height
    -- A tile that does not load draws nothing (the layer says so): any size does then.
    local texture = CCTextureCache:sharedTextureCache():addImage(TILE)
    local tile = texture and texture:getContentSizeInPixels().height or util.HEIGHT
    local scale = math.max(1, util.WIDTH / frame.width)
    local rows = math.ceil(top / tile)
    if math.floor(frame.height * scale / tile + 0.5) < rows then
        -- A quarter of a tile over the rounding's threshold, whatever the float sizes lose.
        scale = (rows - 0.25) * tile / frame.height
    end
    local layer = BackgroudLayer:create(TILE, frame.width * scale, frame.height * scale)
    layer:setPosition(ccp(0, top - util.HEIGHT))
    return layer
end

-- A new screen: a scene with the tiled background and one layer over it for the screen's nodes.
function util.screen()
    util.loadSheets()
    local scene = CCScene:create()
    scene:addChild(util.background())
    local layer = CCLayer:create()
    scene:addChild(layer)
    return scene, layer
end

-- Functions that native code calls by the text of a call (server messages, queued platform answers)
-- fail silently; wrapped, their errors reach the log like any other script error.
function util.guard(fn)
    return function(...)
        local args, count = {...}, select("#", ...)
        local ok = xpcall(function() return fn(unpack(args, 1, count)) end, __G__TRACKBACK__)
        return ok
    end
end

-- The sheet every screen draws from; the frame cache keeps it once loaded.
function util.loadSheets()
    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("res/images/ui.plist")
end

function util.label(text, size, x, y, colour, anchorX)
    local label = CCLabelTTF:create(text, util.FONT, size)
    label:setPosition(ccp(x, y))
    label:setColor(colour or util.TEXT)
    if anchorX then
        label:setAnchorPoint(ccp(anchorX, 0.5))
    end
    return label
end

function util.frame(name, x, y)
    local sprite = CCSprite:createWithSpriteFrameName(name)
    if x then
        sprite:setPosition(ccp(x, y))
    end
    return sprite
end

-- A rounded panel stretched from the card frame.
function util.panel(x, y, width, height)
    local panel = CCScale9Sprite:createWithSpriteFrameName("card.png", CCRectMake(30, 30, 140, 200))
    panel:setPreferredSize(CCSizeMake(width, height))
    panel:setPosition(ccp(x, y))
    return panel
end

-- A button drawn from the sheet's button frame at any size, with a caption; fn runs when it is tapped.
-- It takes taps inside a menu (util.menu), or from whoever calls its activate. Answers the button and
-- its caption's label.
function util.button(caption, width, height, fn, size)
    local insets = CCRectMake(30, 30, 340, 28)
    local normal = CCScale9Sprite:createWithSpriteFrameName("button.png", insets)
    local pressed = CCScale9Sprite:createWithSpriteFrameName("button_down.png", insets)
    normal:setPreferredSize(CCSizeMake(width, height))
    pressed:setPreferredSize(CCSizeMake(width, height))
    local item = CCMenuItemSprite:create(normal, pressed)
    local label = util.label(caption, size or 24, width / 2, height / 2)
    item:addChild(label)
    item:registerScriptTapHandler(function()
        fn(item, label)
    end)
    return item, label
end

-- A menu of the given items at their own positions (the menu itself at the origin).
function util.menu(items)
    local menu = CCMenu:create()
    menu:setPosition(ccp(0, 0))
    for _, item in ipairs(items) do
        menu:addChild(item)
    end
    return menu
end

-- Makes a layer take every touch while it is up (its priority is above every menu's, so nothing under it
-- gets one) and hand a tap on one of `buttons` (its children) to that button.
function util.takeTouches(layer, buttons)
    local pressed = nil
    layer:registerScriptTouchHandler(function(event, x, y)
        local point = layer:convertToNodeSpace(ccp(x, y))
        local hit = nil
        for _, button in ipairs(buttons) do
            if button:boundingBox():containsPoint(point) then
                hit = button
            end
        end
        if event == "began" then
            pressed = hit
            if hit then
                hit:selected()
            end
        elseif pressed then
            pressed:unselected()
            if event == "ended" and hit == pressed then
                pressed:activate()
            end
            pressed = nil
        end
        return true
    end, false, -129, true)
    layer:setTouchEnabled(true)
end

-- Runs fn once after `seconds` on the scheduler, whatever screen is showing.
function util.later(seconds, fn)
    local scheduler = CCDirector:sharedDirector():getScheduler()
    local id
    id = scheduler:scheduleScriptFunc(function()
        scheduler:unscheduleScriptEntry(id)
        fn()
    end, seconds, false)
end

-- Runs fn every frame for the rest of the run.
function util.everyFrame(fn)
    CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(fn, 0, false)
end

-- A sequence of any number of actions.
function util.sequence(...)
    local actions = {...}
    local result = actions[#actions]
    for i = #actions - 1, 1, -1 do
        result = CCSequence:createWithTwoActions(actions[i], result)
    end
    return result
end

-- Replaces the running scene, or runs the first one.
function util.show(scene)
    local director = CCDirector:sharedDirector()
    if director:getRunningScene() then
        director:replaceScene(scene)
    else
        director:runWithScene(scene)
    end
end

-- The journal: what happened, newest last. Screens that show it register a listener.
util.journal = {lines = {}, listener = nil}

function util.note(text)
    local lines = util.journal.lines
    lines[#lines + 1] = text
    if #lines > 6 then
        table.remove(lines, 1)
    end
    if util.journal.listener then
        util.journal.listener(lines)
    end
end

return util
