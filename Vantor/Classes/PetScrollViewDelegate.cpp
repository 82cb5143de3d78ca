/*
 * Computes the carousel's look from one number per item, a weight that falls evenly from the peak
 * scale in the middle to zero at the window's edge. Each scroll sets scale, opacity, draw order
 * and position from the offset and finds the heaviest item; once the view rests, a new heaviest
 * item is stored and announced to the scripts. getOffset uses the same weight, so the snap target
 * and the reported item agree. init() must have made the item list before the other methods run.
 */
#include "PetScrollViewDelegate.h"

#include <cmath>

#include "PetScrollView.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "script_support/CCScriptSupport.h"

using namespace tern2d;
using namespace tern2d::extension;

// Width 300 times 3 visible items gives a window of 900 points. The layout's opacity formula
// relies on the peak scale of 0.5: a larger one would exceed 255 and wrap.
PetScrollViewDelegate::PetScrollViewDelegate()
    : m_nCurrentIdx(0),
      m_pItems(nullptr),
      m_nItemWidth(300),
      m_nVisibleCount(3),
      m_fPeakScale(0.5f),
      m_fSpread(320.0f),
      m_fLift(100.0f),
      m_fBaseY(300.0f)
{
}

PetScrollViewDelegate::~PetScrollViewDelegate()
{
    if (m_pItems) {
        m_pItems->release();
    }
}

PetScrollViewDelegate *PetScrollViewDelegate::create()
{
    PetScrollViewDelegate *delegate = new PetScrollViewDelegate();
    if (!delegate->init()) {
        delete delegate;
        return nullptr;
    }
    delegate->autorelease();
    return delegate;
}

bool PetScrollViewDelegate::init()
{
    if (!CCNode::init()) {
        return false;
    }
    // The list is made once and owned through new's reference; a repeated init() only empties it.
    if (!m_pItems) {
        m_pItems = new CCArray();
        m_pItems->init();
    }
    m_pItems->removeAllObjects();
    return true;
}

void PetScrollViewDelegate::setScrollViewChildren(CCScrollView *view)
{
    // Emptied before the checks, so a null view leaves no items instead of old ones.
    m_pItems->removeAllObjects();
    if (!view || !view->getContainer()) {
        return;
    }
    if (CCArray *children = view->getContainer()->getChildren()) {
        for (CCObject *child : *children) {
            m_pItems->addObject(child);
        }
    }
    // Insertion sort: an item moves left only past items with a strictly larger tag, so equal tags
    // keep their child order.
    const int count = static_cast<int>(m_pItems->count());
    // Tags 5, 2, 2 become 2, 2, 5 with the two equal ones in their former order. This list fixes
    // the item indexes, independent of the draw order the layout sets.
    for (int i = 1; i < count; ++i) {
        CCNode *item = static_cast<CCNode *>(m_pItems->objectAtIndex(i));
        int j = i;
        while (j > 0 && static_cast<CCNode *>(m_pItems->objectAtIndex(j - 1))->getTag() > item->getTag()) {
            --j;
        }
        if (j != i) {
            // Removal drops the array's reference; this one bridges the gap until the item is
            // inserted again.
            item->retain();
            m_pItems->removeObjectAtIndex(i);
            m_pItems->insertObject(item, j);
            item->release();
        }
    }
}

float PetScrollViewDelegate::weightAt(int j, float x, bool *inside) const
{
    // f is the item's distance from the middle: item 2 at offset -150 has f = 450, so w = 0.5 and
    // the weight is 0.25.
    const float f = x + static_cast<float>(j * m_nItemWidth);
    const float w = 1.0f - std::fabs(f) / windowWidth();
    const bool in = !(w < 0.0f || w > 1.0f);
    if (inside) {
        *inside = in;
    }
    return in ? w * m_fPeakScale : 0.0f;
}

int PetScrollViewDelegate::heaviestAt(float x) const
{
    int best = -1;
    float bestWeight = 0.0f;
    const int count = static_cast<int>(m_pItems->count());
    for (int j = 0; j < count; ++j) {
        const float g = weightAt(j, x);
        // The first item is taken whatever its weight, so item 0 wins when all lie outside the
        // window.
        if (best < 0 || g > bestWeight) {
            best = j;
            bestWeight = g;
        }
    }
    return best;
}

void PetScrollViewDelegate::scrollViewDidScroll(CCScrollView *view)
{
    if (!view || !view->getContainer()) {
        return;
    }
    const float x = view->getContentOffset().x;
    const float window = windowWidth();
    int best = -1;
    float bestWeight = 0.0f;
    const int count = static_cast<int>(m_pItems->count());
    for (int j = 0; j < count; ++j) {
        CCNode *item = static_cast<CCNode *>(m_pItems->objectAtIndex(j));
        bool inside = false;
        const float g = weightAt(j, x, &inside);
        item->setVisible(inside);
        item->setScale(g);
        const float f = x + static_cast<float>(j * m_nItemWidth);
        const float t = std::trunc(f);
        // For item 2 at offset -150 this gives x = 900 - 160 = 740 and y = 300 + 100 - 50 = 350.
        // The spread term draws neighbours toward the middle; the lift is greatest there.
        item->setPosition(CCPoint(static_cast<float>(j * m_nItemWidth + m_nItemWidth) - m_fSpread * f / window,
                                  m_fBaseY + m_fLift - m_fLift * std::fabs(t) / window));
        // The peak weight 0.5 gives opacity 255 and z-order 127, a weight of 0.25 gives 127 and
        // 63, so nearer items cover farther ones.
        setNodeOpacity(item, static_cast<unsigned char>(static_cast<int>(2 * 255 * g)));
        item->setZOrder(static_cast<int>(std::fabs(255 * g)));
        if (best < 0 || g > bestWeight) {
            best = j;
            bestWeight = g;
        }
    }

    // Only a view at rest reports: not while a finger drags it, nor while a fling still carries it.
    bool atRest = !view->isDragging();
    if (PetScrollView *pet = dynamic_cast<PetScrollView *>(view)) {
        const CCPoint distance = pet->getScrollDistance();
        atRest = atRest && distance.x == 0.0f && distance.y == 0.0f;
    }
    if (best >= 0 && best != m_nCurrentIdx && atRest) {
        // Stored before the call, so a script asking for the index gets the new item, and a layout
        // it triggers there does not report it again.
        m_nCurrentIdx = best;
        if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeGlobalFunction("UpdateSelectPet");
        }
    }
}

float PetScrollViewDelegate::getOffset(float x)
{
    const int best = heaviestAt(x);
    return best < 0 ? 0.0f : static_cast<float>(best * -m_nItemWidth);
}
