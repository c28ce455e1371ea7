#pragma once

class DevStore;
class Router;

// "/api/anggaran/pagu" (budget ceilings per fund source and revision) and "/api/anggaran/last" (the school's
// budgets with the district office's decisions).
namespace BudgetEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace BudgetEndpoints
