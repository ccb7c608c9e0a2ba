#pragma once

#include "rig/RigVariant.h"

#include <cstdint>
#include <vector>

namespace tarvex {

// Arguments of an event call as the dispatch convention delivers them: the last declared argument first.
// The first namedArgIds.size() entries of args are named: namedArgIds[i] is the declared position of args[i].
struct DispatchArguments {
    std::vector<RigVariant> args;
    std::vector<std::int32_t> namedArgIds;
};

// The object a server raises its events on.
class IRigEventSink {
public:
    virtual ~IRigEventSink() = default;

    // Raises whatever the handler raised; the server that called it must catch it.
    virtual void Invoke(std::int32_t dispId, const DispatchArguments& arguments) = 0;
};

} // namespace tarvex
