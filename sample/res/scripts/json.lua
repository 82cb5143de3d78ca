-- JSON texts the platform hands the scripts (the price list of event 3), read into Lua values, and the
-- few texts the scripts send, written. Objects become tables with string keys, arrays tables indexed
-- from 1, null becomes json.null. A text that is not JSON gives nil and the reason.
local json = {null = setmetatable({}, {__tostring = function() return "null" end})}

local escapes = {['"'] = '"', ["\\"] = "\\", ["/"] = "/", b = "\b", f = "\f", n = "\n", r = "\r", t = "\t"}

-- A code point as UTF-8.
local function utf8(code)
    if code < 0x80 then
        return string.char(code)
    elseif code < 0x800 then
        return string.char(0xC0 + math.floor(code / 0x40), 0x80 + code % 0x40)
    elseif code < 0x10000 then
        return string.char(0xE0 + math.floor(code / 0x1000), 0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
    end
    return string.char(0xF0 + math.floor(code / 0x40000), 0x80 + math.floor(code / 0x1000) % 0x40,
                       0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
end

local function decoder(text)
    local at = 1
    local value

    local function fail(what)
        error({json = string.format("%s at byte %d", what, at)})
    end
    local function space()
        at = text:find("[^ \t\r\n]", at) or #text + 1
    end
    local function str()
        at = at + 1 -- the opening quote
        local parts = {}
        while true do
            local c = text:sub(at, at)
            if c == "" then
                fail("unfinished text")
            elseif c == '"' then
                at = at + 1
                return table.concat(parts)
            elseif c == "\\" then
                local e = text:sub(at + 1, at + 1)
                if e == "u" then
                    local hex = text:sub(at + 2, at + 5)
                    if not hex:match("^%x%x%x%x$") then
                        fail("bad \\u escape")
                    end
                    local code = tonumber(hex, 16)
                    at = at + 6
                    -- A surrogate pair makes one character.
                    local low = text:match("^\\u(%x%x%x%x)", at)
                    if code >= 0xD800 and code < 0xDC00 and low and tonumber(low, 16) >= 0xDC00 then
                        code = 0x10000 + (code - 0xD800) * 0x400 + (tonumber(low, 16) - 0xDC00)
                        at = at + 6
                    end
                    parts[#parts + 1] = utf8(code)
                elseif escapes[e] then
                    parts[#parts + 1] = escapes[e]
                    at = at + 2
                else
                    fail("bad escape")
                end
            elseif c:byte() < 0x20 then
                fail("control character in a text")
            else
                local plain = text:match('^[^"\\%c]+', at)
                parts[#parts + 1] = plain
                at = at + #plain
            end
        end
    end
    local function list(open, close, item)
        at = at + 1
        space()
        if text:sub(at, at) == close then
            at = at + 1
            return
        end
        while true do
            item()
            space()
            local c = text:sub(at, at)
            at = at + 1
            if c == close then
                return
            elseif c ~= "," then
                fail("expected ',' or '" .. close .. "'")
            end
            space()
        end
    end

    value = function()
        space()
        local c = text:sub(at, at)
        if c == "{" then
            local object = {}
            list("{", "}", function()
                if text:sub(at, at) ~= '"' then
                    fail("expected a member name")
                end
                local key = str()
                space()
                if text:sub(at, at) ~= ":" then
                    fail("expected ':'")
                end
                at = at + 1
                object[key] = value()
            end)
            return object
        elseif c == "[" then
            local array = {}
            list("[", "]", function()
                array[#array + 1] = value()
            end)
            return array
        elseif c == '"' then
            return str()
        end
        local literal = text:match("^%-?%d+%.?%d*[eE]?[%+%-]?%d*", at)
        if literal and literal ~= "" and tonumber(literal) then
            at = at + #literal
            return tonumber(literal)
        end
        for word, result in pairs({["true"] = true, ["false"] = false, null = json.null}) do
            if text:sub(at, at + #word - 1) == word then
                at = at + #word
                return result
            end
        end
        fail("unexpected " .. (c == "" and "end" or "'" .. c .. "'"))
    end

    local result = value()
    space()
    if at <= #text then
        fail("text after the value")
    end
    return result
end

-- The value of a JSON text, or nil and why not.
function json.decode(text)
    if type(text) ~= "string" then
        return nil, "not a text"
    end
    local ok, result = pcall(decoder, text)
    if ok then
        return result
    end
    if type(result) == "table" and result.json then
        return nil, result.json
    end
    error(result, 0) -- a fault of this reader, not of the text
end

-- A Lua string as a JSON text.
function json.quote(text)
    return '"' .. tostring(text):gsub('[%c"\\]', function(c)
        return string.format("\\u%04x", c:byte())
    end) .. '"'
end

return json
