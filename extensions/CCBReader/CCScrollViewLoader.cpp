/*
 * Creates scroll views and turns record properties into calls on them. Names known here are
 * consumed, whether or not a setter could be called; the rest go to CCNodeLoader. An embedded
 * document arrives as an already built node and becomes the view's container, while numbers that
 * select a direction are checked before they are cast to the enum.
 */
#include "CCBReader/CCScrollViewLoader.h"

#include <cstring>

#include "GUI/CCScrollView/CCScrollView.h"
#include "platform/CCCommon.h"

namespace tern2d {
namespace extension {

CCScrollViewLoader *CCScrollViewLoader::loader()
{
    CCScrollViewLoader *ret = new CCScrollViewLoader();
    // The loader goes back to the caller without an owning reference; retain it to keep it past
    // the pool's next release.
    ret->autorelease();
    return ret;
}

CCNode *CCScrollViewLoader::createCCNode(CCNode *parent, CCBReader *reader)
{
    (void)parent;
    (void)reader;
    // The view exists before any container document is set, so it can be used even if the record
    // names none.
    return CCScrollView::create();
}

void CCScrollViewLoader::onHandlePropTypeSize(CCNode *node, CCNode *parent, const char *propertyName, CCSize size,
                                              CCBReader *reader)
{
    // The editor's size of a scroll view is its view size; the content size belongs to the container.
    if (std::strcmp(propertyName, "contentSize") == 0) {
        // For example, a "contentSize" of 320 by 200 becomes a visible area of 320 by 200,
        // whatever the size of the container.
        if (CCScrollView *view = nodeAs<CCScrollView>(node, propertyName))
            view->setViewSize(size);
        return;
    }
    CCNodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void CCScrollViewLoader::onHandlePropTypeCCBFile(CCNode *node, CCNode *parent, const char *propertyName,
                                                 CCNode *ccbFileNode, CCBReader *reader)
{
    if (std::strcmp(propertyName, "container") == 0) {
        CCScrollView *view = nodeAs<CCScrollView>(node, propertyName);
        // A container document that could not be read leaves the view's own container.
        if (view && ccbFileNode) {
            view->setContainer(ccbFileNode);
            // Called after setContainer so that it runs with the new container in place, not with
            // the one being replaced.
            view->updateInset();
        }
        return;
    }
    CCNodeLoader::onHandlePropTypeCCBFile(node, parent, propertyName, ccbFileNode, reader);
}

// Two independent switches; each is passed on as read, so false turns clipping or bouncing off
// explicitly.
void CCScrollViewLoader::onHandlePropTypeCheck(CCNode *node, CCNode *parent, const char *propertyName, bool check,
                                               CCBReader *reader)
{
    if (std::strcmp(propertyName, "clipsToBounds") == 0) {
        if (CCScrollView *view = nodeAs<CCScrollView>(node, propertyName))
            view->setClippingToBounds(check);
    } else if (std::strcmp(propertyName, "bounces") == 0) {
        if (CCScrollView *view = nodeAs<CCScrollView>(node, propertyName))
            view->setBounceable(check);
    } else {
        CCNodeLoader::onHandlePropTypeCheck(node, parent, propertyName, check, reader);
    }
}

void CCScrollViewLoader::onHandlePropTypeFloat(CCNode *node, CCNode *parent, const char *propertyName, float value,
                                               CCBReader *reader)
{
    // Caught here so that setScale is called through CCScrollView and the base loader does not
    // handle the name as well.
    if (std::strcmp(propertyName, "scale") == 0) {
        if (CCScrollView *view = nodeAs<CCScrollView>(node, propertyName))
            view->setScale(value);
        return;
    }
    CCNodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void CCScrollViewLoader::onHandlePropTypeIntegerLabeled(CCNode *node, CCNode *parent, const char *propertyName,
                                                        int integerLabeled, CCBReader *reader)
{
    if (std::strcmp(propertyName, "direction") == 0) {
        CCScrollView *view = nodeAs<CCScrollView>(node, propertyName);
        if (!view)
            return;
        // The range test relies on the directions being consecutive, with None the lowest and Both
        // the highest. A new enum value outside these bounds would be refused until the test is
        // widened.
        if (integerLabeled < kCCScrollViewDirectionNone || integerLabeled > kCCScrollViewDirectionBoth) {
            CCLog("CCBReader: direction %d is no scroll direction, skipped", integerLabeled);
            return;
        }
        // The cast comes after the test, so only values between the two bounds become a
        // CCScrollViewDirection.
        view->setDirection(static_cast<CCScrollViewDirection>(integerLabeled));
        return;
    }
    CCNodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, integerLabeled, reader);
}

} // namespace extension
} // namespace tern2d
