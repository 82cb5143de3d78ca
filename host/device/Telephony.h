// The telephony service's view of the SIM: the subscriber's home carrier. The Linux machine has no
// SIM, so the carrier is a configured value (a test or an option sets it); none by default, as on a
// device without a SIM card.
#pragma once

#include <optional>
#include <string>

namespace host {

struct CellularCarrier
{
    std::string carrierName;
    std::string mobileCountryCode;
    // Absent when the SIM does not report one.
    std::optional<std::string> mobileNetworkCode;
};

class Telephony
{
public:
    // The subscriber's cellular provider; nothing without a SIM. Any thread.
    static std::optional<CellularCarrier> subscriberCarrier();
    // Configures the carrier (nothing: no SIM).
    static void setSubscriberCarrier(std::optional<CellularCarrier> carrier);
};

} // namespace host
