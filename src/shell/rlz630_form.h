#pragma once

#include "platform/forms/form_definition.h"

namespace rlz::shell {

// The application record of RLZ630 with its one form, the tax-rate master maintenance window.
const forms::ApplicationDefinition& rlz630_application();

}  // namespace rlz::shell
