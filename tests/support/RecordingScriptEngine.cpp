/*
 * Logs the calls made through the script engine interface and gives each a scripted answer. The
 * overrides only pack their arguments into ScriptArg values and hand them to record(), which
 * appends the call and then picks the result, so logging and answering rules live in one place.
 * The bool operations turn that integer into true when it is not zero. Calls can be read back as
 * values or, through describe(), as text with labelled pointers. The scoped guard at the end puts
 * an engine into the shared manager and takes it out again.
 */
#include "support/RecordingScriptEngine.h"

#include <cstdio>
#include <utility>

using namespace tern2d;

namespace testsupport {

namespace {

// Copies the characters, so the log does not depend on the caller's buffer. Null is stored as a
// null pointer, which keeps it distinct from "".
ScriptArg text(const char *value)
{
    if (!value) {
        return static_cast<const void *>(nullptr);
    }
    return std::string(value);
}

// Fixes the type to const void* before the variant picks an alternative. The pointer is kept for
// comparing and labelling only; the object may be gone when the log is read.
ScriptArg pointer(const void *value)
{
    return value;
}

} // namespace

std::vector<ScriptCall> RecordingScriptEngine::callsNamed(const std::string &name) const
{
    std::vector<ScriptCall> out;
    for (const ScriptCall &call : recorded) {
        if (call.name == name) {
            out.push_back(call);
        }
    }
    return out;
}

// Counts in place, without the copies callsNamed() makes.
std::size_t RecordingScriptEngine::count(const std::string &name) const
{
    std::size_t n = 0;
    for (const ScriptCall &call : recorded) {
        n += call.name == name ? 1 : 0;
    }
    return n;
}

// Handler 5, 0.5 seconds and an unlabelled node print as "executeSchedule(5, 0.5, ptr)".
std::string RecordingScriptEngine::describe(const ScriptCall &call, const std::map<const void *, std::string> &labels)
{
    std::string out = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        const ScriptArg &arg = call.args[i];
        if (const int *v = std::get_if<int>(&arg)) {
            out += std::to_string(*v);
        } else if (const float *f = std::get_if<float>(&arg)) {
            char buffer[32];
            // %g keeps six significant digits and drops trailing zeros, so 2.0 prints as "2" and
            // nearly equal floats may print alike; floatArg() gives the exact value.
            std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(*f));
            out += buffer;
        } else if (const bool *b = std::get_if<bool>(&arg)) {
            out += *b ? "true" : "false";
        } else if (const std::string *s = std::get_if<std::string>(&arg)) {
            // The quotes tell the text "null" from a null pointer, which prints bare.
            out += "\"" + *s + "\"";
        } else {
            const void *p = std::get<const void *>(arg);
            auto found = labels.find(p);
            // Labels are looked up first, so even a null pointer can be given one.
            out += found != labels.end() ? found->second : (p ? "ptr" : "null");
        }
    }
    return out + ")";
}

std::vector<std::string> RecordingScriptEngine::log(const std::string &name) const
{
    std::vector<std::string> out;
    for (const ScriptCall &call : recorded) {
        if (name.empty() || call.name == name) {
            out.push_back(describe(call, labels));
        }
    }
    return out;
}

// Returns the first answer that applies. Since a reaction returns early, results queued under the
// same name are left unused while it is set.
int RecordingScriptEngine::record(const std::string &name, std::vector<ScriptArg> args, int fallback)
{
    ScriptCall call{name, std::move(args)};
    // The log gets a copy; the local call stays valid for the reaction even if nested calls grow
    // the log or the reaction clears it.
    recorded.push_back(call);

    auto reaction = reactions.find(name);
    if (reaction != reactions.end()) {
        // A copy: the reaction may replace itself or re-enter the engine.
        Reaction react = reaction->second;
        return react(call);
    }
    auto queue = queued.find(name);
    // A used-up queue stays in the map, hence the empty test. With 3 and 4 queued and setResult 9,
    // four calls answer 3, 4, 9, 9.
    if (queue != queued.end() && !queue->second.empty()) {
        int value = queue->second.front();
        queue->second.pop_front();
        return value;
    }
    auto result = results.find(name);
    return result != results.end() ? result->second : fallback;
}

