// A percentage widget that shows one bar image cropped (or, nine-slice, resized) to the percent, filled
// from the left or from the right.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {
namespace ui {

enum LoadingBarType {
    LoadingBarTypeLeft = 0,
    LoadingBarTypeRight = 1,
};

// Main thread only.
class LoadingBar : public Widget
{
public:
    LoadingBar();
    virtual ~LoadingBar();

    static LoadingBar *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual std::string getDescription() const override;

    // Right: anchored at its right end, a plain image flipped, so the crop takes the left side away.
    void setDirection(LoadingBarType direction);
    LoadingBarType getDirection() const { return m_nBarType; }
    // A null or empty name changes nothing; a missing file or frame is logged and loads nothing.
    void loadTexture(const char *texture, TextureResType texType = UI_TEX_TYPE_LOCAL);
    // A value outside 0..100, or any value while the bar has no length yet, is ignored.
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }

    // Makes a renderer of the other kind with the stored image. While on, content adapt is refused;
    // turning it off gives back the earlier setting.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsets(const CCRect &capInsets);
    const CCRect &getCapInsets() const { return m_capInsets; }
    virtual void ignoreContentAdaptWithSize(bool ignore) override;

    // The image's size as loaded.
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void barRendererScaleChangedWithSize();
    // Anchor and flip for the current direction.
    void applyDirection();

    LoadingBarType m_nBarType;
    int m_nPercent;
    float m_fTotalLength;
    CCNode *m_pBarRenderer; // a node child at z -1
    TextureResType m_eRenderBarTexType;
    CCSize m_barRendererTextureSize;
    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    CCRect m_capInsets;
    std::string m_strTextureFile;
};

} // namespace ui
} // namespace tern2d
