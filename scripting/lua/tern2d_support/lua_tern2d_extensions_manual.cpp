/*
 * Lets Lua scripts drive scroll views and table views. The bindings in the second half attach
 * bridge objects to a view and store script functions on it by event kind. The view later calls
 * its bridge, which looks up the handler of the matching kind on that same view and runs it
 * through the script engine. The bridges themselves hold no state, and the data source reads the
 * script's answers back out of a results array. Since views do not keep their bridges alive, the
 * bindings park them in the view's user object before giving up their own reference.
 */
#include "tern2d_support/lua_tern2d_extensions_manual.h"

#include "GUI/CCScrollView/CCTableViewCell.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "script_support/CCScriptSupport.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua++.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Both bridges of a table view live in one dictionary under these keys, so storing a new data
// source leaves the delegate alone, while storing under the same key releases the bridge that was
// there.
const char *kDataSourceKey = "TableViewDataSource";
const char *kDelegateKey = "TableViewDelegate";

// `value` is untyped and its meaning depends on `kind`: a cell for kinds 2 to 5, the address of an
// unsigned index for 6 and 7, null for the rest. The index is a local of the caller, so the
// pointer is good during the call and no longer. `results` is null for events that want no answer.
int tableViewEvent(int kind, CCTableView *table, void *value, CCArray *results)
{
    return CCLuaEngine::defaultEngine()->executeTableViewEvent(kind, table, value, results);
}

} // namespace

// ---- Bridges ------------------------------------------------------------------------------------------------

void LUA_TableViewDelegate::scrollViewDidScroll(CCScrollView *view)
{
    // A script handler of 0 means that the script registered nothing for this kind, and the engine
    // is then not called.
    if (view && view->getScriptHandler(0)) {
        tableViewEvent(0, dynamic_cast<CCTableView *>(view), nullptr, nullptr);
    }
}

void LUA_TableViewDelegate::scrollViewDidZoom(CCScrollView *view)
{
    if (view && view->getScriptHandler(1)) {
        tableViewEvent(1, dynamic_cast<CCTableView *>(view), nullptr, nullptr);
    }
}

namespace {

// Shared by the four cell events. The cell travels as a void pointer made from CCTableViewCell *,
// so the receiver has to cast it back to exactly that type.
void cellEvent(int kind, CCTableView *table, CCTableViewCell *cell)
{
    if (table && cell && table->getScriptHandler(kind)) {
        tableViewEvent(kind, table, cell, nullptr);
    }
}

} // namespace

// Kinds 2 to 5, used here and in the next three methods, are the numbers a script passes as the
// last argument of registerScriptHandler; changing one here breaks the scripts that use it.
void LUA_TableViewDelegate::tableCellTouched(CCTableView *table, CCTableViewCell *cell)
{
    cellEvent(2, table, cell);
}

void LUA_TableViewDelegate::tableCellHighlight(CCTableView *table, CCTableViewCell *cell)
{
    cellEvent(3, table, cell);
}

void LUA_TableViewDelegate::tableCellUnhighlight(CCTableView *table, CCTableViewCell *cell)
{
    cellEvent(4, table, cell);
}

void LUA_TableViewDelegate::tableCellWillRecycle(CCTableView *table, CCTableViewCell *cell)
{
    cellEvent(5, table, cell);
}

// Element 0 of the results is the width and element 1 the height: results of 200 and 40 give a
// cell 200 wide and 40 high. Fewer than two results, or one that is not a CCDouble, give a zero
// size.
CCSize LUA_TableViewDataSource::tableCellSizeForIndex(CCTableView *table, unsigned int idx)
{
    if (!table || !table->getScriptHandler(6)) {
        return CCSize(0, 0);
    }
    CCArray *results = CCArray::create();
    tableViewEvent(6, table, &idx, results);
    if (results->count() >= 2) {
        CCDouble *width = dynamic_cast<CCDouble *>(results->objectAtIndex(0));
        CCDouble *height = dynamic_cast<CCDouble *>(results->objectAtIndex(1));
        if (width && height) {
            return CCSize(static_cast<float>(width->getValue()), static_cast<float>(height->getValue()));
        }
    }
    return CCSize(0, 0);
}

// The first result is the cell. The dynamic cast turns an answer of another class, such as a
// number, into null, so the table gets no cell rather than a wrong pointer.
CCTableViewCell *LUA_TableViewDataSource::tableCellAtIndex(CCTableView *table, unsigned int idx)
{
    if (!table || !table->getScriptHandler(7)) {
        return nullptr;
    }
    CCArray *results = CCArray::create();
    tableViewEvent(7, table, &idx, results);
    return results->count() > 0 ? dynamic_cast<CCTableViewCell *>(results->objectAtIndex(0)) : nullptr;
}

