/*
 * Buffers native events between threads and passes platform answers on to the game manager.
 * Producers append to the queue under the mutex, and each poll moves one event into a shared
 * record whose address is returned. The handler table is separate from the queue and takes no
 * lock, so it depends on staying on one thread.
 */
#include "platform/CorvelPlatform.h"

#include <utility>

#include "GameManager.h"
#include "script_support/CCScriptSupport.h"

std::deque<PlatformEventInfo> CorvelPlatform::m_allEvent;
PlatformEventInfo CorvelPlatform::m_currentEvent;
Mutex CorvelPlatform::s_eventMutex;
std::map<CORVEL_PLATFORM_EVENT, int> CorvelPlatform::m_scriptDispatchTable;
bool CorvelPlatform::s_isInit = false;

void CorvelPlatform::Init()
{
    s_isInit = true;
    registerNativeClasses();
}

void CorvelPlatform::Destroy()
{
    s_isInit = false;
}

void CorvelPlatform::AddNativeEvent(int eventType, const std::string &paramCode)
{
    // The event and its copy of the text are built before locking, so the mutex covers only the
    // push.
    PlatformEventInfo event;
    event.eventType = eventType;
    event.paramCode = paramCode;
    MutexLock lock(s_eventMutex);
    m_allEvent.push_back(std::move(event));
}

PlatformEventInfo *CorvelPlatform::GetCurrentEvent()
{
    MutexLock lock(s_eventMutex);
    if (m_allEvent.empty()) {
        return nullptr;
    }
    m_currentEvent.eventType = m_allEvent.front().eventType;
    // The swap hands the payload over without copying it; the record's previous text goes into the
    // front element and is freed by pop_front.
    m_currentEvent.paramCode.swap(m_allEvent.front().paramCode);
    m_allEvent.pop_front();
    return &m_currentEvent;
}

void CorvelPlatform::registerScriptHandler(CORVEL_PLATFORM_EVENT kind, int handler)
{
    unregisterScriptHandler(kind);
    m_scriptDispatchTable[kind] = handler;
}

void CorvelPlatform::unregisterScriptHandler(CORVEL_PLATFORM_EVENT kind)
{
    const int handler = dispatchScriptHandlerforEvent(kind);
    if (handler == 0) {
        return;
    }
    // Erased before the engine releases the handler, so the table never holds a released id;
    // without an engine only the entry goes.
    m_scriptDispatchTable.erase(kind);
    if (tern2d::CCScriptEngineProtocol *engine = tern2d::CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(handler);
    }
}

int CorvelPlatform::dispatchScriptHandlerforEvent(CORVEL_PLATFORM_EVENT kind)
{
    const auto it = m_scriptDispatchTable.find(kind);
    return it != m_scriptDispatchTable.end() ? it->second : 0;
}

void CorvelPlatform::onLoginSuccess(std::string roleId, std::string roleName, std::string loginSign)
{
    GameManager::GetSingleton().requestLogin(roleId.c_str(), roleName.c_str(), loginSign.c_str());
}

void CorvelPlatform::onProductConfigResults(std::string text)
{
    GameManager::GetSingleton().readProductJson(text);
}

void CorvelPlatform::roleNameCheckResult(std::string name, int result)
{
    GameManager::GetSingleton().roleNameCheckResult(name.c_str(), result);
}
