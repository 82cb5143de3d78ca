// Documents of the first visual editor that the proxy tests read (and the proxy fuzzer starts from).
#pragma once

#include <cstdint>
#include <vector>

namespace proxytest {

// "ui/main": a layer holding three control buttons that name three callbacks ("onA", "onB", "onC") and are
// the owner's members "btnA", "btnB", "btnC"; an edit box "edit"; a scrolling menu "menu" of two sound items
// that name menu callbacks and are both members named "twin" (the second with sound id 7); a multi-colour
// label "label"; and a timeline "idle" of 0.5 s that moves the layer. Without `editBox` the edit box's
// record is a plain node (for readers that have no edit box loader).
std::vector<uint8_t> mainDocument(bool editBox = true);

} // namespace proxytest