unsigned int LUA_TableViewDataSource::numberOfCellsInTableView(CCTableView *table)
{
    if (!table || !table->getScriptHandler(8)) {
        return 0;
    }
    CCArray *results = CCArray::create();
    tableViewEvent(8, table, nullptr, results);
    if (results->count() == 0) {
        return 0;
    }
    CCDouble *count = dynamic_cast<CCDouble *>(results->objectAtIndex(0));
    // Written as a negated >= so that NaN, which fails every comparison, is refused along with
    // negative numbers: -1 and NaN both give 0 cells, 12 gives 12. The conversion to unsigned
    // below relies on this.
    if (!count || !(count->getValue() >= 0)) {
        return 0;
    }
    return tolua_number_cast<unsigned int>(count->getValue());
}

namespace {

// The scroll view's handler of `kind` with one empty string, through the installed script engine.
void scrollEvent(CCScrollView *view, int kind)
{
    // A null view counts as one without a handler, and without an installed script engine the
    // event is dropped.
    const int handler = view ? view->getScriptHandler(kind) : 0;
    CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (handler && engine) {
        engine->executeEvent(handler, "");
    }
}

} // namespace

void LuaScrollViewDelegate::scrollViewDidScroll(CCScrollView *view)
{
    scrollEvent(view, 0);
}

void LuaScrollViewDelegate::scrollViewDidZoom(CCScrollView *view)
{
    scrollEvent(view, 1);
}

// ---- Bindings -----------------------------------------------------------------------------------------------

