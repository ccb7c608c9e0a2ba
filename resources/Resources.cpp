#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's initialiser in the scope it is used in, so it has to run
// outside the namespace.
static void InitResourceBundle() {
    Q_INIT_RESOURCE(tarvex);
}

namespace tarvex {

void InitTarvexResources() {
    InitResourceBundle();
}

} // namespace tarvex
