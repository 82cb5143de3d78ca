// A view that shows a picture scaled to its bounds.
#pragma once

#include "ui/Image.h"
#include "ui/View.h"

namespace host {
namespace ui {

class ImageView : public View
{
public:
    static std::shared_ptr<ImageView> create(const Rect &frame = Rect());

    bool isKindOfClass(const std::string &className) const override;
    // Loads a PNG file. A file that cannot be shown is logged and keeps the old picture (false).
    bool setImagePath(const std::string &path);
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image> &image() const { return m_image; }

protected:
    explicit ImageView(const Rect &frame) : View(frame) { setUserInteractionEnabled(false); }
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::shared_ptr<Image> m_image;
};

} // namespace ui
} // namespace host
