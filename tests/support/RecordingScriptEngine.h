// A script engine for tests: records every call the engine makes into scripts and answers scripted values.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "script_support/CCScriptSupport.h"

namespace testsupport {

// One argument as passed. A C string is kept as text; a null C string and every object pointer are kept as
// `const void*` (the pointer as the interface's parameter type holds it).
using ScriptArg = std::variant<int, float, bool, std::string, const void *>;

struct ScriptCall
{
    std::string name; // the operation, e.g. "executeNodeEvent"
    std::vector<ScriptArg> args;

    // Typed access; a wrong type throws std::bad_variant_access, which fails the test.
    int intArg(std::size_t i) const { return std::get<int>(args.at(i)); }
    float floatArg(std::size_t i) const { return std::get<float>(args.at(i)); }
    bool boolArg(std::size_t i) const { return std::get<bool>(args.at(i)); }
    std::string textArg(std::size_t i) const { return std::get<std::string>(args.at(i)); }
    const void *pointerArg(std::size_t i) const { return std::get<const void *>(args.at(i)); }
};

// Operations are recorded under their own names with their arguments in order: "removeScriptObjectByCCObject",
// "removeScriptHandler", "reallocateScriptHandler", "executeString", "executeScriptFile",
// "executeGlobalFunction", "executeNodeEvent", "executeMenuItemEvent", "executeNotificationEvent",
// "executeCallFuncActionEvent", "executeSchedule", "executeLayerTouchesEvent", "executeLayerTouchEvent",
// "executeLayerKeypadEvent", "executeAccelerometerEvent", "executeEvent", "executeEventWithArgs",
// "handleAssert", "parseConfig" (type as int, then the text). getScriptType is a constant query asked by
// every dying object and is not recorded.
//
// Results, first that applies: the reaction set with onCall, the next queued result, the value set with
// setResult, else 0 (false), except reallocateScriptHandler, which by default answers fresh ids from 1001.
class RecordingScriptEngine : public tern2d::CCScriptEngineProtocol
{
public:
    using Reaction = std::function<int(const ScriptCall &)>;

    explicit RecordingScriptEngine(tern2d::ccScriptType type = tern2d::kScriptTypeLua) : type(type) {}

    // ---- Looking at the log ----
    const std::vector<ScriptCall> &calls() const { return recorded; }
    std::vector<ScriptCall> callsNamed(const std::string &name) const;
    std::size_t count(const std::string &name) const;
    void clear() { recorded.clear(); }
    // The calls as text, e.g. "executeNodeEvent(root, 0)", optionally only those named `name`. Pointers
    // print as their label, "null", or "ptr" when unlabelled; floats with %g.
    std::vector<std::string> log(const std::string &name = "") const;
    static std::string describe(const ScriptCall &call, const std::map<const void *, std::string> &labels = {});
    // Names a pointer in log(); give it the type the interface passes (CCNode*, CCLayer*, ...).
    void label(const void *pointer, const std::string &name) { labels[pointer] = name; }

    // ---- Scripting the answers ----
    void setResult(const std::string &name, int value) { results[name] = value; }
    void queueResult(const std::string &name, int value) { queued[name].push_back(value); }
    // Runs after the call is recorded; may call back into the engine under test.
    void onCall(const std::string &name, Reaction reaction) { reactions[name] = std::move(reaction); }

    // ---- CCScriptEngineProtocol ----
    tern2d::ccScriptType getScriptType() override { return type; }
    void removeScriptObjectByCCObject(tern2d::CCObject *object) override;
    void removeScriptHandler(int handler) override;
    int reallocateScriptHandler(int handler) override;
    int executeString(const char *source) override;
    int executeScriptFile(const char *path) override;
    int executeGlobalFunction(const char *name) override;
    int executeNodeEvent(tern2d::CCNode *node, int event) override;
    int executeMenuItemEvent(tern2d::CCMenuItem *menuItem) override;
    int executeNotificationEvent(tern2d::CCNotificationCenter *center, const char *name) override;
    int executeCallFuncActionEvent(tern2d::CCCallFunc *action, tern2d::CCObject *target) override;
    int executeSchedule(int handler, float seconds, tern2d::CCNode *node) override;
    int executeLayerTouchesEvent(tern2d::CCLayer *layer, int event, tern2d::CCSet *touches) override;
    int executeLayerTouchEvent(tern2d::CCLayer *layer, int event, tern2d::CCTouch *touch) override;
    int executeLayerKeypadEvent(tern2d::CCLayer *layer, int event) override;
    int executeAccelerometerEvent(tern2d::CCLayer *layer, tern2d::CCAcceleration *acceleration) override;
    int executeEvent(int handler, const char *eventName, tern2d::CCObject *source,
                     const char *sourceClassName) override;
    int executeEventWithArgs(int handler, tern2d::CCArray *args) override;
    bool handleAssert(const char *message) override;
    bool parseConfig(tern2d::ConfigType configType, const std::string &text) override;

private:
    int record(const std::string &name, std::vector<ScriptArg> args, int fallback = 0);

    tern2d::ccScriptType type;
    std::vector<ScriptCall> recorded;
    std::map<const void *, std::string> labels;
    std::map<std::string, int> results;
    std::map<std::string, std::deque<int>> queued;
    std::map<std::string, Reaction> reactions;
    int lastReallocatedHandler = 1000;
};

// Installs a new RecordingScriptEngine for the scope and removes it at the end (the manager owns it).
class ScopedRecordingEngine
{
public:
    explicit ScopedRecordingEngine(tern2d::ccScriptType type = tern2d::kScriptTypeLua);
    ~ScopedRecordingEngine();
    ScopedRecordingEngine(const ScopedRecordingEngine &) = delete;
    ScopedRecordingEngine &operator=(const ScopedRecordingEngine &) = delete;

    RecordingScriptEngine *get() const { return engine; }
    RecordingScriptEngine *operator->() const { return engine; }
    RecordingScriptEngine &operator*() const { return *engine; }

private:
    RecordingScriptEngine *engine;
};

} // namespace testsupport
