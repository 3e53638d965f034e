// Read by the layer check as if it were a core source: the check must refuse
// it, since the core may not include from the operating-system layer above.
#include "platform/os/mapped_file.h"
