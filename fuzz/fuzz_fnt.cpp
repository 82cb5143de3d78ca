// The bitmap-font description reader over hostile text: it must end, and every character it reports must
// have a glyph with a finite rectangle whose id is that character.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cocoa/CCAutoreleasePool.h"
#include "label_nodes/CCLabelBMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tern2d::CCPoolManager::sharedPoolManager()->push();
    tern2d::CCBMFontConfiguration *config = new tern2d::CCBMFontConfiguration();
    std::set<unsigned int> *characters =
        config->parseConfigText(std::string(reinterpret_cast<const char *>(data), size), "/fonts/fuzz.fnt");
    if (!characters)
        std::abort(); // text in memory always parses to some set
    config->setCharacterSet(characters);
    for (unsigned int id : *characters) {
        const tern2d::ccBMFontDef *glyph = config->fontDefForCharacter(id);
        if (!glyph || glyph->charID != id)
            std::abort();
        if (!std::isfinite(glyph->rect.origin.x) || !std::isfinite(glyph->rect.origin.y) ||
            !std::isfinite(glyph->rect.size.width) || !std::isfinite(glyph->rect.size.height))
            std::abort();
    }
    const char *atlas = config->getAtlasName();
    if (*atlas && std::string(atlas).compare(0, 7, "/fonts/") != 0)
        std::abort(); // the page image is resolved beside the description
    config->kerningAmountForPair(0xFFFF, 'A');
    config->kerningAmountForPair('A', 'V');
    config->release();
    tern2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
