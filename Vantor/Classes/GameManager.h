// The scripts' single native counterpart. Its connection side (GameManager.cpp): the one game-server
// link, the texts the scripts sent while the link was down, and the per-frame step that pumps the
// socket, runs every server message as a Lua call, tells the scripts once of a lost link and runs the
// Lua calls that native handlers queued. Its services (GameManagerServices.cpp): tables, node and
// shader helpers, number helpers, the product and server lists, device queries; and the forwarders to
// the platform bridge (GameManagerPlatform.cpp). Main thread only, except requestLogin and
// roleNameCheckResult, which any thread may call.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Mutex.h"
#include "Singleton.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "include/ccTypes.h"

class CTcpGameServer;
struct lua_State;
class TableFile;

namespace tern2d {
class CCAction;
class CCDrawNode;
class CCGLProgram;
class CCLabelBMFont;
class CCNode;
class CCSprite;
class CCTouchDelegate;
namespace extension {
class CCEditBox;
class CCScrollView;
} // namespace extension
} // namespace tern2d

// One product of the price list. Every text field ends with a zero byte within its size.
struct sProductData
{
    char productName[256];
    char priceName[256];
    char productId[256];
    int priceType;
};

// One entry of the server list, which nothing in this client fills.
struct ServerData
{
    int id = 0;
    int tag = 0;
    char available[64] = {};
    int loadStatus = 0;
    int displayOrder = 0;
    std::string ip;
    int port = 0;
    char name[128] = {};
    int status = 0;
};

class GameManager : public Singleton<GameManager>, public tern2d::CCObject
{
public:
    static const uint32_t kNoMessageYet = 0xFFFFFFFFu;

    virtual ~GameManager();

    // Stores the host unless it is null or empty (the old one stays); always stores the port.
    void setServerData(const char *host, int port);
    // Replaces any current link by a new one to host and port: 2 s connect wait, keep-alive on.
    bool connectServer();
    // Closes and deletes the link; the scripts are not told (they asked for it).
    void disConnect();
    bool isConnected();
    // Sends on a live link; otherwise, or when the send fails because the link dropped, the text waits in
    // the pending sends. A null or empty text sends and queues nothing.
    void sendMsg(const char *text);
    // On a live link, sends the pending sends oldest first and removes those that went out.
    void ReSendDisconnectMsg();
    uint32_t getPrevMsgTime() const { return m_prevMsgTime; }
    std::string getLocalIP();

    // ---- Launch (GameManagerScript.cpp) ----
    // Gives the script VM the engine's Lua state and registers the game's three binding sets in it, in
    // order: the game's classes, the script extension, the remove-self action. Always true.
    bool setLuaState(lua_State *L);
    // Right after setLuaState: publishes the global GameManager, builds the grey and half programs in the
    // current GL context and empties the pending sends. Always true.
    bool initlize();
    // Stores this instance in the Lua global GameManager, typed "GameManager", through the script VM.
    void publishToLua();

    void update(float dt) override;
    // Runs every received message as a call of the function it names, when that is a function the game's
    // scripts defined; any other name is refused with one log line.
    void dispatchMsg();

    // Queue a Lua call that runs in the next update; callable from any thread.
    void requestLogin(const char *roleId, const char *roleName, const char *loginSign);
    void roleNameCheckResult(const char *name, int result);

    // ---- Tables ----
    // A comma-separated table read through the search paths with descrambling; null when it cannot be
    // loaded. The caller frees it with deleteFile.
    TableFile *loadFile(const char *fileName);
    void deleteFile(TableFile *table);
    int getTableWidth(TableFile *table);
    int getTableHeight(TableFile *table);
    // Negative indexes are out of range; "" then, and for a null table.
    const char *getTableString(TableFile *table, int row, int column);

