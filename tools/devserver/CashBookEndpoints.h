#pragma once

class DevStore;
class Router;

// Fund transfers ("/api/bku/salur"), the months the server holds ("/api/bku/max"), the direct deletion of
// booked months ("/api/bku/delete") and deletion requests ("/api/bku/requestdelete").
namespace CashBookEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace CashBookEndpoints
