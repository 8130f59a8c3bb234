#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rlz::forms {

// A form as data: what a forms runtime needs to build a window. Texts are UTF-8.

enum class ControlKind { kPicField, kEditField, kPushButton, kTextLabel };

struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

struct FontSpec {
  std::string family;
  int pixel_height = 0;
  int weight = 400;
};

struct ControlDefinition {
  std::string name;
  ControlKind kind = ControlKind::kTextLabel;
  std::string caption;  // a label's or button's text
  std::string picture;  // a picture field's picture, e.g. "9999" or "ZZ9.99"
  Geometry geometry;    // relative to the form's client area
  bool visible = true;
  // An edit field's: the most bytes of CP932 text the operator can enter; 0 for as many as a
  // text value holds.
  std::size_t byte_limit = 0;
};

// The slot of a control is its position in `controls` plus 1; slot 0 is the form itself.
struct FormDefinition {
  std::string name;
  std::string caption;
  Geometry geometry;  // position on the screen and outer size, frame included
  bool minimise_button = true;
  bool maximise_button = false;
  bool sizing_border = false;
  Rgb background;
  Rgb control_background;
  FontSpec control_font;
  std::vector<ControlDefinition> controls;
};

struct ApplicationDefinition {
  std::string module;
  FormDefinition form;  // the form opened at start
};

}  // namespace rlz::forms
