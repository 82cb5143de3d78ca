// The particle property-list reader over hostile text: whatever the dictionary holds, configuring an emitter
// from it and stepping it must stay inside the particle array, and the embedded texture data must decode or
// fail cleanly. Textures need GL, so the data is decoded to an image and the file name only resolved.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "particle_nodes/CCParticleSystem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCImage.h"
#include "platform/linux/CCPlistFile.h"

using namespace tern2d;

namespace {

// The emitter without a renderer, limited like the quad renderer so an input cannot ask for gigabytes.
class Emitter : public CCParticleSystem
{
public:
    bool initWithTotalParticles(unsigned int n) override
    {
        if (n > CCParticleSystemQuad::kMaxStandaloneParticles)
            return false;
        return CCParticleSystem::initWithTotalParticles(n);
    }

    void updateQuadWithParticle(tCCParticle *particle, const CCPoint &position) override
    {
        // Every particle handed over must be a living one of this system.
        if (particle < getParticles() || particle >= getParticles() + getParticleCount())
            std::abort();
        if (getUpdatedCount() >= getParticleCount())
            std::abort();
        (void)position;
    }
};

std::string takeText(CCDictionary *dict, const char *key)
{
    std::string text = dict->valueForKey(std::string(key))->getCString();
    dict->removeObjectForKey(std::string(key));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CCObject *root = ccPlistParse(reinterpret_cast<const char *>(data), size);
    CCDictionary *dict = dynamic_cast<CCDictionary *>(root);
    if (dict) {
        const std::string name = takeText(dict, "textureFileName");
        const std::string imageData = takeText(dict, "textureImageData");
        CCParticleSystem::textureNameWithPrefix(name, "fx/");
        if (CCImage *image = CCParticleSystem::imageFromEmbeddedData(imageData.c_str())) {
            if (image->getWidth() == 0 || image->getHeight() == 0 || !image->getData())
                std::abort(); // a decoded image is never empty
            image->release();
        }

        Emitter *emitter = new Emitter();
        if (emitter->initWithDictionary(dict, "fx/")) {
            const float steps[] = {0.0f, 1.0f / 60, 0.5f, 1.0f / 60, 3.0f};
            for (float dt : steps)
                emitter->update(dt);
            emitter->setVisible(false);
            emitter->update(0.25f);
            emitter->setVisible(true);
            emitter->setTotalParticles(emitter->getTotalParticles() / 2);
            emitter->resetSystem();
            emitter->update(1.0f / 60);
            emitter->stopSystem();
            emitter->update(10.0f);
            if (emitter->getParticleCount() > emitter->getTotalParticles())
                std::abort();
        }
        emitter->unscheduleUpdate();
        emitter->release();
    }
    if (root)
        root->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