namespace {

// The table view's user dictionary, made and set when the view has none. A user object of another class
// raises the binding's error (a table view driven from Lua carries no other user object).
CCDictionary *userDictionary(lua_State *L, CCTableView *view, const char *function)
{
    // After the release below, the view's user object is what keeps a new dictionary alive. On a
    // foreign user object luaL_error does not return, so callers can use the result without
    // testing it.
    CCObject *user = view->getUserObject();
    if (!user) {
        CCDictionary *dictionary = new CCDictionary();
        view->setUserObject(dictionary);
        dictionary->release();
        return dictionary;
    }
    CCDictionary *dictionary = dynamic_cast<CCDictionary *>(user);
    if (!dictionary) {
        luaL_error(L, "error in function '%s': the table view's user object is not a CCDictionary", function);
    }
    return dictionary;
}

// tolua_isusertype, except that nil fails (and is recorded as the failed check).
bool isValue(lua_State *L, int lo, const char *type, tolua_Error *err)
{
    // The plain runtime check lets nil through as a null object. The size argument of `create` is
    // dereferenced, so nil has to fail here, with the error record filled in for tolua_error to
    // report.
    if (lua_isnil(L, lo)) {
        err->index = lo;
        err->array = 0;
        err->type = type;
        return false;
    }
    return tolua_isusertype(L, lo, type, 0, err);
}

// Accepts a script's setDelegate call and ignores its arguments: the delegate is a bridge that
// registerScriptHandler installs by itself.
int noop_setDelegate(lua_State *)
{
    return 0;
}

// Checks (self of `type`, function, number, nothing more); the self pointer, raising the errors on failure.
template <typename View>
View *checkRegister(lua_State *L, const char *type)
{
    // The checks stop at the first failure, so `err` describes that argument. tolua_error raises a
    // Lua error and does not return, which is why the callers use the view untested.
    tolua_Error err;
    if (!tolua_isusertype(L, 1, type, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return nullptr;
    }
    View *view = static_cast<View *>(tolua_tousertype(L, 1, nullptr));
    if (!view) {
        tolua_error(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
    }
    return view;
}

int CCScrollView_registerScriptHandler(lua_State *L)
{
    CCScrollView *view = checkRegister<CCScrollView>(L, "CCScrollView");
    // The first registration installs the bridge and later ones reuse it. The user object has to
    // take the bridge before the release, as the delegate pointer alone would not keep it alive.
    if (!view->getDelegate()) {
        LuaScrollViewDelegate *bridge = new LuaScrollViewDelegate();
        view->setUserObject(bridge);
        view->setDelegate(bridge);
        bridge->release();
    }
    const int kind = tolua_number_cast<int>(lua_tonumber(L, 3));
    // The function becomes an integer handle stored under its kind: view:registerScriptHandler(f,
    // 0) makes f run on scrolling.
    view->registerScriptHandler(toluafix_ref_function(L, 2, 0), kind);
    return 0;
}

int CCTableView_registerScriptHandler(lua_State *L)
{
    CCTableView *view = checkRegister<CCTableView>(L, "CCTableView");
    if (!view->getDelegate()) {
        // Fetched before the bridge is allocated, because this call can raise a Lua error, which
        // would leave a new bridge without an owner.
        CCDictionary *dictionary = userDictionary(L, view, "registerScriptHandler");
        LUA_TableViewDelegate *bridge = new LUA_TableViewDelegate();
        dictionary->setObject(bridge, kDelegateKey);
        view->setDelegate(bridge);
        bridge->release();
    }
    const int kind = tolua_number_cast<int>(lua_tonumber(L, 3));
    view->registerScriptHandler(toluafix_ref_function(L, 2, 0), kind);
    return 0;
}

// Takes nothing but self: the script supplies its answers through handlers of kinds 6 to 8, and
// each call installs a fresh bridge.
int CCTableView_setDataSource(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCTableView", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'setDataSource'.", &err);
        return 0;
    }
    CCTableView *view = static_cast<CCTableView *>(tolua_tousertype(L, 1, nullptr));
    if (!view) {
        tolua_error(L, "invalid 'self' in function 'setDataSource'", nullptr);
        return 0;
    }
    CCDictionary *dictionary = userDictionary(L, view, "setDataSource");
    LUA_TableViewDataSource *bridge = new LUA_TableViewDataSource();
    // Set first: replacing the stored bridge releases the one the view still points to.
    view->setDataSource(bridge);
    dictionary->setObject(bridge, kDataSourceKey);
    bridge->release();
    return 0;
}

int CCTableView_create(lua_State *L)
{
    tolua_Error err;
    CCNode *container = nullptr;
    // The form with a container is tried first. When it fails, the checks of the short form run on
    // the same `err`, so a bad call is reported against create(size).
    const bool withContainer = tolua_isusertable(L, 1, "CCTableView", 0, &err) && isValue(L, 2, "CCSize", &err) &&
                               tolua_isusertype(L, 3, "CCNode", 0, &err) && tolua_isnoobj(L, 4, &err);
    if (withContainer) {
        container = static_cast<CCNode *>(tolua_tousertype(L, 3, nullptr));
    } else if (!tolua_isusertable(L, 1, "CCTableView", 0, &err) || !isValue(L, 2, "CCSize", &err) ||
               !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    const CCSize *size = static_cast<const CCSize *>(tolua_tousertype(L, 2, nullptr));
    if (!size) {
        return 0;
    }
    LUA_TableViewDataSource *dataSource = new LUA_TableViewDataSource();
    CCTableView *view = withContainer ? CCTableView::create(dataSource, *size, container)
                                      : CCTableView::create(dataSource, *size);
    if (!view) {
        dataSource->release();
        return 0;
    }
    // The script has not received the view yet and so has registered no handlers: the data source
    // answers this reload with zero cells.
    view->reloadData();
    // The dictionary takes over the data source, which the local reference kept alive through
    // creation and the reload. A later registerScriptHandler finds this dictionary and adds the
    // delegate to it.
    CCDictionary *dictionary = new CCDictionary();
    dictionary->setObject(dataSource, kDataSourceKey);
    view->setUserObject(dictionary);
    dictionary->release();
    dataSource->release();
    toluafix_pushccobject(L, view, "CCTableView");
    return 1;
}

int CCTableViewCell_new(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCTableViewCell", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'new'.", &err);
        return 0;
    }
    CCTableViewCell *cell = new CCTableViewCell();
    // Nothing here keeps the cell past the autorelease: the script has to hand it on, for instance
    // by returning it from its kind 7 handler, or retain it.
    cell->autorelease();
    toluafix_pushccobject(L, cell, "CCTableViewCell");
    return 1;
}

struct ManualFunction
{
    const char *className;
    const char *name;
    lua_CFunction function;
};

const ManualFunction kExtensionFunctions[] = {
    {"CCScrollView", "setDelegate", noop_setDelegate},
    {"CCScrollView", "registerScriptHandler", CCScrollView_registerScriptHandler},
    {"CCTableView", "setDelegate", noop_setDelegate},
    {"CCTableView", "setDataSource", CCTableView_setDataSource},
    {"CCTableView", "create", CCTableView_create},
    {"CCTableView", "registerScriptHandler", CCTableView_registerScriptHandler},
    {"CCTableViewCell", "new", CCTableViewCell_new},
};

} // namespace

// The runtime keeps class tables in the registry under the class name, and tolua_function writes
// into the table on top of the stack. An unregistered class yields nil, which is popped like a
// table so that the stack stays level.
int register_all_tern2d_extension_manual(lua_State *L)
{
    for (const ManualFunction &entry : kExtensionFunctions) {
        lua_pushstring(L, entry.className);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1)) {
            tolua_function(L, entry.name, entry.function);
        }
        lua_pop(L, 1);
    }
    return 0;
}
