// Test scaffolding for code that reads the app's home and the process's time zone: a temporary bundle
// and home directory set as the app's paths (the standard defaults read from there), and the TZ
// variable, each put back as it was when the guard goes.
#pragma once

#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace testsupport {

class ScopedAppHome
{
public:
    // Makes <root>/bundle/ and <root>/home/ under a new /tmp directory and sets them as the app's paths.
    ScopedAppHome()
    {
        char pattern[] = "/tmp/vantor-home-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_root = pattern;
        m_bundle = m_root + "/bundle/";
        m_home = m_root + "/home/";
        std::filesystem::create_directories(m_bundle);
        std::filesystem::create_directories(m_home);
        host::AppPaths::set(m_bundle, m_home);
        host::UserDefaultsStore::standard().reload();
    }
    ~ScopedAppHome()
    {
        host::AppPaths::set("", "");
        host::UserDefaultsStore::standard().reload();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScopedAppHome(const ScopedAppHome &) = delete;
    ScopedAppHome &operator=(const ScopedAppHome &) = delete;

    const std::string &root() const { return m_root; }
    const std::string &bundle() const { return m_bundle; } // ends in "/"
    const std::string &home() const { return m_home; }     // ends in "/"

private:
    std::string m_root, m_bundle, m_home;
};

class ScopedTimeZone
{
public:
    ScopedTimeZone()
    {
        if (const char *tz = std::getenv("TZ")) {
            m_saved = tz;
            m_had = true;
        }
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

    static void set(const char *zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

} // namespace testsupport
