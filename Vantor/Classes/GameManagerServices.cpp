// The game manager's services to the scripts: data tables, node and shader helpers, number helpers,
// the product and server lists and device queries. Main thread only.
#include "GameManager.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "CCDirector.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "KeyAnimDefMgr.h"
#include "TableFile.h"
#include "actions/CCAction.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "draw_nodes/CCDrawNode.h"
#include "label_nodes/CCLabelBMFont.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformJson.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccShaders.h"
#include "sprite_nodes/CCSprite.h"
#include "support/ccUTF8.h"
#include "support/user_default/CCUserDefault.h"
#include "textures/CCTextureCache.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;

namespace {

// Grey level as a weighted sum of the tinted texel. The weights add up to 1, so white stays white,
// while pure red (1, 0, 0) becomes 0.299 in all three channels. Alpha passes through, so
// transparent edges survive.
const char *const kGrayFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

// Halves the colour after the node's tint and leaves alpha alone: (0.8, 0.4, 0.2) is drawn as
// (0.4, 0.2, 0.1) with the same coverage.
const char *const kHalfFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    vec4 c = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = vec4(c.rgb * 0.5, c.a);
}
)";

// A program over the standard vertex shader; null when it does not compile or link.
CCGLProgram *buildProgram(const char *fragmentSource)
{
    // The caller receives the reference made here and must release it; each failure path below
    // gives it up before returning null.
    CCGLProgram *program = new CCGLProgram();
    if (!program->initWithVertexShaderByteArray(ccPositionTextureColor_vert, fragmentSource)) {
        program->release();
        return nullptr;
    }
    // OpenGL applies attribute bindings at link time, so these three must come before link().
    program->addAttribute(kCCAttributeNamePosition, 0);
    program->addAttribute(kCCAttributeNameColor, 1);
    program->addAttribute(kCCAttributeNameTexCoord, 2);
    if (!program->link()) {
        program->release();
        return nullptr;
    }
    // Uniform locations exist only once the program has linked, so this cannot move up.
    program->updateUniforms();
    return program;
}

// Borrowed from the shared cache and not retained here, which is why releaseShaderPrograms leaves
// it alone.
CCGLProgram *normalProgram()
{
    return CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
}

// Gives the node the program; a program not built yet (no GL context so far) leaves the node as it is
// rather than blank.
void applyProgram(CCNode *node, CCGLProgram *program)
{
    if (program == nullptr) {
        CCLog("GameManager: shader program not built; the node keeps its own");
        return;
    }
    node->setShaderProgram(program);
}

