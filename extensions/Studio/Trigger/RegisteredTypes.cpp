#include "Studio/Trigger/RegisteredTypes.h"

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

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
};

extern const int kRegisteredTypeCount = sizeof(kRegisteredTypes) / sizeof(kRegisteredTypes[0]);

} // namespace extension
} // namespace tern2d
