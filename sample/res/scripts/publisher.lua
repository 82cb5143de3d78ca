-- The publisher build's side of the menu's row: when the publisher SDK runs, buying opens the
-- publisher's own store (it lists its goods and pays in its own screens) instead of the sample's shop
-- panel, and the middle button opens the publisher's customer service instead of the developer's
-- notices. Customer service is one of the SDK's screens, opened by name through the native class bridge
-- as the game reaches any class of the SDK. A build without the publisher SDK knows no "TZMGSDK".
local platform = require "res/scripts/platform"

local publisher = {}

local CMD_AREA, CMD_PAY = 1, 6
local AREA = 1

function publisher.running()
    local ok, version = CCLuaObjcBridge.callStaticMethod("TZMGSDK", "SDKVersion", nil)
    return ok and type(version) == "string"
end

-- The store pays for the role of an area: the first purchase chooses area 1. No product named: the
-- platform opens the store on its goods list.
function publisher.openStore()
    if not platform.role then
        platform.command(CMD_AREA, '{"areaId":' .. AREA .. "}")
    end
    platform.command(CMD_PAY, '{"productId":""}')
end

function publisher.openCustomerService()
    CCLuaObjcBridge.callStaticMethod("TZMGSDK", "showCallCenter", nil)
end

return publisher
