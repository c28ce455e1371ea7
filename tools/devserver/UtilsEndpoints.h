#pragma once

class DevStore;
class Router;

// "/api/utils/...": the connectivity probe, the configuration values and the budget years of a school.
namespace UtilsEndpoints {

// Maintenance answers the probe with "2" or "3"; the meta key holds that answer while it is on.
inline constexpr const char* MaintenanceKey = "maintenance";

void registerOn(Router& router, DevStore& store);

} // namespace UtilsEndpoints
