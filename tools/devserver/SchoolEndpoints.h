#pragma once

class DevStore;
class Router;

// The school record, its settings, its staff and its regions.
namespace SchoolEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace SchoolEndpoints
