#pragma once

namespace rlz::forms {

// Makes a form window known to accessibility as a frame named by its title, as other programs'
// top-level windows are, rather than as an unnamed filler. Once per process; further calls do
// nothing.
void present_forms_as_frames();

}  // namespace rlz::forms
