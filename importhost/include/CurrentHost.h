// The add-in host that the newest file-type object was made for (cleared by each initialisation).
// File-type objects keep their own host; this records only the latest one.
#pragma once

struct AddInHost;

namespace importhost {

AddInHost* CurrentHost();
void SetCurrentHost(AddInHost* host);

}  // namespace importhost
