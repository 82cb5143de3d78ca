/*
 * Holds one pointer to the static registration record of each listed widget and reader class, plus
 * the number of entries. It runs no code of its own: naming the records here is what makes the
 * linker bring in the object files that define them, and their constructors then do the
 * registering.
 */
#include "Studio/Trigger/RegisteredTypes.h"

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/Reader/WidgetReader/ButtonReader/ButtonReader.h"
#include "Studio/Reader/WidgetReader/CheckBoxReader/CheckBoxReader.h"
#include "Studio/Reader/WidgetReader/SliderReader/SliderReader.h"
#include "Studio/Reader/WidgetReader/ImageViewReader/ImageViewReader.h"
#include "Studio/Reader/WidgetReader/LoadingBarReader/LoadingBarReader.h"
#include "Studio/Reader/WidgetReader/LayoutReader/LayoutReader.h"
#include "Studio/Reader/WidgetReader/PageViewReader/PageViewReader.h"
#include "Studio/Reader/WidgetReader/ScrollViewReader/ScrollViewReader.h"
#include "Studio/Reader/WidgetReader/ListViewReader/ListViewReader.h"
#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

// The entries are addresses of static objects, so the table is filled in before any constructor
// runs. The records they point to may still be unconstructed during static initialisation, so
// don't read names through them at that stage.
extern const ObjectFactory::TInfo *const kRegisteredTypes[] = {
    &ui::Layout::Type,
    &ui::Button::Type,
    &ui::CheckBox::Type,
    &ui::ImageView::Type,
    &ui::ScrollView::Type,
    &ui::ListView::Type,
    &ui::PageView::Type,
    &ui::Label::Type,
    &ui::LabelAtlas::Type,
    &ui::LabelBMFont::Type,
    &ui::TextField::Type,
    &ui::Slider::Type,
    &ui::LoadingBar::Type,
    &WidgetReader::Type,
    &ButtonReader::Type,
    &CheckBoxReader::Type,
    &SliderReader::Type,
    &ImageViewReader::Type,
    &LoadingBarReader::Type,
    &LayoutReader::Type,
    &PageViewReader::Type,
    &ScrollViewReader::Type,
    &ListViewReader::Type,
};

// The header declares the array without a bound, so its size can be taken only here, where the
// initialiser is visible; it follows added records by itself.
extern const int kRegisteredTypeCount = sizeof(kRegisteredTypes) / sizeof(kRegisteredTypes[0]);

} // namespace extension
} // namespace tern2d
