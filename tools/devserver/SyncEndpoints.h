#pragma once

class DevStore;
class Router;

// Synchronisation sessions and the finals. "/api/sync/init" opens a session of a type for the token that
// asked; a final answers "1" only inside an open session of its kind:
//   type 1 (full synchronisation):   finalrapbs, finalbku
//   type 2 (submission):             singlefinalrapbs, singlefinalbku
//   type 3 and 4 (cash-book months): partialfinalbku
// The cash-book final ends the session. "singlefinalrapbs" files the submitted budgets for the district
// office's decision.
namespace SyncEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace SyncEndpoints
