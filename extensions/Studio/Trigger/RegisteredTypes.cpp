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
#include "Studio/Reader/WidgetReader/WidgetReader.h"

namespace tern2d {
namespace extension {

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
};

extern const int kRegisteredTypeCount = sizeof(kRegisteredTypes) / sizeof(kRegisteredTypes[0]);

} // namespace extension
} // namespace tern2d
