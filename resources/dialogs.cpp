// Dialog templates. Positions and sizes in dialog units from the lower-left corner.
#include "resources/resources.h"

namespace resources {

void add_dialog_templates(pm::ResourceTable&) {}

}  // namespace resources
