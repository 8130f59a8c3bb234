/*
 * Clears the form and fills it from the master record whose code is on the screen. The code passes
 * from the screen into the record's key, and the keyed read then supplies the other fields. Return
 * in the code field starts this and moves the focus on to the name.
 */
#include "platform/lang/decimal_field.h"
#include "procedures/controls.h"
#include "procedures/conversions.h"
#include "procedures/procedures.h"

namespace rlz::procedures {

std::int32_t clear_field(Program& program) {
  lang::Activation active(program.marks(), "CLEAR-FIELD");
  auto& forms = program.forms;
  const forms::TextValue spaces;
  forms.pic_set_alphanumeric(program.handle(kSlotGZeikbn), spaces);
  forms.edit_set_text(program.handle(kSlotGZeinam), spaces);
  forms.edit_set_text(program.handle(kSlotGZeinams), spaces);
  return forms.pic_set_alphanumeric(program.handle(kSlotGZeiritu), spaces);
}

std::int32_t display_data(Program& program) {
  lang::Activation active(program.marks(), "DISPLAY-DATA");
  auto& forms = program.forms;
  auto& zr_rec = program.master.zr_rec;

  forms::NumericValue code;
  forms.pic_get_numeric(program.handle(kSlotGZeikbn), code);
  // The code must be in the record before the fields are cleared, because the screen is its only
  // source. It is shown again from the record, so 12345 comes back as 2345.
  take_code(code, zr_rec);
  clear_field(program);
  const std::int32_t result =
      forms.pic_set_numeric(program.handle(kSlotGZeikbn), code_value(zr_rec));

  // When the read fails, the code stays on the screen and the other fields stay blank, ready for a
  // new record.
  if (program.master.zr_f.read_key() != files::Condition::kNone) return result;
  forms.edit_set_text(program.handle(kSlotGZeinam), text_value(zr_rec.zr_zeinam()));
  forms.edit_set_text(program.handle(kSlotGZeinams), text_value(zr_rec.zr_zeinams()));
  return forms.pic_set_numeric(program.handle(kSlotGZeiritu), rate_value(zr_rec));
}

std::int32_t g_zeikbn_return(Program& program) {
  lang::Activation active(program.marks(), "G-ZEIKBN-RETURN");
  forms::NumericValue code;
  program.forms.pic_get_numeric(program.handle(kSlotGZeikbn), code);
  // A zero code reads nothing and leaves the other fields as they are; the focus stays on the
  // code.
  if (lang::is_zero(code.bytes())) return program.forms.set_focus(program.handle(kSlotGZeikbn));
  display_data(program);
  return program.forms.set_focus(program.handle(kSlotGZeinam));
}

}  // namespace rlz::procedures
