#include "platform/forms/qt/form_builder.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QString>
#include <memory>
#include <utility>

#include "platform/forms/qt/accessible_form.h"
#include "platform/forms/qt/composition_keeper.h"
#include "platform/forms/qt/entry_field.h"
#include "platform/forms/qt/field_captions.h"
#include "platform/forms/qt/single_click_button.h"

namespace rlz::forms {
namespace {

QColor to_color(const Rgb& rgb) { return {rgb.red, rgb.green, rgb.blue}; }

Qt::WindowFlags window_flags(const FormDefinition& form) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.minimise_button) flags |= Qt::WindowMinimizeButtonHint;
  if (form.maximise_button) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

void fill_background(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, colour);
  }
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QWidget* make_widget(const ControlDefinition& control, QWidget& parent,
                     const std::shared_ptr<CompositionKeeper>& compositions) {
  const QString caption = QString::fromStdString(control.caption);
  switch (control.kind) {
    case ControlKind::kTextLabel: return new QLabel(caption, &parent);
    case ControlKind::kPushButton: {
      auto* button = new SingleClickButton(caption, &parent);
      // Return on a focused button presses it, as Space does.
      button->setAutoDefault(true);
      return button;
    }
    case ControlKind::kPicField: {
      auto* field = new EntryField(compositions, &parent);
      field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Digits are typed directly, as into a numeric field on Windows: with an input method on,
      // the Return that commits a composition would only commit, and a second one would be needed
      // to go on. Numeric hints do not make the usual input methods step aside.
      field->setAttribute(Qt::WA_InputMethodEnabled, false);
      return field;
    }
    case ControlKind::kEditField: return new EntryField(compositions, &parent);
  }
  return nullptr;
}

}  // namespace

QFont control_font(const FontSpec& defined) {
  const QString family = QString::fromStdString(defined.family);
  if (!QFontDatabase::hasFamily(family)) QFont::insertSubstitution(family, kSubstituteFontFamily);
  QFont font(family);
  font.setPixelSize(defined.pixel_height);
  font.setWeight(static_cast<QFont::Weight>(defined.weight));
  // Unhinted, as at high resolutions: the light hinting the system asks for by default is
  // FreeType's auto-hinter, which first analyses the whole Japanese font (its character map and
  // sample glyphs of every script), a megabyte of memory for a difference of under a pixel.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

BuiltForm build_form(const FormDefinition& form, std::function<void()> on_closed) {
  const Geometry& frame = form.geometry;
  BuiltForm built{std::make_unique<FormWindow>(QSize(frame.width, frame.height), form.sizing_border,
                                               std::move(on_closed)),
                  {}};
  FormWindow& window = *built.window;
  window.setWindowFlags(window_flags(form));
  window.setWindowTitle(QString::fromStdString(form.caption));
  window.move(frame.x, frame.y);  // a window's position is that of its frame
  fill_background(window, to_color(form.background));
  // Set before the controls exist, so that each is made in the form's font and none first lays
  // its text out in the application's default font.
  window.setFont(control_font(form.control_font));

  const QRect outer(0, 0, frame.width, frame.height);
  const QColor control_colour = to_color(form.control_background);
  const auto compositions = std::make_shared<CompositionKeeper>();
  for (const ControlDefinition& control : form.controls) {
    QWidget* widget = make_widget(control, window, compositions);
    const Geometry& area = control.geometry;
    widget->setGeometry(area.x, area.y, area.width, area.height);
    fill_background(*widget, control_colour);
    // A control that lies wholly outside a window of fixed size can never be seen: hidden, it is
    // not reported to a screen reader as showing either.
    const bool out_of_sight = !form.sizing_border && !outer.intersects(widget->geometry());
    if (!control.visible || out_of_sight) widget->hide();
    built.controls.push_back(widget);
  }
  name_fields_by_captions(built.controls);
  present_forms_as_frames();
  return built;
}

}  // namespace rlz::forms
