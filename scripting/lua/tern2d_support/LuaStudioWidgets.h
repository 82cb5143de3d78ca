// The widget set as the widget and animation package's generated bindings name it: the classes and
// enumerations by their script names, without the widget set's namespace (whose enumerator names would
// collide with the package's constants), and the owner that a widget's reference results are tied to.
#pragma once

#include "tolua++.h"

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/Layouts/LayoutParameter.h"
#include "Studio/GUI/System/TouchGroup.h"
#include "Studio/GUI/System/UIHelper.h"
#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/CheckBox.h"
#include "Studio/GUI/UIWidgets/ImageView.h"
#include "Studio/GUI/UIWidgets/Label.h"
#include "Studio/GUI/UIWidgets/LabelAtlas.h"
#include "Studio/GUI/UIWidgets/LabelBMFont.h"
#include "Studio/GUI/UIWidgets/LoadingBar.h"
#include "Studio/GUI/UIWidgets/RichText.h"
#include "Studio/GUI/UIWidgets/Slider.h"
#include "Studio/GUI/UIWidgets/TextField.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

namespace tern2d {
namespace lua_studio {

using UIHelper = ui::UIHelper;
using Widget = ui::Widget;
using Layout = ui::Layout;
using LayoutParameter = ui::LayoutParameter;
using Button = ui::Button;
using CheckBox = ui::CheckBox;
using ImageView = ui::ImageView;
using Label = ui::Label;
using LabelAtlas = ui::LabelAtlas;
using LabelBMFont = ui::LabelBMFont;
using LoadingBar = ui::LoadingBar;
using Slider = ui::Slider;
using TextField = ui::TextField;
using ScrollView = ui::ScrollView;
using PageView = ui::PageView;
using ListView = ui::ListView;
using UIScrollInterface = ui::UIScrollInterface;
using LinearLayoutParameter = ui::LinearLayoutParameter;
using UIRelativeLayoutParameter = ui::RelativeLayoutParameter;
using TouchGroup = ui::TouchGroup;
using RichElement = ui::RichElement;
using RichElementText = ui::RichElementText;
using RichElementImage = ui::RichElementImage;
using RichElementCustomNode = ui::RichElementCustomNode;
using RichText = ui::RichText;

using BrightStyle = ui::BrightStyle;
using WidgetType = ui::WidgetType;
using TextureResType = ui::TextureResType;
using SizeType = ui::SizeType;
using PositionType = ui::PositionType;
using LayoutParameterType = ui::LayoutParameterType;
using LayoutType = ui::LayoutType;
using LayoutBackGroundColorType = ui::LayoutBackGroundColorType;
using LayoutClippingType = ui::LayoutClippingType;
using LoadingBarType = ui::LoadingBarType;
using SCROLLVIEW_DIR = ui::SCROLLVIEW_DIR;
using ListViewGravity = ui::ListViewGravity;
using LinearGravity = ui::LinearGravity;
using RelativeAlign = ui::RelativeAlign;

} // namespace lua_studio

namespace ui {

// Found by argument-dependent lookup when a widget binding pushes a reference result: a size that lies in
// the widget's renderer (labels, text fields, check boxes, sliders) is tied to that renderer, which a
// widget may replace while it lives, and the renderer is given a script id so that its death is reported.
// Anything else is the widget's own storage.
const CCObject *tolua_view_owner(lua_State *L, const Widget *self, const void *view);

} // namespace ui
} // namespace tern2d
