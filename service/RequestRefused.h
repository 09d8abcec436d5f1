#pragma once

#include "service/ServiceTexts.h"

#include <stdexcept>

namespace mvt {

// A request the service will not carry out; the text tells the user why. Raised before anything is
// written, or inside the request's transaction, which then rolls back.
class RequestRefused : public std::runtime_error
{
public:
    explicit RequestRefused(ServiceTexts::Text reason) : std::runtime_error("request refused"), m_reason(reason) {}

    ServiceTexts::Text reason() const { return m_reason; }

private:
    ServiceTexts::Text m_reason;
};

} // namespace mvt