void RecordingScriptEngine::removeScriptObjectByCCObject(CCObject *object)
{
    // A reaction set for this name still runs, but its result is dropped, as the operation returns
    // nothing.
    record("removeScriptObjectByCCObject", {pointer(object)});
}

void RecordingScriptEngine::removeScriptHandler(int handler)
{
    record("removeScriptHandler", {handler});
}

int RecordingScriptEngine::reallocateScriptHandler(int handler)
{
    // The counter moves on before record() chooses, so a scripted answer uses up an id too: with 7
    // queued first, the answers are 7, then 1002.
    return record("reallocateScriptHandler", {handler}, ++lastReallocatedHandler);
}

int RecordingScriptEngine::executeString(const char *source)
{
    return record("executeString", {text(source)});
}

int RecordingScriptEngine::executeScriptFile(const char *path)
{
    return record("executeScriptFile", {text(path)});
}

int RecordingScriptEngine::executeGlobalFunction(const char *name)
{
    return record("executeGlobalFunction", {text(name)});
}

int RecordingScriptEngine::executeNodeEvent(CCNode *node, int event)
{
    return record("executeNodeEvent", {pointer(node), event});
}

int RecordingScriptEngine::executeMenuItemEvent(CCMenuItem *menuItem)
{
    return record("executeMenuItemEvent", {pointer(menuItem)});
}

int RecordingScriptEngine::executeNotificationEvent(CCNotificationCenter *center, const char *name)
{
    return record("executeNotificationEvent", {pointer(center), text(name)});
}

int RecordingScriptEngine::executeCallFuncActionEvent(CCCallFunc *action, CCObject *target)
{
    return record("executeCallFuncActionEvent", {pointer(action), pointer(target)});
}

int RecordingScriptEngine::executeSchedule(int handler, float seconds, CCNode *node)
{
    // Handler and seconds keep their own types in the log, so read them with intArg(0) and
    // floatArg(1).
    return record("executeSchedule", {handler, seconds, pointer(node)});
}

int RecordingScriptEngine::executeLayerTouchesEvent(CCLayer *layer, int event, CCSet *touches)
{
    return record("executeLayerTouchesEvent", {pointer(layer), event, pointer(touches)});
}

int RecordingScriptEngine::executeLayerTouchEvent(CCLayer *layer, int event, CCTouch *touch)
{
    return record("executeLayerTouchEvent", {pointer(layer), event, pointer(touch)});
}

int RecordingScriptEngine::executeLayerKeypadEvent(CCLayer *layer, int event)
{
    return record("executeLayerKeypadEvent", {pointer(layer), event});
}

int RecordingScriptEngine::executeAccelerometerEvent(CCLayer *layer, CCAcceleration *acceleration)
{
    return record("executeAccelerometerEvent", {pointer(layer), pointer(acceleration)});
}

int RecordingScriptEngine::executeEvent(int handler, const char *eventName, CCObject *source,
                                        const char *sourceClassName)
{
    return record("executeEvent", {handler, text(eventName), pointer(source), text(sourceClassName)});
}

int RecordingScriptEngine::executeEventWithArgs(int handler, CCArray *args)
{
    return record("executeEventWithArgs", {handler, pointer(args)});
}

bool RecordingScriptEngine::handleAssert(const char *message)
{
    // Answers false unless a test scripts a nonzero result.
    return record("handleAssert", {text(message)}) != 0;
}

bool RecordingScriptEngine::parseConfig(ConfigType configType, const std::string &configText)
{
    // The enum is cast because ScriptArg has no alternative for it; read it back with intArg(0).
    return record("parseConfig", {static_cast<int>(configType), configText}) != 0;
}

// The manager takes over the engine, so the guard keeps a plain pointer and does not delete it.
ScopedRecordingEngine::ScopedRecordingEngine(ccScriptType type)
    : engine(new RecordingScriptEngine(type))
{
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
}

ScopedRecordingEngine::~ScopedRecordingEngine()
{
    CCScriptEngineManager *manager = CCScriptEngineManager::sharedManager();
    // Only this guard's own engine is removed. If the test installed another meanwhile, that one
    // stays; the stored pointer is compared, not dereferenced.
    if (manager->getScriptEngine() == engine) {
        manager->removeScriptEngine();
    }
}

} // namespace testsupport
