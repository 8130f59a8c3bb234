// The maintenance form drawn by plain Qt widgets and nothing else: the same controls, texts, font,
// colours and sizes as the program's window, taken from the same form definition, but no forms
// runtime, no record files and no program. What any program costs that shows this form with Qt;
// the program's start-up is measured against it.
//
//   plain_qt_form [--exit-when-shown] [Qt options]
//
// With --exit-when-shown the window closes as soon as it has first been painted, so the process
// ends at once.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <string_view>

#include "close_when_painted.h"
#include "shell/rlz630_form.h"

namespace {

using rlz::forms::ControlDefinition;
using rlz::forms::ControlKind;
using rlz::forms::FormDefinition;

// The Japanese gothic that draws the form's font where that is not installed, as in the window.
constexpr const char* kInstalledGothic = "IPAPGothic";

// The form's font, drawn unhinted as the window draws it.
QFont form_font(const FormDefinition& form) {
  const QString family = QString::fromStdString(form.control_font.family);
  if (!QFontDatabase::hasFamily(family)) QFont::insertSubstitution(family, kInstalledGothic);
  QFont font(family);
  font.setPixelSize(form.control_font.pixel_height);
  font.setWeight(static_cast<QFont::Weight>(form.control_font.weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void fill(QWidget& widget, const rlz::forms::Rgb& rgb) {
  QPalette palette = widget.palette();
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
    palette.setColor(role, QColor(rgb.red, rgb.green, rgb.blue));
  }
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QWidget* make_control(const ControlDefinition& control, QWidget& form) {
  const QString caption = QString::fromStdString(control.caption);
  switch (control.kind) {
    case ControlKind::kTextLabel: return new QLabel(caption, &form);
    case ControlKind::kPushButton: return new QPushButton(caption, &form);
    case ControlKind::kPicField: {
      auto* field = new QLineEdit(&form);
      field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      return field;
    }
    case ControlKind::kEditField: return new QLineEdit(&form);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const FormDefinition& definition = rlz::shell::rlz630_application().form;
  QApplication::setFont(form_font(definition));

  QWidget form;
  form.setWindowTitle(QString::fromStdString(definition.caption));
  form.move(definition.geometry.x, definition.geometry.y);
  form.setFixedSize(definition.geometry.width, definition.geometry.height);
  fill(form, definition.background);
  QWidget* first_field = nullptr;
  for (const ControlDefinition& control : definition.controls) {
    QWidget* widget = make_control(control, form);
    widget->setGeometry(control.geometry.x, control.geometry.y, control.geometry.width,
                        control.geometry.height);
    fill(*widget, definition.control_background);
    if (!control.visible) widget->hide();
    if (first_field == nullptr) first_field = widget;
  }
  form.show();
  if (first_field != nullptr) first_field->setFocus();

  if (std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument) == "--exit-when-shown";
      })) {
    rlz::bench::close_when_painted(form);
  }
  return QApplication::exec();
}
