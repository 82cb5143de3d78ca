// One Lua function standing behind the engine's callback interfaces: a control's target-action entry, a
// menu selector, an editor timeline's completion, a table view's data source and delegate, a scroll view's
// delegate, an edit box's delegate and the keypad. The first argument (or the pattern of arguments) tells the
// function which event arrived. Main thread only.
#pragma once

#include <string>

#include "CCBReader/CCBAnimationManager.h"
#include "GUI/CCEditBox/CCEditBoxDelegate.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

extern "C" {
#include "lua.h"
}

namespace tern2d {
class CCTouch;
}

// Pushes the function of script handler `handler` onto the engine's Lua state: 1 when it is a function,
// else 0 with nothing pushed.
int pushLuaFunction(int handler);
// Calls the function of `handler` with the `numArgs` values on top of the engine's Lua state, under the
// scripts' __G__TRACKBACK__ when they define one. The arguments are always consumed.
// - isReturnInt: the result as an integer (a number or numeric string truncated, a boolean as 1 or 0,
//   anything else 1); nothing is left on the stack. 0 when there is no function or the call failed.
// - otherwise: 1 with the one returned value left on top for the caller to read and pop; 0 (nothing left)
//   when there is no function or the call failed.
int runLuaFunction(int handler, int numArgs, bool isReturnInt);

class LuaEventHandler : public tern2d::CCLayer,
                        public tern2d::extension::CCBAnimationManagerDelegate,
                        public tern2d::extension::CCTableViewDelegate,
                        public tern2d::extension::CCTableViewDataSource,
                        public tern2d::extension::CCEditBoxDelegate
{
public:
    // Autoreleased; `L` null means the engine's Lua state. The layer's init does not run.
    static LuaEventHandler *create(lua_State *L = nullptr);

    // The handler owns its script handler id: the Lua function is released through the installed script
    // engine when the handler dies or takes another id.
    virtual ~LuaEventHandler();

    // Replaces the handler id and stores the touch settings (kept for callers; nothing reads them).
    LuaEventHandler *handle(int handler, bool multiTouches = false, int priority = 0, bool swallowsTouches = false);
    // Becomes the delegate of `manager` (which retains it) and takes `handler` when it is above 0.
    LuaEventHandler *handle(tern2d::extension::CCBAnimationManager *manager, int handler);
    int getHandler() const { return m_handler; }
    // The class name under which senders are pushed; empty pushes controls as CCControl and others as CCObject.
    LuaEventHandler *setTypename(const char *name);
    const std::string &getTypename() const { return m_typename; }

    // Target-action entries: handler(sender, event) and handler(sender).
    void controlAction(tern2d::CCObject *sender, unsigned int controlEvent);
    void action(tern2d::CCObject *sender);

    // handler(0) and handler(1).
    virtual void keyBackClicked() override;
    virtual void keyMenuClicked() override;

    // handler(manager as CCBAnimationManager, name, this as LuaEventHandler).
    virtual void completedAnimationSequenceNamed(const char *name) override;

    // handler("begin" | "end" | "change" | "return", the box as a light userdata).
    virtual void editBoxEditingDidBegin(tern2d::extension::CCEditBox *editBox) override;
    virtual void editBoxEditingDidEnd(tern2d::extension::CCEditBox *editBox) override;
    virtual void editBoxTextChanged(tern2d::extension::CCEditBox *editBox, const std::string &text) override;
    virtual void editBoxReturn(tern2d::extension::CCEditBox *editBox) override;

    // handler("cellSize", table): a CCSize answer, else a zero size.
    virtual tern2d::CCSize cellSizeForTable(tern2d::extension::CCTableView *table) override;
    // handler("cellAtIndex", table, idx[, dequeued cell]): a cell or nil answer, else the dequeued cell.
    virtual tern2d::extension::CCTableViewCell *tableCellAtIndex(tern2d::extension::CCTableView *table,
                                                                 unsigned int idx) override;
    // handler("numberOfCells", table): negative counts as 0, no answer as 1, a failure as 0.
    virtual unsigned int numberOfCellsInTableView(tern2d::extension::CCTableView *table) override;
    // handler("cellTouched", table, cell, touch or nil).
    virtual void tableCellTouched(tern2d::extension::CCTableView *table,
                                  tern2d::extension::CCTableViewCell *cell) override;
    virtual void tableCellTouched(tern2d::extension::CCTableView *table, tern2d::extension::CCTableViewCell *cell,
                                  tern2d::CCTouch *touch);
    // handler("scroll", view) and handler("zoom", view).
    virtual void scrollViewDidScroll(tern2d::extension::CCScrollView *view) override;
    virtual void scrollViewDidZoom(tern2d::extension::CCScrollView *view) override;

protected:
    LuaEventHandler() = default;

    void releaseHandler();
    // Pushes `object` as `typeName`, falling back to `fallback` when the type name is empty.
    void pushSender(tern2d::CCObject *sender, const char *fallback);
    // Runs the handler with the `numArgs` values on top; the stack goes back to its height before them.
    void engineCall(int numArgs);

    lua_State *m_luaState = nullptr;
    std::string m_typename;
    int m_handler = 0;
    bool m_multiTouches = false;
    int m_priority = 0;
    bool m_swallowsTouches = false;
    tern2d::extension::CCBAnimationManager *m_animationManager = nullptr; // not retained
};
