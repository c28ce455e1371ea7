#pragma once

// The upload documents: one per table the program sends to the server, and the tracker queue.
// Callers post each page of ToJsonList(ChunkSize, page) for page 1 to TotalPage(ChunkSize).
#include "server/docs/DocAnggaran.h"
#include "server/docs/DocAnggaranPenjab.h"
#include "server/docs/DocBkuAktivasi.h"
#include "server/docs/DocBkuKasUmum.h"
#include "server/docs/DocBkuKasUmumNota.h"
#include "server/docs/DocRapbs.h"
#include "server/docs/DocRapbsPeriode.h"
#include "server/docs/DocRapbsPtk.h"
#include "server/docs/DocTracker.h"
