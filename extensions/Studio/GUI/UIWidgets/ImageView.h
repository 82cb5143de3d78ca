// A widget that shows one image, plain or nine-slice, or a rectangle of a plain image's texture.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {
namespace ui {

// Not touch-enabled when new; follows its image's size until content adapt is turned off. Main thread
// only.
class ImageView : public Widget
{
public:
    ImageView();
    virtual ~ImageView();

    static ImageView *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual std::string getDescription() const override;

    // A null or empty name, a missing file or a frame not in the cache loads nothing and changes nothing.
    void loadTexture(const char *fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    // Plain image only: the sprite shows that rectangle of its texture. Nothing with nine-slice.
    void setTextureRect(const CCRect &rect);
    // Makes a renderer of the other kind and loads the stored image into it. While on, content adapt is
    // refused; turning it off gives back the earlier setting.
    void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsets(const CCRect &capInsets);
    const CCRect &getCapInsets() const { return m_capInsets; }
    virtual void ignoreContentAdaptWithSize(bool ignore) override;

    virtual void setAnchorPoint(const CCPoint &anchor) override;
    // The image's size as loaded.
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual void updateFlippedX() override;
    virtual void updateFlippedY() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void imageTextureScaleChangedWithSize();
    // A new image renderer of the current kind, autoreleased.
    CCNode *makeImageRenderer() const;

    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    CCRect m_capInsets;
    CCNode *m_pImageRenderer; // a node child at z -1
    std::string m_strTextureFile;
    TextureResType m_eImageTexType;
    CCSize m_imageTextureSize;
};

} // namespace ui
} // namespace tern2d
