#pragma once

#include "SyntheticModel.h"

class Database;

// Writes the school into an open copy of the template, inside the caller's transaction, one prepared
// statement per table re-bound for every row.
void writeSyntheticSchool(Database& db, const synth::School& school);
