-- Loaded by the binding generator (-L): how the generated code pushes engine objects and reads handlers.

-- Every result derived from CCObject goes through the tracked push, so its userdata is detached when the
-- engine object dies.
_push_functions['CCObject'] = 'toluafix_pushccobject'
_base_push_functions['CCObject'] = 'toluafix_pushccobject'
-- A package that names an engine class only as a type name (the game's) cannot show the generator its bases.
_push_functions['CCNode'] = 'toluafix_pushccobject'
-- The game's platform bridge derives from CCObject, which its package names only as a type: the objects
-- scripts make of it are tracked, so delete and the collector follow the engine objects' rules.
_push_functions['JniHelperForLua'] = 'toluafix_pushccobject'
-- The game's nodes and actions, and the engine classes its packages (the game's and the remove-self
-- action's) name only as types, are engine objects: their results are tracked too, so that a script's
-- value of a destroyed node or finished action is detached instead of left dangling.
for _, name in ipairs({'CCMultiColorLabelTTF', 'CCColorBlink', 'GalleryLayer', 'KeyAnimNodeLayer', 'KeyAnimNode',
                       'PetScrollView', 'UserGuideLayer', 'CCFanSprite', 'BackgroudLayer', 'CCScrollView',
                       'CCRemoveSelf', 'CCFiniteTimeAction'}) do
  _push_functions[name] = 'toluafix_pushccobject'
end
-- The colour picker's two pickers are engine objects that scripts see only as values without methods.
_push_functions['CCControlHuePicker'] = 'toluafix_pushccobject'
_push_functions['CCControlSaturationBrightnessPicker'] = 'toluafix_pushccobject'
-- The scroll bar's delegate has its CCObject part behind its first base, so its push is its own
-- (Vantor/Classes/tolua/VantorToLuaSupport.h).
_push_functions['ScrollViewSliderDelegate'] = 'tolua_pushsliderdelegate'

-- The widget and animation package names the engine's classes only as type names, so the generator cannot
-- follow their bases to CCObject: its engine-object types are listed.
if flags and flags.n == 'Studio' then
  for _, name in ipairs({'CCArmature', 'CCArmatureAnimation', 'CCSkin', 'CCBone', 'CCArmatureDataManager',
                         'CCBatchNode', 'CCTween', 'CCBaseData', 'CCDisplayManager', 'CCArmatureData',
                         'CCAnimationData', 'CCMovementBoneData', 'CCDisplayData', 'CCTextureAtlas',
                         'CCDictionary', 'CCArray', 'CCTexture2D', 'Widget', 'Layout', 'LayoutParameter',
                         'Button', 'CheckBox', 'ImageView', 'Label', 'LabelAtlas', 'LabelBMFont', 'LoadingBar',
                         'Slider', 'TextField'}) do
    _push_functions[name] = 'toluafix_pushccobject'
  end
  -- Containers, layout parameters, rich text, components, readers and UI actions.
  for _, name in ipairs({'ScrollView', 'PageView', 'ListView', 'LinearLayoutParameter',
                         'UIRelativeLayoutParameter', 'TouchGroup', 'RichElement', 'RichElementText',
                         'RichElementImage', 'RichElementCustomNode', 'RichText', 'CCComController', 'CCComAudio',
                         'CCComAttribute', 'CCComRender', 'ActionManager', 'GUIReader', 'ActionObject'}) do
    _push_functions[name] = 'toluafix_pushccobject'
  end
  -- Timelines, their frames, actions and loaders.
  for _, name in ipairs({'ActionTimeline', 'ActionTimelineCache', 'NodeReader', 'Timeline', 'Frame'}) do
    _push_functions[name] = 'toluafix_pushccobject'
  end
end

-- A LUA_FUNCTION parameter is a Lua function stored under a new script handler id.
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'

-- The names of `usertype` lines, in the order of the lines.
local usertype_order = {}

-- A type named like its package (the remove-self action's) is declared in the package itself, the
-- outermost container, which the generator's own append would look past.
local function append_usertype(name)
  local curr = classContainer.curr
  if name == (curr.original_name or curr.name) and not curr.prox then
    curr.usertypes[name] = name
    _usertype[name] = name
    return name
  end
  return appendusertype(name)
end

-- `usertype NAME;` in a package registers NAME (and "const NAME") as a usertype without a class table:
-- scripts can hold such values and hand them back to the bindings that take them.
-- `collector NAME;` gives the class NAME a collector even where nothing in the package returns it by
-- value yet.
function parser_hook(code)
  local first, last, name = string.find(code, "^%s*usertype%s+([^;\n]-)%s*;")
  if first then
    usertype_order[#usertype_order + 1] = append_usertype(name)
    return string.sub(code, last + 1)
  end
  first, last, name = string.find(code, "^%s*collector%s+([%w_]+)%s*;")
  if first then
    _collect[name] = "tolua_collect_" .. name
    return string.sub(code, last + 1)
  end
end

-- The open function registers the names of `usertype` lines first, in the order of those lines, so that a
-- package fixes its order of type registration; the other names follow in the generator's order.
local generator_foreach = foreach
function foreach(t, f)
  if t ~= _usertype then
    return generator_foreach(t, f)
  end
  local listed = {}
  for _, name in ipairs(usertype_order) do
    if t[name] and not listed[name] then
      listed[name] = true
      f(name, t[name])
    end
  end
  for key, value in pairs(t) do
    if not listed[key] then
      f(key, value)
    end
  end
end
