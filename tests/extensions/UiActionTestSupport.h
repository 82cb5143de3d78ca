#pragma once

// What the UI animation tests share: an interval action that records the times its update receives and
// can answer a reverse or not, and a fixture that drains the autorelease pool.
#include <gtest/gtest.h>

#include <vector>

#include "actions/CCActionInterval.h"
#include "cocoa/CCAutoreleasePool.h"

namespace uiactiontest {

class ProbeAction : public tern2d::CCActionInterval
{
public:
    // Lasts one second; its reverse is a probe that knows its origin, or null when not `reversible`.
    static ProbeAction *create(bool reversible = true);

    virtual tern2d::CCObject *copyWithZone(tern2d::CCZone *zone) override;
    virtual void update(float time) override;
    virtual tern2d::CCActionInterval *reverse() override;

    bool reversible = true;
    ProbeAction *reversedFrom = nullptr;
    std::vector<float> times;
    float last() const { return times.empty() ? -1.0f : times.back(); }
};

class UiActionPoolTest : public ::testing::Test
{
protected:
    void TearDown() override { tern2d::CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace uiactiontest
