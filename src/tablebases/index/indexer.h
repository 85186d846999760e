// Position index of the tablebase table sides: the entry number of a position in a side's file.
#pragma once
#include <cstdint>

// The men of one colour: slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 king.
// Men of one kind take that kind's first slots, in any order; other slots are not read.
struct TablePieceList { int32_t squares[16]; };   // slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 king

// (first-named side's men, second-named side's men, en-passant square or 127, flip 0/1) -> index.
// Pure; needs BuildIndexSupportTables to have run; any number of threads may call it at once.
using PositionIndexer = uint64_t (*)(const TablePieceList& first, const TablePieceList& second, int enpassant_square, int flip);

// Indexers of side 0 (first-named side to move) and side 1, and the number of entries of each side's file.
struct TableIndexing { PositionIndexer index_white; PositionIndexer index_black; uint64_t entry_count[2]; };

// By table name ("kqk", "krpkbn"); nullptr when the name is no table or its indexers are not built.
const TableIndexing* FindTableIndexing(const char* table_name);

// Builds the support tables once; must run before the first index call.
void BuildIndexSupportTables();
