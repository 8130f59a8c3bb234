/*
 * Handles entry into the form and stores or deletes the record it shows. Return leads from name to
 * symbol to rate to the update button. Update and delete both read the record by the code on the
 * screen first, and the status of that read decides what follows. The click handlers then clear
 * the form and return the focus to the code for the next entry.
 */
#include "procedures/controls.h"
#include "procedures/conversions.h"
#include "procedures/procedures.h"

namespace rlz::procedures {
namespace {

// Puts the code on the screen into the record's key and reads the record of that key, so that a
// record being replaced keeps its reserved bytes. A missing record leaves a non-zero status.
std::int32_t read_record_on_screen(Program& program) {
  forms::NumericValue code;
  const std::int32_t result = program.forms.pic_get_numeric(program.handle(kSlotGZeikbn), code);
  // The key must be set before the read, which looks up whatever code the record holds.
  take_code(code, program.master.zr_rec);
  program.master.zr_f.read_key();
  return result;
}

}  // namespace

std::int32_t g_zeinam_return(Program& program) {
  lang::Activation active(program.marks(), "G-ZEINAM-RETURN");
  return program.forms.set_focus(program.handle(kSlotGZeinams));
}

std::int32_t g_zeinams_return(Program& program) {
  lang::Activation active(program.marks(), "G-ZEINAMS-RETURN");
  return program.forms.set_focus(program.handle(kSlotGZeiritu));
}

std::int32_t g_zeiritu_return(Program& program) {
  lang::Activation active(program.marks(), "G-ZEIRITU-RETURN");
  return program.forms.set_focus(program.handle(kSlotBUpd));
}

std::int32_t update_data(Program& program) {
  lang::Activation active(program.marks(), "UPDATE-DATA");
  auto& forms = program.forms;
  auto& master = program.master;
  // This read comes before the fields are taken over, because it fills the same record area and
  // would otherwise overwrite what the operator typed.
  read_record_on_screen(program);

  forms::TextValue name;
  forms.edit_get_text(program.handle(kSlotGZeinam), name);
  take_text(name, master.zr_rec.zr_zeinam());
  forms::TextValue symbol;
  forms.edit_get_text(program.handle(kSlotGZeinams), symbol);
  take_text(symbol, master.zr_rec.zr_zeinams());
  forms::NumericValue rate;
  const std::int32_t result = forms.pic_get_numeric(program.handle(kSlotGZeiritu), rate);
  take_rate(rate, master.zr_rec);

  // No file operation lies between the read and this test.
  if (program.master_status_ok()) {
    // The record was found, so it is replaced under its key; writing is left for a code whose read
    // did not succeed.
    master.zr_f.rewrite();
  } else {
    master.zr_f.write();
  }
  return result;
}

std::int32_t delete_data(Program& program) {
  lang::Activation active(program.marks(), "DELETE-DATA");
  const std::int32_t result = read_record_on_screen(program);
  // If the read fails, nothing is erased, and the caller gets the result of reading the code
  // field, not the file status.
  if (program.master_status_ok()) program.master.zr_f.erase();
  return result;
}

std::int32_t b_upd_click(Program& program) {
  lang::Activation active(program.marks(), "B-UPD-CLICK");
  // The update takes its values from the screen, so the fields may be cleared only afterwards.
  update_data(program);
  clear_field(program);
  return program.forms.set_focus(program.handle(kSlotGZeikbn));
}

std::int32_t b_del_click(Program& program) {
  lang::Activation active(program.marks(), "B-DEL-CLICK");
  delete_data(program);
  // Clearing earlier would lose the code that names the record to delete.
  clear_field(program);
  return program.forms.set_focus(program.handle(kSlotGZeikbn));
}

}  // namespace rlz::procedures
