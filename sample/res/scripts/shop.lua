-- Buying, through the platform bridge alone: the price list comes as event 3 (command 20, or command 1
-- when no area was chosen yet), the player picks one product on the shop panel, command 6 asks the
-- platform to pay for it (the developer layer takes an order and its payment service shows its sheet),
-- and a payment that went through arrives as event 6. A cancelled payment sends no event, and the sample
-- shows nothing for it.
local util = require "res/scripts/util"
local json = require "res/scripts/json"
local platform = require "res/scripts/platform"

local shop = {waiting = false, panel = nil, bought = nil}

local EVENT_ROLE, EVENT_PRICES, EVENT_PAID = 2, 3, 6
local CMD_AREA, CMD_PAY, CMD_PRICES = 1, 6, 20
local AREA = 1
local MAX_SHOWN = 3

local function close()
    if shop.panel then
        shop.panel:removeFromParentAndCleanup(true)
        shop.panel = nil
    end
end

-- The panel over the screen: one button per product, and a close button.
local function showPanel(layer, products)
    close()
    local panel = CCLayerColor:create(ccc4(0, 0, 0, 150), util.WIDTH, util.HEIGHT)
    local height = 190 + 110 * #products
    panel:addChild(util.panel(320, 520, 520, height))
    local top = 520 + height / 2
    panel:addChild(util.label("Buy gems", 34, 320, top - 50, util.GOLD))
    local buttons = {}
    for i, product in ipairs(products) do
        local caption = string.format("%s  ·  %s", product.productName or "?", product.priceName or "")
        local button = util.button(caption, 440, 88, function()
            close()
            shop.bought = product.productName or product.productId
            platform.command(CMD_PAY, '{"productId":' .. json.quote(product.productId) .. "}")
        end, 28)
        button:setPosition(ccp(320, top - 144 - 110 * (i - 1)))
        buttons[#buttons + 1] = button
    end
    local cancel = util.button("Close", 200, 64, close, 24)
    cancel:setPosition(ccp(320, top - 128 - 110 * #products))
    buttons[#buttons + 1] = cancel
    for _, button in ipairs(buttons) do
        panel:addChild(button)
    end
    util.takeTouches(panel, buttons)
    layer:addChild(panel, 30)
    shop.panel = panel
end

-- The products of a price-list text that can be bought (they have an id), at most MAX_SHOWN.
local function productsOf(text)
    local list, problem = json.decode(text)
    if type(list) ~= "table" then
        util.note("the price list is not readable: " .. tostring(problem))
        return {}
    end
    local products = {}
    for _, product in ipairs(list) do
        if type(product) == "table" and type(product.productId) == "string" and #products < MAX_SHOWN then
            products[#products + 1] = product
        end
    end
    return products
end

-- The buy button: asks for the price list; the shop opens when it arrives.
function shop.open(layer)
    shop.layer = layer
    shop.waiting = true
    if platform.role then
        platform.command(CMD_PRICES, "{}")
    else
        platform.command(CMD_AREA, '{"areaId":' .. AREA .. "}")
    end
    -- The bridge queues its answers before it returns: read them now.
    platform.pollEvents()
    if shop.waiting then
        shop.waiting = false
        util.note("no price list: the developer server did not answer")
    end
end

platform.on(EVENT_ROLE, function(payload)
    local role = json.decode(payload)
    if type(role) == "table" and type(role.roleName) == "string" and role.roleName ~= "" then
        platform.role = {id = role.roleId, name = role.roleName}
    end
end)

platform.on(EVENT_PRICES, function(payload)
    if not shop.waiting then
        return
    end
    shop.waiting = false
    local products = productsOf(payload)
    if #products == 0 then
        util.note("the price list is empty")
    elseif shop.layer then
        showPanel(shop.layer, products)
    end
end)

platform.on(EVENT_PAID, function()
    local text = "payment received" .. (shop.bought and (": " .. shop.bought) or "") .. " - thank you!"
    shop.bought = nil
    util.note(text)
    CCLuaLog("sample: " .. text)
end)

-- The screen that showed the panel goes.
function shop.forget()
    close()
    shop.layer = nil
end

return shop
