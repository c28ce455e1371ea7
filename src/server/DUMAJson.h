#pragma once

// The upload documents: one per table the program sends to the server, and the tracker queue.
// Callers post each page of ToJsonList(ChunkSize, page) for page 1 to TotalPage(ChunkSize).
#include "server/DocAnggaran.h"
#include "server/DocAnggaranPenjab.h"
#include "server/DocBkuAktivasi.h"
#include "server/DocBkuKasUmum.h"
#include "server/DocBkuKasUmumNota.h"
#include "server/DocRapbs.h"
#include "server/DocRapbsPeriode.h"
#include "server/DocRapbsPtk.h"
#include "server/DocTracker.h"
