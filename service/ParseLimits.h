#pragma once

#include "service/ServiceLimits.h"

#include <chrono>

namespace mvt {

// What reading one message may take: record nodes per kind, attributes per element, nesting, and
// the moment by which the whole message must be read.
struct ParseLimits
{
    using Clock = std::chrono::steady_clock;

    int maxNodes = ServiceLimits().maxNodes;
    int maxAttributes = ServiceLimits().maxAttributes;
    int maxDepth = ServiceLimits().maxDepth;
    Clock::time_point deadline = Clock::time_point::max();

    // The service's limits, with the reading to end parseSeconds from now.
    static ParseLimits from(const ServiceLimits &limits)
    {
        return ParseLimits{limits.maxNodes, limits.maxAttributes, limits.maxDepth,
                           Clock::now() + std::chrono::seconds(limits.parseSeconds)};
    }

    bool expired() const { return Clock::now() > deadline; }
};

} // namespace mvt
