#pragma once

class DevStore;
class Router;

// "/api/report/list" (name/value list of file names and MD5 digests) and "/api/report/download".
namespace ReportEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace ReportEndpoints
