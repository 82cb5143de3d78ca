/*
 * Keeps one shared picture and paints it over the view's full size, without keeping its
 * proportions; each new picture requests a redraw.
 */
#include "ui/ImageView.h"

namespace host {
namespace ui {

std::shared_ptr<ImageView> ImageView::create(const Rect &frame)
{
    // std::make_shared could not reach the protected constructor.
    return std::shared_ptr<ImageView>(new ImageView(frame));
}

bool ImageView::isKindOfClass(const std::string &className) const
{
    return className == "ImageView" || View::isKindOfClass(className);
}

bool ImageView::setImagePath(const std::string &path)
{
    std::shared_ptr<Image> image = Image::fromPngFile(path);
    if (!image) {
        return false;
    }
    setImage(std::move(image));
    return true;
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    // A null picture needs this too, so that the old one disappears.
    setNeedsDisplay();
}

void ImageView::draw(cairo_t *cr, float width, float height)
{
    if (m_image) {
        m_image->draw(cr, 0, 0, width, height);
    }
}

} // namespace ui
} // namespace host
