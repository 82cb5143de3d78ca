/*
 * Builds the bytes of one editor document by appending records to a single writer in the order a
 * reader takes them, so a count written ahead of records has to match how many follow.
 */
#include "ProxyDocuments.h"

#include "support/CCBWriter.h"

using namespace testsupport;

namespace proxytest {

std::vector<uint8_t> mainDocument(bool editBox)
{
    CCBWriter w;
    w.u(1).sequence(0.5f, "idle", 0, -1).u(0).u(0);
    w.s(-1);
    w.node("CCLayer");
    w.u(1).u(0).u(1).str("position").u(kCCBPosition).u(2); // the timeline moves the layer
    w.f(0).u(1).f(0).f(0);
    w.f(0.5f).u(1).f(20).f(30);
    w.props(1).prop(kCCBPosition, "position").f(0).f(0).u(0);
    // Seven children follow: three buttons, the edit record, the menu, the label and a plain node.
    w.u(7);
    const char *buttons[][2] = {{"btnA", "onA"}, {"btnB", "onB"}, {"btnC", "onC"}};
    for (const auto &button : buttons) {
        w.node("CCControlButton", 2, button[0]).u(0).props(1);
        // 32 is the event mask, the same number the proxy tests see arrive when a button fires.
        w.prop(kCCBBlockCCControl, "ccControl").controlBlock(button[1], 2, 32);
        w.u(0);
    }
    w.node(editBox ? "CCEditBox" : "CCNode", 2, "edit").u(0).props(0).u(0);
    w.node("CCScrollMenu", 2, "menu").u(0).props(0).u(2);
    w.node("CCSoundMenuItemImage", 2, "twin").u(0).props(1);
    w.prop(kCCBBlock, "block").block("onFirst", 2);
    w.u(0);
    w.node("CCSoundMenuItemImage", 2, "twin").u(0).props(2);
    w.prop(kCCBBlock, "block").block("onSecond", 2);
    w.prop(kCCBInteger, "mSoundId").s(7);
    w.u(0);
    w.node("CCMultiColorLabelTTF", 2, "label").u(0).props(0).u(0);
    w.node("CCNode").u(0).props(0).u(0);
    return w.document();
}

} // namespace proxytest
