// Position index of the tablebase table sides: the entry number of a position in a side's file.
#pragma once
#include <cstdint>

struct TablePieceList { int32_t squares[16]; };   // slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 king

// (first-named side's men, second-named side's men, en-passant square or 127, flip 0/1) -> index.
// Men of one kind take that kind's first slots, in any order; other slots are not read. Flip is 1
// when the first list holds the board's Black. The men must form a legal position of the table
// with the side to move; an en-passant square only when a pawn of the side to move stands beside
// the pushed pawn and the squares it passed over and started from are empty. Pure; needs
// BuildIndexSupportTables to have run; any number of threads may call it at once.
using PositionIndexer = uint64_t (*)(const TablePieceList& first, const TablePieceList& second, int enpassant_square, int flip);

// The en-passant argument of a position without an en-passant square.
constexpr int kNoEnPassantSquare = 127;

// Bytes the support tables take, as the memory figure of the tables counts them.
constexpr int kIndexSupportTableBytes = 506400;

// Side 0: the first-named side to move (".nbw"), side 1: the second-named (".nbb"); entry_count is
// the number of entries of each side's file. In a table of equal men with pawns index_black is
// index_white of the exchanged lists with flip inverted, and the two counts are equal.
struct TableIndexing { PositionIndexer index_white; PositionIndexer index_black; uint64_t entry_count[2]; };

// By table name ("kqk", "krpkbn"); nullptr when the name is no table or its indexers are not built.
const TableIndexing* FindTableIndexing(const char* table_name);

// Builds the support tables once; must run before the first index call.
void BuildIndexSupportTables();
