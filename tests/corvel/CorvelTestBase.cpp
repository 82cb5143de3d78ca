/*
 * Gives each test its own directory tree under /tmp and brings the process-wide stores, records
 * and queues to a known state before and after it. Setup points the path lookup at the new tree
 * before it reloads anything, and teardown waits for background work before it clears anything.
 * The helpers write files into that tree, and the log sink fills a list that the query methods
 * read as a copy.
 */
#include "CorvelTestBase.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVLog.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "net/NetworkState.h"
#include "platform/linux/CCInfoPlist.h"

#include <cstdlib>
#include <json/reader.h>
#include <sstream>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

Json::Value parseJsonText(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    // An EXPECT, since ASSERT needs a void function: on bad text the test is marked failed but
    // goes on with whatever `value` holds.
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << text;
    return value;
}

void CorvelTestBase::SetUp()
{
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vantor-corvel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    bundleDir = root + "/bundle";
    homeDir = root + "/home";
    fs::create_directories(bundleDir);
    fs::create_directories(homeDir);
    // The paths come before the reloads below, so that what those look up through them is found in
    // the new tree.
    host::AppPaths::set(bundleDir, homeDir);
    host::UserDefaultsStore::standard().reload();
    tern2d::CCInfoPlist::reload();
    host::DeviceProfile::reset();
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    host::MainQueue::shared().bindToCurrentThread();
    host::MainQueue::shared().clear();
    CVCommonData::sharedInstance()->reset();
    CVUserSession::sharedInstance()->reset();
    // The sink captures `this`, so it must be taken out before the fixture is destroyed.
    CVSetLogSink([this](const std::string &line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.push_back(line);
    });
}

void CorvelTestBase::TearDown()
{
    // Waiting comes first: work still running could log through the sink or refill the records
    // after their reset.
    host::GlobalQueue::shared().waitUntilIdle();
    host::MainQueue::shared().clear();
    CVSetLogSink(nullptr);
    CVCommonData::sharedInstance()->reset();
    CVUserSession::sharedInstance()->reset();
    host::NetworkState::clearOverride();
    host::DeviceProfile::reset();
    tern2d::CCInfoPlist::reload();
    host::UserDefaultsStore::standard().reload();
    fs::remove_all(root);
}

void CorvelTestBase::writeInfoPlist(const std::string &entries)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reload. `entries` goes in unescaped.
    std::ofstream(bundleDir + "/Info.plist", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n<dict>\n"
        << entries << "</dict>\n</plist>\n";
    tern2d::CCInfoPlist::reload();
}

std::string CorvelTestBase::standardEntries() const
{
    return "<key>Platform_Host</key><string>127.0.0.1</string>\n"
           "<key>Platform_Port</key><integer>" +
           std::to_string(server.port()) +
           "</integer>\n"
           "<key>GameSet</key><dict>"
           "<key>gameCode</key><string>vt</string>"
           "<key>site</key><string>cn01</string>"
           "<key>channel</key><string>appstore</string>"
           "<key>appVersion</key><string>1.2.0</string>"
           "</dict>\n"
           "<key>TzAppKey</key><string>app-key-1</string>\n"
           "<key>SDK Version</key><string>2.1</string>\n";
}

void CorvelTestBase::configure(const std::string &extra)
{
    writeInfoPlist(standardEntries() + extra);
    CVCommonData::sharedInstance()->initData();
}

void CorvelTestBase::writeDocument(const std::string &relative, const std::string &content)
{
    // An absolute `relative` would replace the documents directory instead of being joined to it.
    const fs::path path = fs::path(host::AppPaths::documentsDir()) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> CorvelTestBase::logLines() const
{
    std::lock_guard<std::mutex> lock(m_logMutex);
    return m_log;
}

bool CorvelTestBase::logged(const std::string &line) const
{
    // The loop walks a copy, so the lock is not held while comparing; only a whole line counts as
    // a match.
    for (const std::string &each : logLines()) {
        if (each == line)
            return true;
    }
    return false;
}

bool CorvelTestBase::logMentions(const std::string &text) const
{
    for (const std::string &each : logLines()) {
        if (each.find(text) != std::string::npos)
            return true;
    }
    return false;
}
