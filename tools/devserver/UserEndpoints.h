#pragma once

class DevStore;
class Router;

// Users of a school: the registration check and the registration of the first configuration, the user lookup
// and registration of the synchronisation, and forgotten-password requests.
//
// A school has at most one active user; while it has one, a second registration is refused (answered
// "null") until the district office deactivates the first ("admin user deactivate").
namespace UserEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace UserEndpoints
