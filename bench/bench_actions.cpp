// One scheduler step with 10,000 nodes each running a move and a rotate (and, second, a sequence of two
// eased moves), against a plain loop that does the same per-frame arithmetic on 10,000 structs. The
// "ratio" counter is action step / plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCAutoreleasePool.h"
#include "base_nodes/CCNode.h"

using namespace tern2d;

namespace {

const int kNodes = 10000;
const float kDt = 1.0f / 60;
// Long enough that no action finishes while the benchmark runs.
const float kDuration = 1.0e6f;

// The plain loop's per-object state: the two actions' clocks and the node fields they read and write. The
// move is stackable (it keeps whatever else moved the node since its last update) and the rotation is
// written per axis, as the real actions do.
struct PlainMover
{
    float moveElapsed = 0.0f, rotateElapsed = 0.0f;
    bool moveFirstTick = true, rotateFirstTick = true;
    float startX = 0.0f, startY = 0.0f, previousX = 0.0f, previousY = 0.0f, deltaX = 0.0f, deltaY = 0.0f;
    float startAngle = 0.0f, angle = 0.0f;
    float x = 0.0f, y = 0.0f, rotationX = 0.0f, rotationY = 0.0f;
    bool dirty = false;
};

inline float progress(float &elapsed, bool &firstTick, float dt, float duration)
{
    if (firstTick) {
        firstTick = false;
        elapsed = 0.0f;
    } else {
        elapsed += dt;
    }
    float t = elapsed / (duration > FLT_EPSILON ? duration : FLT_EPSILON);
    return std::isnan(t) ? 1.0f : std::min(1.0f, std::max(0.0f, t));
}

std::vector<PlainMover> makeMovers()
{
    std::vector<PlainMover> movers(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        movers[i].deltaX = static_cast<float>(i % 100);
        movers[i].deltaY = static_cast<float>(i % 37);
        movers[i].angle = 360.0f;
    }
    return movers;
}

void plainFrame(std::vector<PlainMover> &movers)
{
    for (PlainMover &m : movers) {
        float t = progress(m.moveElapsed, m.moveFirstTick, kDt, kDuration);
        m.startX += m.x - m.previousX;
        m.startY += m.y - m.previousY;
        m.x = m.previousX = m.startX + m.deltaX * t;
        m.y = m.previousY = m.startY + m.deltaY * t;
        m.dirty = true;
        t = progress(m.rotateElapsed, m.rotateFirstTick, kDt, kDuration);
        m.rotationX = m.startAngle + m.angle * t;
        m.dirty = true;
        m.rotationY = m.startAngle + m.angle * t;
        m.dirty = true;
    }
    benchmark::DoNotOptimize(movers.data());
    benchmark::ClobberMemory();
}

void BM_PlainLoop(benchmark::State &state)
{
    std::vector<PlainMover> movers = makeMovers();
    for (auto _ : state)
        plainFrame(movers);
    state.counters["objects"] = kNodes;
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_SchedulerStepWithActions(benchmark::State &state)
{
    CCDirector *director = CCDirector::sharedDirector();
    CCScheduler *scheduler = director->getScheduler();
    CCActionManager *manager = director->getActionManager();

    std::vector<CCNode *> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        CCNode *node = new CCNode();
        node->init();
        // Made with new rather than create, so that nothing is left in the autorelease pool.
        CCMoveBy *move = new CCMoveBy();
        move->initWithDuration(kDuration, CCPoint(static_cast<float>(i % 100), static_cast<float>(i % 37)));
        CCRotateBy *rotate = new CCRotateBy();
        rotate->initWithDuration(kDuration, 360.0f);
        manager->addAction(move, node, false);
        manager->addAction(rotate, node, false);
        move->release();
        rotate->release();
        nodes.push_back(node);
    }

    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        scheduler->update(kDt);
    double actionNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();

    // The plain loop over the same number of frames, timed right after (outside the library's timing) so
    // the ratio comes from one run under the same machine load.
    std::vector<PlainMover> movers = makeMovers();
    auto plainBegin = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        plainFrame(movers);
    double plainNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - plainBegin).count();

