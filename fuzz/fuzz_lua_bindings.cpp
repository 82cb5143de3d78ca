// The engine's bindings called from Lua with hostile arguments: input bytes pick registered functions (every
// function of every class table, and the global functions the engine adds) and their arguments from a pool
// of awkward values, live and destroyed engine objects, value structs, views and class tables. Each call
// runs under pcall in one Lua state with a running scene; a Lua error is a fine answer, a crash or a
// sanitizer report is not. One frame runs after each input, so handlers the calls registered fire.
#include <climits>
#include <fstream>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "CCCamera.h"
#include "CCDirector.h"
#include "base_nodes/CCAtlasNode.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAffineTransform.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"
#include "cocoa/CCAutoreleasePool.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/GUI/UIWidgets/RichText.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/Components/CCComAttribute.h"
#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/NodeReader.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "Studio/ActionTimeline/TimelineActionData.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "image/PngFile.h"
#include "kazmath/GL/matrix.h"
#include "gl/GLSurface.h"
#include "include/ccTypes.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "layers_scenes_transitions_nodes/CCTransitionPageTurn.h"
#include "label_nodes/CCLabelAtlas.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleExamples.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "tilemap_parallax_nodes/CCParallaxNode.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCEGLView.h"
#include "misc_nodes/CCMotionStreak.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/CCNotificationCenter.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"
#include "support/user_default/CCUserDefault.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "SimpleAudioEngine.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCControlColourPicker.h"
#include "GUI/CCControlExtension/CCControlPotentiometer.h"
#include "GUI/CCControlExtension/CCControlSlider.h"
#include "GUI/CCControlExtension/CCControlStepper.h"
#include "GUI/CCControlExtension/CCControlSwitch.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "support/component/CCComponent.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "image/PngFile.h"
#include "misc_nodes/CCProgressTimer.h"
#include "text_input_node/CCTextFieldTTF.h"
#include "tilemap_parallax_nodes/CCTMXLayer.h"
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "tilemap_parallax_nodes/CCTileMapAtlas.h"
#include <fstream>
#include "shaders/ccGLStateCache.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tolua/tolua_fix.h"
#include "ui/Window.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Drives the calls. Made with the names of a plain state's globals; answers fuzz(bytes, pool), which reads
// records of one byte for the class (the class tables that hold functions, sorted by name, then the global
// functions the engine registered), one for the function within it (sorted by name), one for the argument
// count (0 to 5) and one per argument, choosing from `pool` (0 stands for nil). The class tables follow the
// fixed values of the pool in the same order. An input may start with a class name and a newline: class
// byte 0 is then that class, so that a seed keeps reaching its class when other classes are bound; with the
// name of a global function, class byte 0 is the global functions and function byte 0 that function. Pool
// entry 1 is the named class's table (the first class's without a name), then come the fixed values.
const char kDriver[] = R"lua(
local plain = {}
for _, name in ipairs(...) do plain[name] = true end
local registry = debug.getregistry()
local names = {}
for name in pairs(_G) do
  if type(name) == "string" then names[#names + 1] = name end
end
table.sort(names)
-- Reference counts belong to the script: a wrong count is the script's fault, not the binding's. What
-- `new` makes is the script's to free with `delete` (or, for a value struct, never freed): a leak.
local unfuzzed = { retain = true, release = true, autorelease = true, copy = true, new = true }
-- Ending the director ends the harness's frames and view; its purge is covered by the unit tests.
-- A render texture's image is the script's to release, as what `new` makes is.
local unfuzzedOf = { CCDirector = { endToLua = true }, CCRenderTexture = { newCCImage = true } }
-- Whether a class of `object` (or a base) has a setter for `field`: a write elsewhere would store the value
-- in a peer table, where a value of the script could outlive the input on a long-lived object.
local getmetatable = debug.getmetatable
local function hasSetter(object, field)
  local class = getmetatable(object)
  while type(class) == "table" do
    local setters = rawget(class, ".set")
    if type(setters) == "table" and rawget(setters, field) ~= nil then return true end
    class = getmetatable(class)
  end
  return false
end
local classes, globals = {}, {}
for _, name in ipairs(names) do
  local value = rawget(_G, name)
  if type(value) == "table" and registry[name] == value then
    local keys = {}
    for key, entry in pairs(value) do
      if type(key) == "string" and type(entry) == "function" and not key:find("^__")
         and key ~= ".collector" and not unfuzzed[key] and not (unfuzzedOf[name] or {})[key] then
        keys[#keys + 1] = key
      end
    end
    table.sort(keys)
    -- Fields are reached by indexing, as scripts do (their accessors trust argument 1 to be of the class):
    -- a read and a write of each field name follow the class's functions. Only fields are written (no class
    -- table, no peer value), so nothing an input stores outlives it.
    local fields = {}
    local getters = rawget(value, ".get")
    if type(getters) == "table" then
      for key in pairs(getters) do
        if type(key) == "string" then fields[#fields + 1] = key end
      end
      table.sort(fields)
    end
    if #keys + #fields > 0 then
      local functions = {}
      for i, key in ipairs(keys) do functions[i] = value[key] end
      for _, field in ipairs(fields) do
        functions[#functions + 1] = function(object) return object[field] end
        functions[#functions + 1] = function(object, new)
          if type(object) == "userdata" and hasSetter(object, field) then object[field] = new end
        end
      end
      classes[#classes + 1] = { table = value, functions = functions }
    end
  elseif type(value) == "function" and not plain[name] then
    globals[#globals + 1] = value
  end
end
local globalIndex = {}
for i, f in ipairs(globals) do globalIndex[f] = i end
local classTables = {}
for i, class in ipairs(classes) do classTables[i] = class.table end
if #globals > 0 then classes[#classes + 1] = { functions = globals } end

local pcall, byte, unpack = pcall, string.byte, unpack
local positions = {}
for i, class in ipairs(classTables) do positions[class] = i end

return function(bytes, pool)
  local at, size, calls, offset = 1, #bytes, 0, 0
  local name, after = bytes:match("^([%a_][%w_]*)\n()")
  local named = name and positions[rawget(_G, name)]
  -- A global function's name: class byte 0 is the global functions, function byte 0 that function.
  local globalAt = name and not named and #globals > 0 and globalIndex[rawget(_G, name)]
  local globalOffset = 0
  if named then
    offset, at = named - 1, after
  elseif globalAt then
    offset, globalOffset, at = #classes - 1, globalAt - 1, after
  end
  table.insert(pool, 1, classTables[named or 1])
  for _, class in ipairs(classTables) do pool[#pool + 1] = class end
  while at + 2 <= size and calls < 64 do
    local class = classes[(byte(bytes, at) + offset) % #classes + 1]
    local shift = class.functions == globals and globalOffset or 0
    local f = class.functions[(byte(bytes, at + 1) + shift) % #class.functions + 1]
    local count = byte(bytes, at + 2) % 6
    at = at + 3
    local args = {}
    for i = 1, count do
      local choice = (byte(bytes, at) or 0) % (#pool + 1)
      at = at + 1
      if choice > 0 then args[i] = pool[choice] end
    end
    pcall(f, unpack(args, 1, count))
    calls = calls + 1
  end
end
)lua";

// Globals of a plain Lua state: everything else in the engine's global table was registered by it.
const char *const kPlainGlobals[] = {
    "assert", "collectgarbage", "dofile", "error", "gcinfo", "getfenv", "getmetatable", "ipairs", "load",
    "loadfile", "loadstring", "module", "newproxy", "next", "pairs", "pcall", "print", "rawequal", "rawget",
    "rawset", "require", "select", "setfenv", "setmetatable", "tonumber", "tostring", "type", "unpack",
    "xpcall",
};

// The process's application object, for the language and platform answers.
class FuzzApplication : public CCApplication
{
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The scratch home, where the tile maps' files are.
std::string g_home;
// A 2 x 2 map over tiles.png: properties at each level, a tile property, a plain base64 layer, one object.
const char kTmx[] =
    "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"4\" tileheight=\"4\">"
    "<properties><property name=\"p\" value=\"1\"/></properties>"
    "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"4\" tileheight=\"4\"><image source=\"tiles.png\"/>"
    "<tile id=\"1\"><properties><property name=\"k\" value=\"v\"/></properties></tile></tileset>"
    "<layer name=\"ground\" width=\"2\" height=\"2\"><properties><property name=\"d\" value=\"2\"/></properties>"
    "<data encoding=\"base64\">AQAAAAIAAAADAAAAAAAAAA==</data></layer>"
    "<objectgroup name=\"g\"><object name=\"o\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></objectgroup></map>";

// A small fountain of particles drawn with the glyph page.
const char kParticlePlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><integer>6</integer><key>angle</key><real>90</real>"
    "<key>duration</key><real>-1</real><key>particleLifespan</key><real>0.5</real>"
    "<key>startParticleSize</key><real>3</real><key>startColorAlpha</key><real>1</real>"
    "<key>speed</key><real>10</real><key>textureFileName</key><string>fuzz_glyphs.png</string>"
    "</dict></plist>";

struct Harness
{
    FuzzApplication application;
    std::unique_ptr<host::GLSurface> surface;
    CCManualTimeSource clock;
    CCLuaEngine *engine = nullptr;
    lua_State *L = nullptr;
    int driver = LUA_NOREF;
    CCScene *scene = nullptr;
    // The engine objects of the current input's pool, held until it is over.
    std::vector<CCObject *> made;
};

Harness &harness()
{
    static Harness *made = [] {
        Harness *h = new Harness();
        char home[] = "/tmp/fuzz_lua_bindings-XXXXXX";
        if (!mkdtemp(home)) {
            std::abort();
        }
        host::AppPaths::set("", home);
        // Files the calls save under relative names land in the scratch home.
        if (chdir(home) != 0) {
            std::abort();
        }
        // A glyph page and a bitmap font of two letters on it, which the calls may name.
        host::RgbaImage glyphs;
        glyphs.width = glyphs.height = 8;
        glyphs.pixels.assign(8 * 8 * 4, 255);
        std::ofstream fnt("fuzz.fnt");
        fnt << "common lineHeight=4 base=3 scaleW=8 scaleH=8 pages=1\npage id=0 file=\"fuzz_glyphs.png\"\n"
               "char id=65 x=0 y=0 width=3 height=4 xoffset=0 yoffset=0 xadvance=4 page=0\n"
               "char id=66 x=4 y=0 width=3 height=4 xoffset=0 yoffset=0 xadvance=4 page=0\n";
        fnt.close();
        if (!host::writePng("fuzz_glyphs.png", glyphs) || !fnt) {
            std::abort();
        }

        // The tile maps' files: a tileset image of eight 4 x 4 tiles and a 2 x 2 TGA map. Sounds go to no
        // device.
        g_home = home;
        host::RgbaImage tiles;
        tiles.width = 16;
        tiles.height = 8;
        tiles.pixels.assign(16 * 8 * 4, 200);
        host::writePng(g_home + "/tiles.png", tiles);
        const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,
                                     7, 3, 0, 7, 3, 1, 7, 3, 2, 7, 3, 0};
        std::ofstream(g_home + "/map.tga", std::ios::binary).write(reinterpret_cast<const char *>(tga), sizeof tga);
        // The colour picker's sheet: every frame it looks up, over the glyph page.
        mkdir((g_home + "/extensions").c_str(), 0755);
        host::writePng(g_home + "/extensions/CCControlColourPickerSpriteSheet.png", glyphs);
        std::ofstream sheet(g_home + "/extensions/CCControlColourPickerSpriteSheet.plist");
        sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
        for (const char *frame : {"menuColourPanelBackground.png", "huePickerBackground.png", "colourPickerBackground.png",
                                  "colourPickerOverlay.png", "colourPickerShadow.png", "colourPicker.png"}) {
            sheet << "<key>" << frame << "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>rotated</key>"
                  << "<false/><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>";
        }
        sheet << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
              << "<string>CCControlColourPickerSpriteSheet.png</string></dict></dict></plist>\n";
        sheet.close();
        std::ofstream(g_home + "/fuzz.plist") << kParticlePlist;
        host::SurfaceConfig config;
        config.width = 64;
        config.height = 64;
        h->surface = host::createSurface(config, /*headless=*/true);
        if (!h->surface || !h->surface->makeCurrent()) {
            std::fprintf(stderr, "fuzz_lua_bindings: no headless GL context\n");
            std::abort();
        }
        ccGLInvalidateStateCache();
        // Message boxes the calls show land in the view tree at once, and are taken down after each input.
        host::MainQueue::shared().bindToCurrentThread();
        CCTime::setTimeSource(&h->clock);
        CCDirector *director = CCDirector::sharedDirector();
        director->setOpenGLView(new CCEGLView(h->surface.get()));
        director->setProjection(kCCDirectorProjection2D);
        h->engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(h->engine);
        h->L = h->engine->getLuaStack()->getLuaState();
        h->scene = CCScene::create();
        h->scene->retain();
        director->runWithScene(h->scene);
        director->mainLoop();

        lua_State *L = h->L;
        if (luaL_loadbuffer(L, kDriver, sizeof kDriver - 1, "=fuzz_lua_bindings") != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
        lua_newtable(L);
        int i = 1;
        for (const char *name : kPlainGlobals) {
            lua_pushstring(L, name);
            lua_rawseti(L, -2, i++);
        }
        for (const char *name : {"record"}) {
            lua_pushstring(L, name);
            lua_rawseti(L, -2, i++);
        }
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
        h->driver = luaL_ref(L, LUA_REGISTRYINDEX);
        return h;
    }();
    return *made;
}

// A point and a colour whose storage outlives every view of them.
CCPoint g_viewed(3, 4);
ccColor3B g_viewedColour = {1, 2, 3};
kmMat4 g_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// pool[#pool + 1] = the value on top of the stack (pool at `pool`).
void add(lua_State *L, int pool)
{
    lua_rawseti(L, pool, static_cast<int>(lua_objlen(L, pool)) + 1);
}

void addObject(Harness &h, int pool, CCObject *object, const char *type)
{
    object->retain();
    h.made.push_back(object);
    h.engine->getLuaStack()->pushCCObject(object, type);
    add(h.L, pool);
}

// The pool of one input: fresh engine objects (some in the running scene), one destroyed, values. Seeds
// pick entries by position (entry 1 being the class table the driver puts first): new entries go at the
// end. A seed per bound class is its name, a newline, and records whose class byte is 0.
void pushPool(Harness &h)
{
    lua_State *L = h.L;
    lua_newtable(L);
    const int pool = lua_gettop(L);
    lua_pushboolean(L, 1);
    add(L, pool);
    lua_pushboolean(L, 0);
    add(L, pool);
    for (double number : {0.0, -1.0, 3.9, 2147483648.0, 1e300, std::nan("")}) {
        lua_pushnumber(L, number);
        add(L, pool);
    }
    for (const char *text : {"", "12", "x"}) {
        lua_pushstring(L, text);
        add(L, pool);
    }

    CCNode *inScene = CCNode::create();
    h.scene->addChild(inScene);
    addObject(h, pool, inScene, "CCNode");
    addObject(h, pool, CCNode::create(), "CCNode");
    CCLayer *layer = CCLayer::create();
    h.scene->addChild(layer);
    addObject(h, pool, layer, "CCLayer");
    CCMenuItem *item = CCMenuItem::create();
    addObject(h, pool, item, "CCMenuItem");
    addObject(h, pool, CCMenu::createWithItem(CCMenuItem::create()), "CCMenu");
    addObject(h, pool, h.scene, "CCScene");
    addObject(h, pool, CCScene::create(), "CCScene");
    addObject(h, pool, CCArray::create(), "CCArray");
    addObject(h, pool, CCPointArray::create(2), "CCPointArray");
    addObject(h, pool, CCDirector::sharedDirector(), "CCDirector");
    addObject(h, pool, CCDirector::sharedDirector()->getScheduler(), "CCScheduler");
    // Destroyed once pushed: its userdata is detached.
    CCNode *gone = new CCNode();
    gone->init();
    h.engine->getLuaStack()->pushCCObject(gone, "CCNode");
    add(L, pool);
    gone->release();

    // Value structs owned by the script, and a view.
    for (const char *code : {"return CCPoint:new_local(1, 2)", "return CCSize:new_local(5, 6)",
                             "return function() end"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }
    tolua_pushusertype(L, &g_viewed, "const CCPoint");
    add(L, pool);

    // Every value struct owned by the script, rectangles, views nested in script-owned values (which keep
    // them alive), a transform from native code and a read-only colour view.
    for (const char *code :
         {"return ccColor3B()", "return ccColor4B()", "return ccColor4F()", "return ccVertex2F()",
          "return ccVertex3F()", "return ccTex2F()", "return ccPointSprite()", "return ccQuad2()",
          "return ccQuad3()", "return ccV2F_C4B_T2F()", "return ccV2F_C4F_T2F()", "return ccV3F_C4B_T2F()",
          "return ccV2F_C4B_T2F_Quad()", "return ccV3F_C4B_T2F_Quad()", "return ccV2F_C4F_T2F_Quad()",
          "return ccBlendFunc()", "return ccT2F_Quad()", "return ccAnimationFrameData()",
          "return CCRect(1, 2, 3, 4)", "return CCRect(0, 0, -5, 3)", "return ccQuad2().tl",
          "return ccV2F_C4B_T2F_Quad().tr.colors", "return ccV3F_C4B_T2F_Quad().br", "return CCRect().origin",
          "return CCRect().size", "return ccAnimationFrameData().size", "return ccAnimationFrameData().texCoords.bl",
          "return ccPointSprite().pos"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }
    tolua_pushusertype(L, new CCAffineTransform{1, 0, 0, 1, 2, 3}, "CCAffineTransform");
    tolua_register_gc(L, lua_gettop(L));
    add(L, pool);
    tolua_pushusertype(L, &g_viewedColour, "const ccColor3B");
    add(L, pool);

    // Nodes and layers of each kind (some in the running scene), a script-owned node, and the colour views
    // and protocol view of a node that dies before the calls start (detached).
    CCNodeRGBA *rgba = CCNodeRGBA::create();
    h.scene->addChild(rgba);
    addObject(h, pool, rgba, "CCNodeRGBA");
    addObject(h, pool, CCLayerRGBA::create(), "CCLayerRGBA");
    CCLayerColor *colour = CCLayerColor::create(ccc4(1, 2, 3, 4), 10, 10);
    h.scene->addChild(colour);
    addObject(h, pool, colour, "CCLayerColor");
    addObject(h, pool, CCLayerGradient::create(ccc4(1, 2, 3, 4), ccc4(5, 6, 7, 8)), "CCLayerGradient");
    addObject(h, pool, CCLayerMultiplex::createWithLayer(CCLayer::create()), "CCLayerMultiplex");
    luaL_loadstring(L, "return CCNodeRGBA:new_local()");
    lua_call(L, 0, 1);
    add(L, pool);
    CCNodeRGBA *dying = new CCNodeRGBA();
    dying->init();
    h.engine->getLuaStack()->pushCCObject(dying, "CCNodeRGBA");
    const int dyingAt = lua_gettop(L);
    for (const char *code : {"return (...):getColor()", "return (...):getDisplayedColor()",
                             "return (...).__CCRGBAProtocol__"}) {
        luaL_loadstring(L, code);
        lua_pushvalue(L, dyingAt);
        lua_call(L, 1, 1);
        add(L, pool);
    }
    add(L, pool);
    dying->release();

    // Containers and strings: arrays holding strings and nodes, a dictionary of each key kind, strings of
    // text, of a number and empty, and a matrix for the matrix stack functions.
    CCArray *filled = CCArray::create();
    filled->addObject(CCString::create("a"));
    filled->addObject(CCNode::create());
    filled->addObject(filled->objectAtIndex(0));
    addObject(h, pool, filled, "CCArray");
    CCDictionary *named = CCDictionary::create();
    named->setObject(CCString::create("1"), "a");
    named->setObject(filled, "array");
    addObject(h, pool, named, "CCDictionary");
    CCDictionary *numbered = CCDictionary::create();
    numbered->setObject(CCString::create("x"), 12);
    numbered->setObject(CCNode::create(), -1);
    addObject(h, pool, numbered, "CCDictionary");
    addObject(h, pool, CCDictionary::create(), "CCDictionary");
    for (const char *text : {"text", "-12.5", ""}) {
        addObject(h, pool, CCString::create(text), "CCString");
    }
    tolua_pushusertype(L, &g_matrix, "kmMat4");
    add(L, pool);

    // Scenes and transitions (one never shown), actions running on a node of the scene, finished and never
    // run, composites, a script timer, the action manager and a bezier configuration.
    CCScene *waiting = CCScene::create();
    addObject(h, pool, waiting, "CCScene");
    addObject(h, pool, CCTransitionFade::create(0.5f, waiting, ccBLACK), "CCTransitionFade");
    addObject(h, pool, CCTransitionPageTurn::create(0.5f, CCScene::create(), true), "CCTransitionPageTurn");
    CCAction *running = CCMoveBy::create(1, CCPoint(5, 5));
    inScene->runAction(running);
    addObject(h, pool, running, "CCMoveBy");
    CCActionInterval *finished = CCDelayTime::create(0.1f);
    finished->startWithTarget(inScene);
    finished->step(1);
    finished->stop();
    addObject(h, pool, finished, "CCDelayTime");
    addObject(h, pool, CCRotateBy::create(1, 90), "CCRotateBy");
    addObject(h, pool, CCSequence::createWithTwoActions(CCRotateTo::create(1, 9), CCDelayTime::create(1)),
              "CCSequence");
    addObject(h, pool, CCRepeatForever::create(CCScaleBy::create(1, 2)), "CCRepeatForever");
    addObject(h, pool, CCTimer::timerWithScriptHandler(0, 0.1f), "CCTimer");
    addObject(h, pool, CCDirector::sharedDirector()->getActionManager(), "CCActionManager");
    luaL_loadstring(L, "return ccBezierConfig()");
    lua_call(L, 0, 1);
    add(L, pool);

    // Grid and tile effects started on a layer of the scene and never started, a filled point array, call
    // actions holding script functions, and an easing wrapper.
    CCLayerColor *gridded = CCLayerColor::create(ccc4(1, 2, 3, 4), 16, 16);
    h.scene->addChild(gridded);
    CCWaves3D *waves = CCWaves3D::create(1, CCSize(4, 4), 2, 5);
    gridded->runAction(waves);
    addObject(h, pool, waves, "CCWaves3D");
    CCLayerColor *tiled = CCLayerColor::create(ccc4(1, 2, 3, 4), 16, 16);
    h.scene->addChild(tiled);
    CCShuffleTiles *shuffled = CCShuffleTiles::create(1, CCSize(3, 3), 5);
    tiled->runAction(shuffled);
    addObject(h, pool, shuffled, "CCShuffleTiles");
    addObject(h, pool, CCShuffleTiles::create(1, CCSize(2, 2), 1), "CCShuffleTiles");
    addObject(h, pool, CCTurnOffTiles::create(1, CCSize(2, 2)), "CCTurnOffTiles");
    addObject(h, pool, CCFadeOutUpTiles::create(1, CCSize(2, 2)), "CCFadeOutUpTiles");
    addObject(h, pool, CCLens3D::create(1, CCSize(2, 2), CCPoint(1, 1), 3), "CCLens3D");
    addObject(h, pool, CCOrbitCamera::create(1, 1, 0, 0, 90, 0, 0), "CCOrbitCamera");
    CCPointArray *points = CCPointArray::create(3);
    points->addControlPoint(CCPoint(1, 2));
    points->addControlPoint(CCPoint(3, 4));
    addObject(h, pool, points, "CCPointArray");
    addObject(h, pool, CCCatmullRomTo::create(1, points), "CCCatmullRomTo");
    addObject(h, pool, CCEaseElasticOut::create(CCMoveBy::create(1, CCPoint(1, 1))), "CCEaseElasticOut");
    for (const char *code : {"return CCCallFunc:create(function() end)", "return CCCallFuncN:create(function() end)"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }

    // Images (empty, script-owned, and loaded), a centre with a script observer, the shared centre, and the
    // singletons scripts reach by plain push: the GL view, the file utilities, the settings, the application.
    addObject(h, pool, new CCImage(), "CCImage");
    h.made.back()->release();
    CCImage *loaded = new CCImage();
    unsigned char pixels[2 * 2 * 4] = {0, 1, 2, 3, 255, 255, 255, 255, 9, 8, 7, 6, 5, 4, 3, 2};
    loaded->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 2, 2, 8);
    addObject(h, pool, loaded, "CCImage");
    loaded->release();
    for (const char *code : {"return CCImage:new_local()",
                             "local c = CCNotificationCenter:new_local() "
                             "c:registerScriptObserver(nil, function(name) return name end, 'n') return c"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }
    addObject(h, pool, CCNotificationCenter::sharedNotificationCenter(), "CCNotificationCenter");
    addObject(h, pool, CCDirector::sharedDirector()->getTouchDispatcher(), "CCTouchDispatcher");
    tolua_pushusertype(L, CCDirector::sharedDirector()->getOpenGLView(), "CCEGLViewProtocol");
    add(L, pool);
    tolua_pushusertype(L, CCFileUtils::sharedFileUtils(), "CCFileUtils");
    add(L, pool);
    tolua_pushusertype(L, CCUserDefault::sharedUserDefault(), "CCUserDefault");
    add(L, pool);
    tolua_pushusertype(L, CCApplication::sharedApplication(), "CCApplication");
    add(L, pool);

    // A texture of the loaded image, and what is made of it: sprites (one in the scene, one batched), a
    // batch node, a frame, an atlas with its quads view, a render texture.
    CCTexture2D *texture = CCTextureCache::sharedTextureCache()->addUIImage(loaded, "fuzz_lua_bindings");
    if (texture) {
        addObject(h, pool, texture, "CCTexture2D");
        CCSprite *sprite = CCSprite::createWithTexture(texture);
        h.scene->addChild(sprite);
        addObject(h, pool, sprite, "CCSprite");
        CCSpriteBatchNode *batch = CCSpriteBatchNode::createWithTexture(texture, 2);
        batch->addChild(CCSprite::createWithTexture(texture));
        h.scene->addChild(batch);
        addObject(h, pool, batch, "CCSpriteBatchNode");
        addObject(h, pool, static_cast<CCSprite *>(batch->getChildren()->objectAtIndex(0)), "CCSprite");
        addObject(h, pool, CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 1, 1)), "CCSpriteFrame");
        CCTextureAtlas *atlas = CCTextureAtlas::createWithTexture(texture, 2);
        addObject(h, pool, atlas, "CCTextureAtlas");
        luaL_loadstring(L, "return (...):getQuads()");
        h.engine->getLuaStack()->pushCCObject(atlas, "CCTextureAtlas");
        lua_call(L, 1, 1);
        add(L, pool);
    }
    if (CCRenderTexture *target = CCRenderTexture::create(4, 4)) {
        addObject(h, pool, target, "CCRenderTexture");
    }

    // Point lists: of the live array, and of an array that died (its value detached).
    CCPointArray *dyingPoints = new CCPointArray();
    for (CCPointArray *owner : {points, dyingPoints}) {
        luaL_loadstring(L, "return (...):getControlPoints()");
        h.engine->getLuaStack()->pushCCObject(owner, "CCPointArray");
        lua_call(L, 1, 1);
        add(L, pool);
    }
    dyingPoints->release();

    // Widgets: a panel in the scene holding a button and a text field, a slider, a bitmap-font label, and a
    // widget made without init.
    ui::Layout *panel = ui::Layout::create();
    ui::Button *button = ui::Button::create();
    panel->addChild(button);
    panel->addChild(ui::TextField::create());
    h.scene->addChild(panel);
    addObject(h, pool, panel, "Layout");
    addObject(h, pool, button, "Button");
    addObject(h, pool, ui::Slider::create(), "Slider");
    addObject(h, pool, ui::LabelBMFont::create(), "LabelBMFont");
    luaL_loadstring(L, "return Widget:new_local()");
    lua_call(L, 0, 1);
    add(L, pool);

    // Motion streaks (one moving in the scene, one without texture), animation frames and animations (one
    // running, one script-owned frame), the shared animation cache, an atlas node and a character-map label in
    // the scene, cameras, bitmap-font and system-font labels made by create and by new without init, and the
    // names of the font and its page.
    for (const char *text : {"fuzz.fnt", "fuzz_glyphs.png"}) {
        lua_pushstring(L, text);
        add(L, pool);
    }
    CCTexture2D *glyphs = CCTextureCache::sharedTextureCache()->addImage("fuzz_glyphs.png");
    if (!glyphs) {
        std::abort();
    }
    CCMotionStreak *streak = CCMotionStreak::create(0.2f, 1, 4, ccc3(255, 0, 0), glyphs);
    h.scene->addChild(streak);
    streak->setPosition(CCPoint(3, 4));
    addObject(h, pool, streak, "CCMotionStreak");
    addObject(h, pool, CCMotionStreak::create(0.2f, -1, 4, ccc3(0, 0, 255), static_cast<CCTexture2D *>(nullptr)),
              "CCMotionStreak");
    CCSpriteFrame *glyph = CCSpriteFrame::createWithTexture(glyphs, CCRect(0, 0, 4, 4));
    CCAnimationFrame *step = new CCAnimationFrame();
    step->initWithSpriteFrame(glyph, 2, named);
    addObject(h, pool, step, "CCAnimationFrame");
    step->release();
    CCArray *steps = CCArray::create();
    steps->addObject(step);
    CCAnimation *animation = CCAnimation::create(steps, 0.05f, 2);
    animation->addSpriteFrame(CCSpriteFrame::createWithTexture(glyphs, CCRect(4, 0, 4, 4)));
    addObject(h, pool, animation, "CCAnimation");
    CCSprite *animated = CCSprite::createWithSpriteFrame(glyph);
    h.scene->addChild(animated);
    animated->runAction(CCAnimate::create(animation));
    addObject(h, pool, animated, "CCSprite");
    addObject(h, pool, CCAnimation::create(), "CCAnimation");
    addObject(h, pool, CCAnimationCache::sharedAnimationCache(), "CCAnimationCache");
    CCAtlasNode *atlasNode = new CCAtlasNode();
    atlasNode->initWithTexture(glyphs, 4, 4, 3);
    h.scene->addChild(atlasNode);
    addObject(h, pool, atlasNode, "CCAtlasNode");
    atlasNode->release();
    CCLabelAtlas *digits = new CCLabelAtlas();
    digits->initWithString("AB", glyphs, 4, 4, 'A');
    h.scene->addChild(digits);
    addObject(h, pool, digits, "CCLabelAtlas");
    digits->release();
    addObject(h, pool, inScene->getCamera(), "CCCamera");
    CCLabelBMFont *letters = CCLabelBMFont::create("AB\nBA", "fuzz.fnt", 6, kCCTextAlignmentCenter);
    if (!letters) {
        std::abort();
    }
    h.scene->addChild(letters);
    addObject(h, pool, letters, "CCLabelBMFont");
    addObject(h, pool, CCLabelBMFont::create(), "CCLabelBMFont");
    CCLabelTTF *text = CCLabelTTF::create("ab", "Helvetica", 8, CCSize(16, 8), kCCTextAlignmentRight);
    h.scene->addChild(text);
    addObject(h, pool, text, "CCLabelTTF");
    for (const char *code : {"return CCAnimationFrame:new_local()", "return CCCamera:new_local()",
                             "return CCLabelBMFont:new_local()", "return CCLabelTTF:new_local()"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }

    // Tile maps: a map in the scene with its layer and object group, a layer whose map is released, the
    // records of a map (a layer record whose gids are still its own), a TGA tile map; a progress timer, a
    // text field, a touch and a set of it, a boxed integer, the audio engine.
    if (CCTMXTiledMap *map = CCTMXTiledMap::createWithXML(kTmx, g_home.c_str())) {
        h.scene->addChild(map);
        addObject(h, pool, map, "CCTMXTiledMap");
        if (CCTMXLayer *ground = map->layerNamed("ground")) {
            addObject(h, pool, ground, "CCTMXLayer");
        }
        addObject(h, pool, map->objectGroupNamed("g"), "CCTMXObjectGroup");
    }
    if (CCTMXTiledMap *released = CCTMXTiledMap::createWithXML(kTmx, g_home.c_str())) {
        if (CCTMXLayer *ground = released->layerNamed("ground")) {
            ground->releaseMap();
            addObject(h, pool, ground, "CCTMXLayer");
        }
    }
    if (CCTMXMapInfo *info = CCTMXMapInfo::formatWithXML(kTmx, g_home.c_str())) {
        addObject(h, pool, info, "CCTMXMapInfo");
        addObject(h, pool, info->getLayers()->objectAtIndex(0), "CCTMXLayerInfo");
        addObject(h, pool, info->getTilesets()->objectAtIndex(0), "CCTMXTilesetInfo");
    }
    if (CCTileMapAtlas *atlas = CCTileMapAtlas::create("tiles.png", "map.tga", 4, 4)) {
        h.scene->addChild(atlas);
        addObject(h, pool, atlas, "CCTileMapAtlas");
    }
    if (texture) {
        CCProgressTimer *timer = CCProgressTimer::create(CCSprite::createWithTexture(texture));
        h.scene->addChild(timer);
        addObject(h, pool, timer, "CCProgressTimer");
    }
    addObject(h, pool, CCTextFieldTTF::textFieldWithPlaceHolder("x", "Helvetica", 8), "CCTextFieldTTF");
    CCTouch *finger = new CCTouch();
    finger->setTouchInfo(1, 2, 3);
    addObject(h, pool, finger, "CCTouch");
    finger->release();
    CCSet *touches = new CCSet();
    touches->addObject(finger);
    addObject(h, pool, touches, "CCSet");
    touches->release();
    addObject(h, pool, CCInteger::create(3), "CCInteger");
    tolua_pushusertype(L, TernAudio::SimpleAudioEngine::sharedEngine(), "SimpleAudioEngine");
    add(L, pool);

    // Nine-slice sprites (one stretched in the scene, one empty), and each control twice: untouched in the
    // scene, and in the middle of a touch (a finger down inside it, never lifted), the button also with a
    // script handler for every event. Controls made by new_local, one initialised and one not.
    if (CCScale9Sprite *nine = CCScale9Sprite::create("fuzz_glyphs.png", CCRect(0, 0, 8, 8), CCRect(2, 2, 4, 4))) {
        nine->setPreferredSize(CCSize(20, 10));
        h.scene->addChild(nine);
        addObject(h, pool, nine, "CCScale9Sprite");
    }
    addObject(h, pool, CCScale9Sprite::create(), "CCScale9Sprite");
    CCTouch *inside = new CCTouch();
    inside->setTouchInfo(2, 32, 32);
    addObject(h, pool, inside, "CCTouch");
    inside->release();
    const auto control = [&](CCControl *made, const char *type, bool touched) {
        if (!made) {
            return;
        }
        made->setPosition(CCPoint(32, 32));
        h.scene->addChild(made);
        if (touched) {
            made->ccTouchBegan(inside, nullptr);
        }
        addObject(h, pool, made, type);
    };
    for (bool touched : {false, true}) {
        CCControlButton *button = CCControlButton::create("AB", "Helvetica", 8);
        if (button && touched) {
            for (unsigned int event = 1; event <= CCControlEventValueChanged; event <<= 1) {
                luaL_loadstring(L, "return function(_, control, event) return control and control:isEnabled(), event end");
                lua_call(L, 0, 1);
                button->addHandleOfControlEvent(toluafix_ref_function(L, -1, 0), event);
                lua_pop(L, 1);
            }
        }
        control(button, "CCControlButton", touched);
        control(CCControlSlider::create("fuzz_glyphs.png", "fuzz_glyphs.png", "fuzz_glyphs.png"), "CCControlSlider",
                touched);
        control(CCControlColourPicker::create(), "CCControlColourPicker", touched);
        if (texture) {
            control(CCControlSwitch::create(CCSprite::createWithTexture(texture), CCSprite::createWithTexture(texture),
                                            CCSprite::createWithTexture(texture), CCSprite::createWithTexture(texture)),
                    "CCControlSwitch", touched);
            control(CCControlStepper::create(CCSprite::createWithTexture(texture), CCSprite::createWithTexture(texture)),
                    "CCControlStepper", touched);
        }
        control(CCControlPotentiometer::create("fuzz_glyphs.png", "fuzz_glyphs.png", "fuzz_glyphs.png"),
                "CCControlPotentiometer", touched);
    }
    for (const char *code : {"local b = CCControlButton:new_local(); b:init(); return b", "return CCControl:new_local()",
                             "return CCControlSlider:new_local()", "return CCScale9Sprite:new_local()"}) {
        luaL_loadstring(L, code);
        lua_call(L, 0, 1);
        add(L, pool);
    }
    // Menus and items of every kind: a menu in the scene holding a label, a font, an image and a toggle
    // item (one with a script tap handler), an item of each kind outside any menu, an empty image item, a
    // parallax node in the scene with a parallax child, a particle system read from a property list in the
    // scene, a preset, a quad system made by new, a batch node in the scene holding a system, and the
    // property list's name.
    CCMenuItemFont *fontItem = CCMenuItemFont::create("A");
    CCMenuItemLabel *labelItem = CCMenuItemLabel::create(CCLabelBMFont::create("AB", "fuzz.fnt"));
    CCMenuItemImage *imageItem = CCMenuItemImage::create("fuzz_glyphs.png", "fuzz_glyphs.png", "fuzz_glyphs.png");
    CCMenuItemToggle *toggle = CCMenuItemToggle::create(CCMenuItemFont::create("on"));
    toggle->addSubItem(CCMenuItemFont::create("off"));
    CCMenu *menu = CCMenu::create();
    for (CCMenuItem *menuItem : {static_cast<CCMenuItem *>(fontItem), static_cast<CCMenuItem *>(labelItem),
                                 static_cast<CCMenuItem *>(imageItem), static_cast<CCMenuItem *>(toggle)}) {
        if (menuItem) {
            menu->addChild(menuItem);
        }
    }
    h.scene->addChild(menu);
    addObject(h, pool, menu, "CCMenu");
    addObject(h, pool, fontItem, "CCMenuItemFont");
    if (labelItem) {
        addObject(h, pool, labelItem, "CCMenuItemLabel");
    }
    if (imageItem) {
        addObject(h, pool, imageItem, "CCMenuItemImage");
    }
    addObject(h, pool, toggle, "CCMenuItemToggle");
    luaL_loadstring(L, "(...):registerScriptTapHandler(function(tag, item) return tag end)");
    h.engine->getLuaStack()->pushCCObject(fontItem, "CCMenuItemFont");
    lua_call(L, 1, 0);
    addObject(h, pool, CCMenuItemSprite::create(CCSprite::createWithTexture(glyphs), CCSprite::createWithTexture(glyphs)),
              "CCMenuItemSprite");
    if (CCMenuItemAtlasFont *atlasItem = CCMenuItemAtlasFont::create("AB", "fuzz_glyphs.png", 4, 4, 'A')) {
        addObject(h, pool, atlasItem, "CCMenuItemAtlasFont");
    }
    addObject(h, pool, CCMenuItemImage::create(), "CCMenuItemImage");
    CCParallaxNode *parallax = CCParallaxNode::create();
    parallax->addChild(CCSprite::createWithTexture(glyphs), 1, CCPoint(0.5f, 0.5f), CCPoint(1, 2));
    h.scene->addChild(parallax);
    addObject(h, pool, parallax, "CCParallaxNode");
    lua_pushstring(L, "fuzz.plist");
    add(L, pool);
    if (CCParticleSystemQuad *fountain = CCParticleSystemQuad::create("fuzz.plist")) {
        h.scene->addChild(fountain);
        addObject(h, pool, fountain, "CCParticleSystemQuad");
    }
    addObject(h, pool, CCParticleSun::create(), "CCParticleSun");
    luaL_loadstring(L, "return CCParticleSystemQuad:new_local()");
    lua_call(L, 0, 1);
    add(L, pool);
    CCParticleBatchNode *particles = CCParticleBatchNode::createWithTexture(glyphs, 8);
    particles->addChild(CCParticleSystemQuad::create("fuzz.plist"));
    h.scene->addChild(particles);
    addObject(h, pool, particles, "CCParticleBatchNode");
    // Containers, layout parameters, rich text and a component: a list with an item and a page view with a
    // page in a touch group in the scene, a scroll view, a relative parameter, a rich text with a text
    // element, an attribute component.
    ui::TouchGroup *group = ui::TouchGroup::create();
    ui::ListView *list = ui::ListView::create();
    list->pushBackCustomItem(ui::Button::create());
    ui::PageView *pages = ui::PageView::create();
    pages->addPage(ui::Layout::create());
    group->addWidget(list);
    group->addWidget(pages);
    h.scene->addChild(group);
    addObject(h, pool, group, "TouchGroup");
    addObject(h, pool, list, "ListView");
    addObject(h, pool, pages, "PageView");
    addObject(h, pool, ui::ScrollView::create(), "ScrollView");
    addObject(h, pool, ui::RelativeLayoutParameter::create(), "UIRelativeLayoutParameter");
    ui::RichText *rich = ui::RichText::create();
    ui::RichElementText *run = ui::RichElementText::create(1, ccc3(1, 2, 3), 255, "ab", "Helvetica", 8);
    rich->pushBackElement(run);
    addObject(h, pool, rich, "RichText");
    addObject(h, pool, run, "RichElementText");
    addObject(h, pool, extension::CCComAttribute::create(), "CCComAttribute");
    // Edit boxes, scroll and table views and components: a box in the scene with a script handler and one
    // never initialised, a scroll view in the scene with a child and a scroll handler, a table view in the
    // scene whose Lua data source lays out three cells (one of them), a free cell, views never initialised,
    // a component held by a node in the scene and a free one.
    luaL_loadstring(L, R"lua(
        local scene = ...
        local box = CCEditBox:create(CCSize(40, 16), CCScale9Sprite:create())
        box:setPosition(CCPoint(32, 32))
        scene:addChild(box)
        box:registerScriptEditBoxHandler(function(event, sender) return sender and sender:getText() end)
        local view = CCScrollView:create(CCSize(40, 40))
        view:addChild(CCNode:create(), 1, 2)
        scene:addChild(view)
        view:registerScriptHandler(function() return 0 end, CCScrollView.kScrollViewScroll)
        local tv = CCTableView:create(CCSize(40, 60))
        tv:registerScriptHandler(function() return 3 end, CCTableView.kNumberOfCellsInTableView)
        tv:registerScriptHandler(function() return 20, 40 end, CCTableView.kTableCellSizeForIndex)
        tv:registerScriptHandler(function(t) return t:dequeueCell() or CCTableViewCell:new() end,
                                 CCTableView.kTableCellSizeAtIndex)
        tv:registerScriptHandler(function(t, cell) return cell:getIdx() end, CCTableView.kTableCellTouched)
        tv:reloadData()
        scene:addChild(tv)
        return box, CCEditBox:new_local(), view, tv, tv:cellAtIndex(0), CCTableViewCell:new(),
               CCScrollView:new_local(), CCTableView:new_local()
    )lua");
    h.engine->getLuaStack()->pushCCObject(h.scene, "CCScene");
    lua_call(L, 1, 8);
    for (int i = -8; i < 0; ++i) {
        lua_pushvalue(L, i);
        add(L, pool);
    }
    lua_pop(L, 8);
    CCNode *holder = CCNode::create();
    CCComponent *held = CCComponent::create();
    held->setName("c");
    holder->addComponent(held);
    h.scene->addChild(holder);
    addObject(h, pool, holder, "CCNode");
    addObject(h, pool, held, "CCComponent");
    addObject(h, pool, CCComponent::create(), "CCComponent");

    // A timeline action playing over a node in the scene, its timeline with an event key frame, and the
    // shared timeline cache and node reader.
    studio::timeline::EventFrame *event = studio::timeline::EventFrame::create();
    event->setEvent("e");
    studio::timeline::Timeline *track = studio::timeline::Timeline::create();
    track->setActionTag(7);
    track->addFrame(event);
    studio::timeline::ActionTimeline *playing = studio::timeline::ActionTimeline::create();
    playing->setDuration(10);
    playing->addTimeline(track);
    CCNode *tree = CCNode::create();
    tree->setUserObject(studio::timeline::TimelineActionData::create(7));
    h.scene->addChild(tree);
    tree->runAction(playing);
    playing->gotoFrameAndPlay(0);
    addObject(h, pool, playing, "ActionTimeline");
    addObject(h, pool, track, "Timeline");
    addObject(h, pool, event, "Frame");
    addObject(h, pool, studio::timeline::ActionTimelineCache::getInstance(), "ActionTimelineCache");
    addObject(h, pool, studio::timeline::NodeReader::getInstance(), "NodeReader");
}

} // namespace

// Text labels go through fontconfig, which keeps its patterns behind offsets rather than pointers: the
// leak checker cannot see that they are still held.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Before the first input and before the fuzzer starts a thread of its own: the environment is changed
// only here.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Sounds go to no device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Harness &h = harness();
    lua_State *L = h.L;
    const int top = lua_gettop(L);
    CCPoolManager::sharedPoolManager()->push();
    lua_rawgeti(L, LUA_REGISTRYINDEX, h.driver);
    lua_pushlstring(L, reinterpret_cast<const char *>(data), size);
    pushPool(h);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        std::fprintf(stderr, "fuzz_lua_bindings: driver failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_settop(L, top);
    CCPoolManager::sharedPoolManager()->pop();

    // One frame, then the scene is emptied for the next input (the director may run another scene now).
    h.clock.advance(1.0 / 30);
    CCDirector::sharedDirector()->mainLoop();
    if (CCScene *running = CCDirector::sharedDirector()->getRunningScene()) {
        running->removeAllChildrenWithCleanup(true);
    }
    h.scene->removeAllChildrenWithCleanup(true);
    // A script can tie objects into a cycle of references (a node its own user object, an array holding
    // itself) that reference counts never free, as it can retain them: the cycles through the pool's
    // objects are cut, and the pool let go.
    for (CCObject *object : h.made) {
        if (CCNode *node = dynamic_cast<CCNode *>(object)) {
            node->setUserObject(nullptr);
            node->removeAllChildrenWithCleanup(true);
        } else if (CCArray *array = dynamic_cast<CCArray *>(object)) {
            array->removeAllObjects();
        } else if (CCDictionary *dictionary = dynamic_cast<CCDictionary *>(object)) {
            dictionary->removeAllObjects();
        } else if (CCSet *set = dynamic_cast<CCSet *>(object)) {
            set->removeAllObjects();
        }
        object->release();
    }
    h.made.clear();
    // Actions the calls left running go with the input.
    CCDirector::sharedDirector()->getActionManager()->removeAllActions();
    // Matrices the calls pushed would pile up over the run: the stacks start afresh with the projection.
    kmGLFreeAll();
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
    while (!host::ui::Window::main().subviews().empty()) {
        host::ui::Window::main().subviews().back()->removeFromSuperview();
    }
    // The class-wide font of menu items goes back to its start, so that each input's items start alike.
    CCMenuItemFont::setFontSize(32);
    CCMenuItemFont::setFontName("Marker Felt");
    // Animations the calls filed go with the cache; the next input's pool makes a new one.
    CCAnimationCache::purgeSharedAnimationCache();
    // Observers the calls added to the shared centre go with it; the next input's pool makes a new one.
    CCNotificationCenter::purgeNotificationCenter();
    // Script timers the calls started would pile up over the run; the director's own updates stay.
    CCDirector::sharedDirector()->getScheduler()->unscheduleAllWithMinPriority(INT_MAX);
    // The leak check cannot see into the Lua heap: everything the input left must be gone. A member view
    // keeps the value it lies in until the view itself is freed, a cycle after its finalizer ran, so a
    // chain of views takes a few cycles.
    for (int quiet = 0, cycles = 0; quiet < 2 && cycles < 32; ++cycles) {
        const int before = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        const int after = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
        quiet = after < before ? 0 : quiet + 1;
    }
    return 0;
}
