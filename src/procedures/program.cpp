#include "procedures/program.h"

namespace rlz::procedures {

void Program::register_files() {
  runtime.register_file(master.zr_f);
  locator.register_files(runtime);
}

Program::~Program() {
  // The runtime may outlive this program (each test builds its own): it must forget the files.
  runtime.unregister_file(master.zr_f);
  locator.unregister_files(runtime);
}

}  // namespace rlz::procedures
