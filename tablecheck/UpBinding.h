// The index function UP inside this library's own table engine.
#pragma once

namespace zvcheck {

// Binds UP unless it is bound: from the host's registration file when it
// names one, else from MyUpper of the textfold library beside this library.
// A library that cannot be loaded leaves UP unbound; tags that use it then
// fail and say so.
void bindUp();

} // namespace zvcheck