    const double frames = static_cast<double>(state.iterations());
    state.counters["actions"] = 2.0 * kNodes;
    state.counters["ns_per_action"] = actionNs / frames / (2.0 * kNodes);
    state.counters["plain_us_per_frame"] = plainNs / frames / 1000.0;
    state.counters["ratio"] = plainNs > 0 ? actionNs / plainNs : 0.0;

    for (CCNode *node : nodes) {
        manager->removeAllActionsFromTarget(node);
        node->release();
    }
}
BENCHMARK(BM_SchedulerStepWithActions)->Unit(benchmark::kMicrosecond);

// The plain form of a sequence of two eased (in-out, rate 2) moves: the sequence's split, the easing
// curve and the stackable move, per node.
struct PlainEasedMover
{
    float elapsed = 0.0f;
    bool firstTick = true;
    float startX = 0.0f, startY = 0.0f, previousX = 0.0f, previousY = 0.0f, deltaX = 0.0f, deltaY = 0.0f;
    float x = 0.0f, y = 0.0f;
    bool dirty = false;
};

inline float easeInOut(float t, float rate)
{
    float u = t * 2;
    return u < 1 ? 0.5f * powf(u, rate) : 1.0f - 0.5f * powf(2 - u, rate);
}

void plainEasedFrame(std::vector<PlainEasedMover> &movers)
{
    for (PlainEasedMover &m : movers) {
        float t = progress(m.elapsed, m.firstTick, kDt, kDuration);
        // The first half of the sequence is running for the whole benchmark.
        float local = t / 0.5f;
        float eased = easeInOut(local, 2.0f);
        m.startX += m.x - m.previousX;
        m.startY += m.y - m.previousY;
        m.x = m.previousX = m.startX + m.deltaX * eased;
        m.y = m.previousY = m.startY + m.deltaY * eased;
        m.dirty = true;
    }
    benchmark::DoNotOptimize(movers.data());
    benchmark::ClobberMemory();
}

void BM_SchedulerStepWithEasedSequences(benchmark::State &state)
{
    CCDirector *director = CCDirector::sharedDirector();
    CCScheduler *scheduler = director->getScheduler();
    CCActionManager *manager = director->getActionManager();

    std::vector<CCNode *> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        CCNode *node = new CCNode();
        node->init();
        CCPoint delta(static_cast<float>(i % 100), static_cast<float>(i % 37));
        CCActionInterval *there = CCEaseInOut::create(CCMoveBy::create(kDuration / 2, delta), 2.0f);
        CCActionInterval *back = CCEaseInOut::create(CCMoveBy::create(kDuration / 2, -delta), 2.0f);
        manager->addAction(CCSequence::createWithTwoActions(there, back), node, false);
        nodes.push_back(node);
    }
    // The factories autoreleased: let the pool go before timing, the manager holds what runs.
    CCPoolManager::sharedPoolManager()->pop();

    auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        scheduler->update(kDt);
    double actionNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();

    std::vector<PlainEasedMover> movers(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        movers[i].deltaX = static_cast<float>(i % 100);
        movers[i].deltaY = static_cast<float>(i % 37);
    }
    auto plainBegin = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        plainEasedFrame(movers);
    double plainNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - plainBegin).count();

    const double frames = static_cast<double>(state.iterations());
    state.counters["ns_per_node"] = actionNs / frames / kNodes;
    state.counters["plain_us_per_frame"] = plainNs / frames / 1000.0;
    state.counters["ratio"] = plainNs > 0 ? actionNs / plainNs : 0.0;

    for (CCNode *node : nodes) {
        manager->removeAllActionsFromTarget(node);
        node->release();
    }
}
BENCHMARK(BM_SchedulerStepWithEasedSequences)->Unit(benchmark::kMicrosecond);

} // namespace
