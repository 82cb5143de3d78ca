// The developer layer's test base: a temporary bundle (its Info.plist written by the test) and a
// temporary home, the loopback developer server, the network up over Wi-Fi, the phone profile, and
// the layer's shared records emptied. Log lines of the layer are collected, its diagnostic lines too: the
// log is at the debug level.
#pragma once

#include "DeveloperServer.h"
#include "support/DebugLogLevel.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <mutex>
#include <string>
#include <vector>

// A JSON text the layer wrote, parsed (a failed expectation when it does not parse).
Json::Value parseJsonText(const std::string &text);

class CorvelTestBase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <bundle>/Info.plist with `entries` (XML of key and value elements) inside the top
    // dictionary, and makes the layer read it again.
    void writeInfoPlist(const std::string &entries);
    // The entries of a complete configuration pointing at the loopback server.
    std::string standardEntries() const;
    // writeInfoPlist(standardEntries() + extra) and initData.
    void configure(const std::string &extra = std::string());

    // Writes a file under the home's Documents directory (parents made).
    void writeDocument(const std::string &relative, const std::string &content);

    std::vector<std::string> logLines() const;
    bool logged(const std::string &line) const;
    bool logMentions(const std::string &text) const;

    std::string root;
    std::string bundleDir;
    std::string homeDir;
    devserver::DeveloperServer server;

private:
    testsupport::DebugLogLevel m_debugLevel;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
