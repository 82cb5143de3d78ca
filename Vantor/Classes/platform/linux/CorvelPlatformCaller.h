// A holder of three platform texts with platform callbacks that do nothing. No native code calls it;
// scripts reach its class methods by name through CCLuaObjcBridge (registerNativeClass). Main thread only.
#pragma once

#include <string>

class CorvelPlatformCaller
{
public:
    // The shared instance, made on first use with all three texts empty.
    static CorvelPlatformCaller *sharedCorvelPlatFormCaller();
    // Frees the shared instance; the next sharedCorvelPlatFormCaller makes a new one.
    static void destroy();
    // Makes "sharedCorvelPlatFormCaller" and "destroy" callable by name.
    static void registerNativeClass();

    const char *getGameAreas() const { return m_gameAreas.c_str(); }
    const char *getResPath() const { return m_resPath.c_str(); }
    const char *getProductConfigs() const { return m_productConfigs.c_str(); }

    void onOpenMemberCenter() {}
    void onAreaSelected(int) {}
    void onPromoteCode(int) {}
    void onBuyToys(const char *) {}
    void onPay(const char *) {}

    const std::string &gameAreas() const { return m_gameAreas; }
    void setGameAreas(const std::string &text) { m_gameAreas = text; }
    const std::string &resPath() const { return m_resPath; }
    void setResPath(const std::string &text) { m_resPath = text; }
    const std::string &productConfigs() const { return m_productConfigs; }
    void setProductConfigs(const std::string &text) { m_productConfigs = text; }

private:
    CorvelPlatformCaller() = default;

    std::string m_gameAreas;
    std::string m_resPath;
    std::string m_productConfigs;

    static CorvelPlatformCaller *s_shared;
};
