#pragma once

#include "rig/RigVariant.h"

#include <functional>
#include <string>
#include <string_view>

namespace tarvex {

using ShowMessageFn = std::function<void(const std::string& message)>;

// The text's bytes as a one-dimensional byte array with bounds 0 .. length - 1. A failure while copying
// the bytes is shown through showMessage and the array is returned as far as it was filled; a failure
// while creating the array is raised.
RigVariant StrToVarArray(std::string_view text, const ShowMessageFn& showMessage);

// One character per byte of the array's data, zero bytes included, for indexes 0 to the upper bound,
// whatever the element size. Anything other than a one-dimensional array with lower bound 0 gives "".
// A failure while reading is shown through showMessage and the text read so far is returned.
std::string VarArrayToStr(const RigVariant& value, const ShowMessageFn& showMessage);

} // namespace tarvex
