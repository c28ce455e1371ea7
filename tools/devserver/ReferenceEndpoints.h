#pragma once

class DevStore;
class Router;

// "/api/referensi/kode", "rekening", "barang" and "transfer": the reference tables, zipped.
//
// "last_update" (yyyymmddhhnnss) is the client's newest stamp. When any row of the table is newer the answer
// holds the whole table, otherwise no rows: the client marks every local row that is missing from a non-empty
// answer as expired, so an answer with only the changed rows would expire the unchanged ones.
namespace ReferenceEndpoints {

void registerOn(Router& router, DevStore& store);

} // namespace ReferenceEndpoints
