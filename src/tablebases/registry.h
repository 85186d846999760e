// Discovery and registration of the table files in the "tbpath" directories, and the
// material tree through which the probe finds a position's table.
#pragma once
#include <cstdint>

#include "tablebases/directory.h"

constexpr int kMaterialKinds = 5;  // pawns, knights, bishops, rooks, queens
constexpr int kMaterialLevels = 2 * kMaterialKinds;
constexpr int kMostMenBesideKings = 4;

// Compressed files registered by the last scan.
extern int packed_files_found;

// Registers every table side found in the directories of tbpath (separated by ',' or ';');
// returns the most men of the tables found (3 to 6), or 0 when none was found. A file that
// is found but fails a check ends the program with a "*** " message.
int ScanTablebasePaths(const char* tbpath);
// Registers the chunk files of one side from one directory; true when chunk 0 is registered.
bool AttachTableSide(const char* directory, int table, int side);
// Finds, checks and registers one chunk file; true when the slot is filled.
bool AttachTableFile(const char* directory, int table, int side, int chunk);
// Returns when the size in positions fits the side's entry count, else ends the program.
void VerifyTableSize(int table, int side, int chunk, uint64_t size, const char* name);
// Enters the table's material (and, unless symmetric, the reversed one) into the tree.
bool RecordMaterialKey(const TablebaseDescriptor& table);
// Counts the men of one side named by text up to the next 'k': pawns, knights, bishops,
// rooks, queens; returns the position where it stopped.
int CountNamePieces(int counts[kMaterialKinds], const char* text);
// Builds the whole tree on the first call of the run.
void BuildMaterialTree();
// The table entry of the counts (White's five, then Black's): +k, -k (colours reversed) or 0.
int FindMaterialEntry(const int counts[kMaterialLevels]);