// A product text into its fixed field: longer texts are cut to the field's size less the zero byte.
template <size_t N> void copyField(char (&field)[N], const std::string &text)
{
    // N is deduced from the array itself, so 256 keeps at most 255 bytes: a 300-byte text is cut
    // to 255 and the zero goes to field[255].
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

// ---- Tables ----

TableFile *GameManager::loadFile(const char *fileName)
{
    TableFile *table = new TableFile;
    // A null name short-circuits before Load, and both kinds of failure share the one delete.
    if (fileName == nullptr || !table->Load(fileName, ',', true)) {
        delete table;
        return nullptr;
    }
    return table;
}

void GameManager::deleteFile(TableFile *table)
{
    delete table;
}

int GameManager::getTableWidth(TableFile *table)
{
    // A null table counts as empty, so a loop over the size of a table that failed to load runs
    // zero times.
    return table != nullptr ? static_cast<int>(table->GetWidth()) : 0;
}

int GameManager::getTableHeight(TableFile *table)
{
    return table != nullptr ? static_cast<int>(table->GetHeight()) : 0;
}

const char *GameManager::getTableString(TableFile *table, int row, int column)
{
    if (table == nullptr) {
        return "";
    }
    // The casts turn a negative index into a huge one (-1 becomes 4294967295), so GetString's own
    // range handling covers it.
    return table->GetString(static_cast<unsigned int>(row), static_cast<unsigned int>(column));
}

// ---- Nodes and shaders ----

void GameManager::SetZorder(CCNode *node, int zOrder)
{
    if (node != nullptr) {
        node->setZOrder(zOrder);
    }
}

void GameManager::setGray(CCLabelBMFont *label, bool gray)
{
    if (label != nullptr) {
        // Switching grey off installs the standard program, not whichever one the label had
        // before.
        applyProgram(label, gray ? m_grayProgram : normalProgram());
    }
}

void GameManager::setGray(CCSprite *sprite, bool gray)
{
    if (sprite != nullptr) {
        applyProgram(sprite, gray ? m_grayProgram : normalProgram());
    }
}

void GameManager::setHalfColor(CCNode *node, bool half)
{
    // The cast gives null for a null node as well as for a node that is no sprite, so one test
    // covers both. Grey and half share the sprite's single program slot: the later call wins, and
    // half = false also ends grey.
    if (CCSprite *sprite = dynamic_cast<CCSprite *>(node)) {
        applyProgram(sprite, half ? m_halfProgram : normalProgram());
    }
}

// Walks the tree depth first. A node without colour support is passed over, but its children are
// still visited.
void GameManager::setNodeOpacity(CCNode *node, int opacity)
{
    if (node == nullptr) {
        return;
    }
    if (CCNodeRGBA *coloured = dynamic_cast<CCNodeRGBA *>(node)) {
        // Only the low byte counts: 300 becomes 44 and -1 becomes 255.
        coloured->setOpacity(static_cast<GLubyte>(opacity & 0xFF));
    }
    CCArray *children = node->getChildren();
    if (children == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        CCNode *child = dynamic_cast<CCNode *>(children->objectAtIndex(i));
        if (child == nullptr) {
            break;
        }
        setNodeOpacity(child, opacity);
    }
}

void GameManager::setTouchPriority(int priority, extension::CCEditBox *editBox)
{
    // The cast selects the private overload; without it this call would pick itself again and
    // recurse without end.
    setTouchPriority(priority, static_cast<CCTouchDelegate *>(editBox));
}

void GameManager::setTouchPriority(int priority, extension::CCScrollView *scrollView)
{
    setTouchPriority(priority, static_cast<CCTouchDelegate *>(scrollView));
}

void GameManager::setTouchPriority(int priority, CCTouchDelegate *delegate)
{
    if (delegate == nullptr) {
        return;
    }
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    // A delegate that is already registered only changes priority; one without a handler is
    // registered as a targeted delegate with that priority.
    if (dispatcher->findHandler(delegate) != nullptr) {
        dispatcher->setPriority(priority, delegate);
    } else {
        dispatcher->removeDelegate(delegate);
        dispatcher->addTargetedDelegate(delegate, priority, false);
    }
}

void GameManager::actionPause(CCAction *action)
{
    if (action != nullptr) {
        action->stop();
    }
}

CCDrawNode *GameManager::CreateLineNode(const CCPoint &from, const CCPoint &to, float radius, const ccColor4F &color)
{
    CCDrawNode *node = CCDrawNode::create();
    if (node != nullptr) {
        node->drawSegment(from, to, radius, color);
    }
    // Being autoreleased, the node must be retained or added to a parent before the current pool
    // drains.
    return node;
}

void GameManager::addImageAsync(const char *path)
{
    if (path != nullptr) {
        CCTextureCache::sharedTextureCache()->addImageAsync(path, nullptr, nullptr);
    }
}

void GameManager::removeAllBattleRes()
{
    // The releases come before the texture sweep because the cache drops only textures that
    // nothing else holds. The list keeps stale pointers until the clear below, so nothing in
    // between may read it.
    for (CCObject *resource : m_battleRes) {
        resource->release();
    }
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    m_battleRes.clear();
}

void GameManager::UnLoadAllSam()
{
    KeyAnim::KeyAnimDefMgr::GetInstance()->UnloadAllKeyAnim();
}

bool GameManager::buildShaderPrograms()
{
    // Dropping the old pair first keeps a rebuild from leaking it. Both builds are then tried even
    // if the first fails, so a false result can still leave one usable program.
    releaseShaderPrograms();
    m_grayProgram = buildProgram(kGrayFrag);
    m_halfProgram = buildProgram(kHalfFrag);
    return m_grayProgram != nullptr && m_halfProgram != nullptr;
}

void GameManager::releaseShaderPrograms()
{
    if (m_grayProgram != nullptr) {
        m_grayProgram->release();
        // The null makes a second release harmless and lets applyProgram see that there is nothing
        // to apply until the next build.
        m_grayProgram = nullptr;
    }
    if (m_halfProgram != nullptr) {
        m_halfProgram->release();
        m_halfProgram = nullptr;
    }
}

// ---- Numbers ----

unsigned int GameManager::bit_lshift(unsigned int value, unsigned int count)
{
    count %= 256;
    // C++ leaves a shift of a 32-bit value by 32 or more undefined, hence the test. After the
    // modulo a count of 256 returns the value unchanged, 257 shifts by one and 40 gives 0.
    return count < 32 ? value << count : 0;
}

unsigned int GameManager::bit_rshift(unsigned int value, unsigned int count)
{
    count %= 256;
    // The value is unsigned, so zeros come in from the left: 0x80000000 shifted by 31 is 1.
    return count < 32 ? value >> count : 0;
}

int GameManager::utf8_to_utf16(const char *text)
{
    unsigned short *units = cc_utf8_to_utf16(text);
    if (units == nullptr) {
        return 0; // null or not UTF-8: there is no buffer to read
    }
    // The second unit is read only when the first is not the terminator, so an empty text reads one unit.
    uint32_t packed = units[0];
    if (units[0] != 0) {
        // "AB" gives 0x0041 and 0x0042, packed as 0x00420041; "A" alone gives 65, its second unit
        // being the terminator. Widening before the shift keeps a high unit out of a signed int's
        // sign bit.
        packed |= static_cast<uint32_t>(units[1]) << 16;
    }
    // The converted buffer belongs to this method, so the units must be packed before it goes.
    delete[] units;
    return static_cast<int>(packed);
}

// ---- Products and servers ----

void GameManager::readProductJson(const std::string &text)
{
    Json::Value root;
    // Text that does not parse leaves the list as it was.
    if (!PlatformJson::parse(text, root)) {
        return;
    }
    if (!root.isArray() && !root.isObject()) {
        return; // a lone value has no children
    }
    // For an object this visits the member values and ignores their keys, so an array and a keyed
    // object load alike. Reading the same list twice stores every product twice.
    for (Json::Value::const_iterator it = root.begin(); it != root.end(); ++it) {
        const Json::Value &child = *it;
        // Starts uninitialised: a field added to sProductData needs its own assignment here.
        sProductData product;
        copyField(product.productName, PlatformJson::textMember(child, "productName", true));
        copyField(product.priceName, PlatformJson::textMember(child, "priceName", true));
        copyField(product.productId, PlatformJson::textMember(child, "productId", true));
        product.priceType = PlatformJson::intMember(child, "priceType", 1, true);
        m_products.push_back(product);
    }
}

const sProductData *GameManager::getProductAt(int index) const
{
    // The sign is tested first because the cast would turn a negative index into a large positive
    // one. The returned pointer is good until clearProducts.
    if (index < 0 || static_cast<size_t>(index) >= m_products.size()) {
        return nullptr;
    }
    return &m_products[static_cast<size_t>(index)];
}

const ServerData *GameManager::getServer(int index) const
{
    // Going through unsigned int makes -1 4294967295, so the single upper bound also rejects
    // negative indexes.
    const size_t at = static_cast<unsigned int>(index);
    return at < m_servers.size() ? &m_servers[at] : nullptr;
}

// ---- Device and time ----

bool GameManager::isFileExist(const char *fileName)
{
    if (fileName == nullptr) {
        return false;
    }
    CCFileUtils *files = CCFileUtils::sharedFileUtils();
    // The name is resolved through the search paths first, so the test is made on the resolved
    // path.
    return files->isFileExist(files->fullPathForFilename(fileName));
}

bool GameManager::getBoolForKey(const char *key, bool defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    return CCUserDefault::sharedUserDefault()->getBoolForKey(key, defaultValue);
}

unsigned int GameManager::getTickTime()
{
    // Whole seconds of calendar time, too coarse for timing frames. dispatchMsg stamps
    // m_prevMsgTime from the same clock, so the two can be subtracted once that value is no longer
    // kNoMessageYet.
    return static_cast<unsigned int>(std::time(nullptr));
}
