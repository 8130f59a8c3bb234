/*
 * Opens and closes the form together with its master. On opening, the focus is set, the locator is
 * asked for the master's file name, and the file is opened for input and output, or created empty
 * first where there is none. If the master still is not open, the form closes itself again. The
 * end button closes the master before the form.
 */
#include "platform/lang/decimal_field.h"
#include "platform/lang/text_field.h"
#include "procedures/controls.h"
#include "procedures/procedures.h"

namespace rlz::procedures {
namespace {

constexpr long kFileDoesNotExist = 35;

}  // namespace

std::int32_t rlz630_opened(Program& program) {
  lang::Activation active(program.marks(), "RLZ630-OPENED");
  using files::OnFailure;
  using files::OpenMode;
  auto& zr_f = program.master.zr_f;
  const auto zr_fname = lang::as_text(program.zr_fname);

  std::int32_t result = program.forms.set_focus(program.handle(kSlotGZeikbn));
  lang::place_text(program.zr_fid, "SZR ");
  result = program.locator.fget_prc(program.marks(), program.zr_fid, program.zr_fname);

  // Every failure of these opens comes back here; the status tells what happened.
  zr_f.open(OpenMode::kInputOutput, zr_fname, OnFailure::kReturn);
  if (lang::value_of(program.master.zr_status) == kFileDoesNotExist) {
    // Opening for output creates the file and closing it leaves it empty; the third open sets the
    // status tested below.
    zr_f.open(OpenMode::kOutput, zr_fname, OnFailure::kReturn);
    zr_f.close(OnFailure::kReturn);
    zr_f.open(OpenMode::kInputOutput, zr_fname, OnFailure::kReturn);
  }
  // The window never stays open on a master that is not open.
  if (!program.master_status_ok()) result = program.forms.close_myself(program.handle(kSlotForm));
  return result;
}

std::int32_t rlz630_start(Program& program) {
  lang::Activation active(program.marks(), "RLZ630-START");
  return 0;
}

std::int32_t b_end_click(Program& program) {
  lang::Activation active(program.marks(), "B-END-CLICK");
  program.master.zr_f.close();
  return program.forms.close_myself(program.handle(kSlotForm));
}

}  // namespace rlz::procedures