    // ---- Nodes and shaders ----
    void SetZorder(tern2d::CCNode *node, int zOrder);
    void setGray(tern2d::CCLabelBMFont *label, bool gray = true);
    void setGray(tern2d::CCSprite *sprite, bool gray = true);
    // Sprites only; other nodes keep their program.
    void setHalfColor(tern2d::CCNode *node, bool half);
    // The byte on every node that carries colour and opacity, the node itself and its descendants.
    void setNodeOpacity(tern2d::CCNode *node, int opacity);
    void setTouchPriority(int priority, tern2d::extension::CCEditBox *editBox);
    void setTouchPriority(int priority, tern2d::extension::CCScrollView *scrollView);
    void actionPause(tern2d::CCAction *action);
    // A new autoreleased draw node holding one segment.
    tern2d::CCDrawNode *CreateLineNode(const tern2d::CCPoint &from, const tern2d::CCPoint &to, float radius,
                                       const tern2d::ccColor4F &color);
    void addImageAsync(const char *path);
    void removeAllBattleRes();
    void UnLoadAllSam();
    // Builds the grey and half-brightness programs in the current GL context (replacing any built before).
    bool buildShaderPrograms();
    // Drops both programs; for a GL context that is about to go (the programs belong to it).
    void releaseShaderPrograms();
    tern2d::CCGLProgram *getGrayProgram() const { return m_grayProgram; }
    tern2d::CCGLProgram *getHalfProgram() const { return m_halfProgram; }

    // ---- Numbers ----
    unsigned int bitAnd(unsigned int a, unsigned int b) { return a & b; }
    unsigned int bitOr(unsigned int a, unsigned int b) { return a | b; }
    unsigned int bitXor(unsigned int a, unsigned int b) { return a ^ b; }
    // The count is taken modulo 256; 32 to 255 shift everything out.
    unsigned int bit_lshift(unsigned int value, unsigned int count);
    unsigned int bit_rshift(unsigned int value, unsigned int count);
    int GetLowByteVal(int value) { return value & 15; }
    int GetHighByteVal(int value) { return value >> 4; }
    // The first two UTF-16 units of the text, the first in the low half; 0 for "", null or bad UTF-8.
    int utf8_to_utf16(const char *text);

    // ---- Products and servers ----
    // Appends one record per child of the parsed price list (never clears). Records keep their
    // addresses while the list grows.
    void readProductJson(const std::string &text);
    int getProductNum() const { return static_cast<int>(m_products.size()); }
    // Forgets every record (a test's clean slate: the game itself never clears the list).
    void clearProducts() { m_products.clear(); }
    const sProductData *getProductAt(int index) const;
    int getServerNum() const { return static_cast<int>(m_servers.size()); }
    const ServerData *getServer(int index) const;

    // ---- Device and time ----
    bool isFileExist(const char *fileName);
    bool getBoolForKey(const char *key, bool defaultValue);
    unsigned int getTickTime();
    int GetAsyncCount() { return 0; }
    int GetMemorySize() { return 0; }
    void PrintLog(const char *) {}

    // ---- Platform operations: forwarded to the platform bridge ----
    // The login answer comes back as the queued call RequestLogin; the price list is read here.
    void selectArea(int areaId);
    // Answered at once as accepted: queues RoleNameCheckResult(name, 1).
    void checkRoleName(const char *name);
    void onPay(const char *productId);
    void onBuyToys(const char *text);
    void onPromoteCode(int code);
    void onOpenMemberCenter();
    void showAnnounce(int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId, int type);
    void closeWebView();
    void onExit();
    std::string getGameSource();
    std::string getResPath();
    std::string getMacAddress();

    const std::string &getHost() const { return m_host; }
    int getPort() const { return m_port; }
    const std::vector<std::string> &getPendingSends() const { return m_pendingSends; }

protected:
    GameManager();
    friend class Singleton<GameManager>;

private:
    // A link exists and its liveness test passes.
    bool linkAlive();
    // Whether a server message may call the function at this name path; logs the refusal when not.
    bool callableFromServer(const std::string &name);
    void queueLuaCall(std::string text);
    void setTouchPriority(int priority, tern2d::CCTouchDelegate *delegate);

    CTcpGameServer *m_server = nullptr;
    tern2d::CCGLProgram *m_grayProgram = nullptr; // retained
    tern2d::CCGLProgram *m_halfProgram = nullptr; // retained
    std::string m_host = "127.0.0.1";
    int m_port = 0;
    bool m_linkUp = false;
    std::deque<ServerData> m_servers;
    // A deque, so the records that getProductAt hands out stay where they are when the list grows.
    std::deque<sProductData> m_products;
    std::vector<tern2d::CCObject *> m_battleRes; // each retained
    std::vector<std::string> m_pendingSends;
    Mutex m_callMutex;
    std::vector<std::string> m_pendingCalls; // guarded by m_callMutex
    uint32_t m_prevMsgTime = kNoMessageYet;
};
