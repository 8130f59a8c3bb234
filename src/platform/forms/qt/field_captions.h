#pragma once

#include <QWidget>
#include <vector>

namespace rlz::forms {

// Gives each entry field among `controls` the caption that a reader sees for it: the label on
// its line, left of it and nearest. The field is named by that caption and the label becomes its
// buddy, so that a screen reader says which field it is in and links the two.
void name_fields_by_captions(const std::vector<QWidget*>& controls);

}  // namespace rlz::forms
