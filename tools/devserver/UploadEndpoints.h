#pragma once

class DevStore;
class Router;

// The eight upload endpoints: pages of rows posted as JSON arrays and answered "1" once stored.
namespace UploadEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace UploadEndpoints
