/*
 * Keeps one process-wide carrier behind a mutex; readers get a copy, so a later change does not
 * touch what they hold.
 */
#include "device/Telephony.h"

#include <mutex>

namespace host {

namespace {

std::mutex s_mutex;
std::optional<CellularCarrier> s_carrier;

} // namespace

std::optional<CellularCarrier> Telephony::subscriberCarrier()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_carrier;
}

void Telephony::setSubscriberCarrier(std::optional<CellularCarrier> carrier)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_carrier = std::move(carrier);
}

} // namespace host
