-- The second screen: the pet carousel, the picture gallery and a table view of the pets table and the
-- price list, with a scroll bar.
local util = require "res/scripts/util"
local platform = require "res/scripts/platform"

local pets = {}

local ITEM_WIDTH = 300 -- the carousel's slot distance

-- ---- Pet carousel ------------------------------------------------------------------------------------

-- One carousel item. The carousel shows its middle item at half size, so items are made twice as large
-- as they should look; the middle one stands 400 points above the carousel's bottom edge, and at this
-- height stays clear of the title.
local function petCard(pet, index)
    local card = util.panel(0, 0, 400, 420)
    card:setTag(index)
    local sprite = util.frame("pet_" .. index .. ".png", 200, 256)
    sprite:setScale(2.3)
    card:addChild(sprite)
    card:addChild(util.label(pet.name, 60, 200, 84, util.TEXT))
    return card
end

local caption = nil

-- Called by the carousel when another pet comes to rest in the middle.
UpdateSelectPet = util.guard(function()
    if not caption or not pets.carousel then
        return
    end
    local pet = platform.pets[pets.carousel:getShowIdx()]
    if pet then
        caption:setString(string.format("%s  ·  %s  ·  power %d  ·  \"%s\"", pet.name, pet.element, pet.power, pet.motto))
    end
end)

-- The carousel's view takes the drags and wheel turns over it: it begins where the gallery ends, so that
-- neither reaches over the other.
local function addCarousel(layer)
    local view = PetScrollView:create()
    view:setViewSize(CCSizeMake(600, 524))
    view:setPosition(ccp(20, 366))
    view:setDirection(kCCScrollViewDirectionHorizontal)
    view:setContentSize(CCSizeMake(ITEM_WIDTH * (#platform.pets + 1), 524))
    view:setSoundPath("res/sound/btn/1.wav")
    for i, pet in ipairs(platform.pets) do
        local card = petCard(pet, i)
        view:addChild(card)
        card:setAnchorPoint(ccp(0.5, 0.5)) -- the view puts its children's anchors at their corner
    end
    view:setScrollViewChildren()
    view:setDelegateParent(layer) -- the layer keeps the carousel's layout delegate alive
    layer:addChild(view)
    pets.carousel = view

    caption = util.label("", 22, 320, 600, util.GOLD)
    layer:addChild(caption)
    view:scrollToIdx(1)
    UpdateSelectPet()
end

-- ---- Gallery -----------------------------------------------------------------------------------------

local function addGallery(layer)
    local gallery = GalleryLayer:create()
    gallery:setContentSize(CCSizeMake(util.WIDTH, 130)) -- its pictures' full height and the gap under them
    gallery:setPosition(ccp(0, 236))
    gallery:setWidth(230)
    for i = 1, 3 do
        gallery:addChild(CCSprite:create("res/images/gallery_" .. i .. ".png"))
    end
    gallery:scrollToIdx(1)
    layer:addChild(gallery)
end

-- ---- Table view with a scroll bar --------------------------------------------------------------------

local ROW = 40

local function rows()
    local list = {}
    for _, pet in ipairs(platform.pets) do
        list[#list + 1] = {pet.name .. " (" .. pet.element .. ")", "power " .. pet.power}
    end
    for _, product in ipairs(platform.products) do
        list[#list + 1] = {product.name, product.price}
    end
    return list
end

local function addTable(layer)
    local list = rows()
    local size = CCSizeMake(520, 200)
    layer:addChild(util.panel(320, 124, 592, 220))

    local table = CCTableView:create(size)
    table:setDirection(kCCScrollViewDirectionVertical)
    table:setVerticalFillOrder(kCCTableViewFillTopDown)
    table:setPosition(ccp(44, 24))
    table:registerScriptHandler(function() return #list end, CCTableView.kNumberOfCellsInTableView)
    table:registerScriptHandler(function(view, index) return ROW, size.width end, CCTableView.kTableCellSizeForIndex)
    table:registerScriptHandler(function(view, index)
        local cell = view:dequeueCell()
        if not cell then
            cell = CCTableViewCell:new()
            cell:addChild(util.label("", 22, 8, ROW / 2, util.TEXT, 0))
            cell:addChild(util.label("", 22, size.width - 8, ROW / 2, util.GOLD, 1))
        end
        local row = list[index + 1]
        local children = cell:getChildren()
        tolua.cast(children:objectAtIndex(0), "CCLabelTTF"):setString(row[1])
        tolua.cast(children:objectAtIndex(1), "CCLabelTTF"):setString(row[2])
        return cell
    end, CCTableView.kTableCellSizeAtIndex)

    -- The scroll bar: a track (tag 1) and a thumb (tag 2) under one slider node, which also keeps the
    -- slider delegate alive.
    local slider = CCNode:create()
    slider:setPosition(ccp(588, 124))
    local track = CCScale9Sprite:createWithSpriteFrameName("track.png", CCRectMake(0, 8, 16, 80))
    track:setPreferredSize(CCSizeMake(10, 200))
    local thumb = CCScale9Sprite:createWithSpriteFrameName("thumb.png", CCRectMake(0, 8, 16, 80))
    thumb:setPreferredSize(CCSizeMake(10, 200))
    slider:addChild(track, 0, 1)
    slider:addChild(thumb, 1, 2)
    layer:addChild(slider)
    local delegate = ScrollViewSliderDelegate:create()
    delegate:SetSliderNode(slider)

    -- Scripts cannot hand a native delegate to a scroll view, so the thumb follows the table here, by
    -- the slider delegate's own rule.
    local function placeThumb(view)
        local viewHeight = view:getViewSize().height
        local contentHeight = math.max(view:getContainer():getContentSize().height, 1)
        local offset = view:getContentOffset()
        local trackHeight = track:getContentSize().height
        local height = trackHeight * math.min(1, viewHeight / contentHeight)
        thumb:setPreferredSize(CCSizeMake(10, height))
        local half = (trackHeight - height) / 2
        local y = -(half + (trackHeight + 6) * offset.y / contentHeight)
        thumb:setPositionY(math.max(-half, math.min(half, y)))
    end
    table:registerScriptHandler(placeThumb, CCTableView.kTableViewScroll)

    layer:addChild(table)
    table:reloadData()
    placeThumb(table)
end

-- ---- The screen ------------------------------------------------------------------------------------

function pets.create(openMenu)
    local scene, layer = util.screen()

    layer:addChild(util.label("Pets", 44, 320, 912, util.TEXT))
    local back = CCMenuItemLabel:create(util.label("< Menu", 28, 0, 0, util.TEAL))
    back:registerScriptTapHandler(function()
        pets.carousel = nil
        openMenu()
    end)
    back:setPosition(ccp(84, 912))
    local menu = CCMenu:create()
    menu:setPosition(ccp(0, 0))
    menu:addChild(back)
    layer:addChild(menu)

    addCarousel(layer)
    addGallery(layer)
    addTable(layer)
    layer:registerScriptHandler(function(event)
        if event == "exit" then
            pets.carousel = nil
            caption = nil
        end
    end)
    return scene
end

return pets
