#include "procedures/controls.h"
#include "procedures/conversions.h"
#include "procedures/procedures.h"

namespace rlz::procedures {
namespace {

// Steps from the code on the screen to its neighbour in one direction and shows it. Nothing is
// remembered between clicks: the code field is the only notion of a current record.
std::int32_t read_neighbour(Program& program, files::StartRelation relation,
                            files::Condition (files::IndexedFile::*read)(files::OnFailure)) {
  auto& master = program.master;
  forms::NumericValue code;
  std::int32_t result = program.forms.pic_get_numeric(program.handle(kSlotGZeikbn), code);
  take_code(code, master.zr_rec);

  master.zr_f.start(relation);
  if (program.master_status_ok()) (master.zr_f.*read)(files::OnFailure::kDefaultHandling);
  if (program.master_status_ok()) {
    program.forms.pic_set_numeric(program.handle(kSlotGZeikbn), code_value(master.zr_rec));
    result = display_data(program);
  }
  return result;
}

}  // namespace

std::int32_t read_next(Program& program) {
  lang::Activation active(program.marks(), "READ-NEXT");
  return read_neighbour(program, files::StartRelation::kGreater, &files::IndexedFile::read_next);
}

std::int32_t read_prev(Program& program) {
  lang::Activation active(program.marks(), "READ-PREV");
  return read_neighbour(program, files::StartRelation::kLess, &files::IndexedFile::read_previous);
}

std::int32_t b_next_click(Program& program) {
  lang::Activation active(program.marks(), "B-NEXT-CLICK");
  return read_next(program);
}

std::int32_t b_back_click(Program& program) {
  lang::Activation active(program.marks(), "B-BACK-CLICK");
  return read_prev(program);
}

}  // namespace rlz::procedures
