// Hand-written bindings of the scroll and table views: scripts drive them through handlers registered per
// event kind, and the three bridges below answer the views' delegate and data source calls by calling
// those handlers through the Lua engine. The bridges are owned by the view's user object (the views do not
// retain their delegates): a scroll view's user object is its bridge, a table view's is a dictionary holding
// "TableViewDataSource" and "TableViewDelegate".
#pragma once

#include "GUI/CCScrollView/CCScrollView.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "cocoa/CCObject.h"

extern "C" {
#include "lua.h"
}

// Forwards scroll, zoom and the four cell events of a table view to its handlers of kinds 0 to 5.
class LUA_TableViewDelegate : public tern2d::CCObject, public tern2d::extension::CCTableViewDelegate
{
public:
    void scrollViewDidScroll(tern2d::extension::CCScrollView *view) override;
    void scrollViewDidZoom(tern2d::extension::CCScrollView *view) override;
    void tableCellTouched(tern2d::extension::CCTableView *table, tern2d::extension::CCTableViewCell *cell) override;
    void tableCellHighlight(tern2d::extension::CCTableView *table, tern2d::extension::CCTableViewCell *cell) override;
    void tableCellUnhighlight(tern2d::extension::CCTableView *table,
                              tern2d::extension::CCTableViewCell *cell) override;
    void tableCellWillRecycle(tern2d::extension::CCTableView *table,
                              tern2d::extension::CCTableViewCell *cell) override;
};

// Answers a table view's cell size (kind 6: the script returns height, then width), cells (kind 7) and cell
// count (kind 8); a missing handler or a failed script gives a zero size, no cell or no cells.
class LUA_TableViewDataSource : public tern2d::CCObject, public tern2d::extension::CCTableViewDataSource
{
public:
    tern2d::CCSize tableCellSizeForIndex(tern2d::extension::CCTableView *table, unsigned int idx) override;
    tern2d::extension::CCTableViewCell *tableCellAtIndex(tern2d::extension::CCTableView *table,
                                                         unsigned int idx) override;
    unsigned int numberOfCellsInTableView(tern2d::extension::CCTableView *table) override;
};

// Calls a scroll view's handlers of kinds 0 and 1 with one empty string.
class LuaScrollViewDelegate : public tern2d::CCObject, public tern2d::extension::CCScrollViewDelegate
{
public:
    void scrollViewDidScroll(tern2d::extension::CCScrollView *view) override;
    void scrollViewDidZoom(tern2d::extension::CCScrollView *view) override;
};

// Sets the functions into the CCScrollView, CCTableView and CCTableViewCell class tables (a class the
// generated bindings did not register gets nothing); returns 0.
int register_all_tern2d_extension_manual(lua_State *L);
