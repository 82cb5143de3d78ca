-- Loaded by the binding generator (-L): how the generated code pushes engine objects and reads handlers.

-- Every result derived from CCObject goes through the tracked push, so its userdata is detached when the
-- engine object dies.
_push_functions['CCObject'] = 'toluafix_pushccobject'
_base_push_functions['CCObject'] = 'toluafix_pushccobject'

-- A LUA_FUNCTION parameter is a Lua function stored under a new script handler id.
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'
