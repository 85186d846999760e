/*
 * Keeps the constant list of table names and flags and copies it into the run-time records that
 * the rest of the program shares. The copy runs once, from the initialiser of a global, and also
 * marks each file slot of tables 1 to 440 as closed. A table is known everywhere by its number,
 * which is its place in the list plus one and also its index in the record array. Name lookups
 * read the constant list, while the chunk count depends on entry counts held in the record, so it
 * is meaningful only after those have been set.
 */
#include "tablebases/directory.h"

#include <cstring>

// One record more than there are tables, so that a table number is used as the index without
// subtracting one. Static storage starts as zero, which leaves entry counts at 0 and file names,
// decoders and bucket pointers null until other code sets them.
TablebaseDescriptor tablebase_directory[kTableCount + 1];

namespace {

// One row of the constant list. The row's position carries the table number, so inserting,
// removing or moving a row renumbers the tables after it and breaks the number ranges used
// elsewhere, such as 36 to 145 for five men.
struct BuiltInTable {
  // Lower case, with a 'k' opening each side's men. With its terminating zero it must fit the
  // kTableNameRoom bytes of the record it is copied to.
  const char* name;
  // TableFlags bits joined by OR: "krnkbn" has WideEntries | ChunkedFiles, which is 2 + 4 = 6. Go
  // by the flag and not by the name: "kpkp" has the same men on both sides but no
  // SymmetricMaterial, so FileSideOf keeps its two sides apart.
  int32_t flags;
};

// In directory order: 1-5 three men, 6-35 four, 36-145 five, 146-440 six.
constexpr BuiltInTable kBuiltInTables[kTableCount] = {
    {"kpk", 0}, {"knk", 0}, {"kbk", 0}, {"krk", 0},
    {"kqk", 0}, {"kpkp", 0}, {"knkp", 0}, {"knkn", SymmetricMaterial},
    {"kbkp", 0}, {"kbkn", 0}, {"kbkb", SymmetricMaterial}, {"krkp", 0},
    {"krkn", 0}, {"krkb", 0}, {"krkr", SymmetricMaterial}, {"kqkp", 0},
    {"kqkn", 0}, {"kqkb", 0}, {"kqkr", 0}, {"kqkq", SymmetricMaterial},
    {"kppk", 0}, {"knpk", 0}, {"knnk", 0}, {"kbpk", 0},
    {"kbnk", 0}, {"kbbk", 0}, {"krpk", 0}, {"krnk", 0},
    {"krbk", 0}, {"krrk", 0}, {"kqpk", 0}, {"kqnk", 0},
    {"kqbk", 0}, {"kqrk", 0}, {"kqqk", 0}, {"kppkp", 0},
    {"kppkn", 0}, {"kppkb", 0}, {"kppkr", 0}, {"kppkq", 0},
    {"knpkp", 0}, {"knpkn", 0}, {"knpkb", 0}, {"knpkr", 0},
    {"knpkq", 0}, {"knnkp", 0}, {"knnkn", 0}, {"knnkb", 0},
    {"knnkr", 0}, {"knnkq", 0}, {"kbpkp", 0}, {"kbpkn", 0},
    {"kbpkb", 0}, {"kbpkr", 0}, {"kbpkq", 0}, {"kbnkp", 0},
    {"kbnkn", 0}, {"kbnkb", 0}, {"kbnkr", 0}, {"kbnkq", 0},
    {"kbbkp", 0}, {"kbbkn", 0}, {"kbbkb", 0}, {"kbbkr", 0},
    {"kbbkq", 0}, {"krpkp", 0}, {"krpkn", 0}, {"krpkb", 0},
    {"krpkr", 0}, {"krpkq", 0}, {"krnkp", 0}, {"krnkn", 0},
    {"krnkb", 0}, {"krnkr", 0}, {"krnkq", 0}, {"krbkp", 0},
    {"krbkn", 0}, {"krbkb", 0}, {"krbkr", 0}, {"krbkq", 0},
    {"krrkp", 0}, {"krrkn", 0}, {"krrkb", 0}, {"krrkr", 0},
    {"krrkq", 0}, {"kqpkp", 0}, {"kqpkn", 0}, {"kqpkb", 0},
    {"kqpkr", 0}, {"kqpkq", 0}, {"kqnkp", 0}, {"kqnkn", 0},
    {"kqnkb", 0}, {"kqnkr", 0}, {"kqnkq", 0}, {"kqbkp", 0},
    {"kqbkn", 0}, {"kqbkb", 0}, {"kqbkr", 0}, {"kqbkq", 0},
    {"kqrkp", 0}, {"kqrkn", 0}, {"kqrkb", 0}, {"kqrkr", 0},
    {"kqrkq", 0}, {"kqqkp", 0}, {"kqqkn", 0}, {"kqqkb", 0},
    {"kqqkr", 0}, {"kqqkq", 0}, {"kpppk", 0}, {"knppk", 0},
    {"knnpk", 0}, {"knnnk", 0}, {"kbppk", 0}, {"kbnpk", 0},
    {"kbnnk", 0}, {"kbbpk", 0}, {"kbbnk", 0}, {"kbbbk", 0},
    {"krppk", 0}, {"krnpk", 0}, {"krnnk", 0}, {"krbpk", 0},
    {"krbnk", 0}, {"krbbk", 0}, {"krrpk", 0}, {"krrnk", 0},
    {"krrbk", 0}, {"krrrk", 0}, {"kqppk", 0}, {"kqnpk", 0},
    {"kqnnk", 0}, {"kqbpk", 0}, {"kqbnk", 0}, {"kqbbk", 0},
    {"kqrpk", 0}, {"kqrnk", 0}, {"kqrbk", 0}, {"kqrrk", 0},
    {"kqqpk", 0}, {"kqqnk", 0}, {"kqqbk", 0}, {"kqqrk", 0},
    {"kqqqk", 0}, {"knnknn", SymmetricMaterial}, {"kbnknn", 0}, {"kbbknn", 0},
    {"kbbkbn", 0}, {"kbbkbb", SymmetricMaterial}, {"krnknn", WideEntries}, {"krnkbb", WideEntries},
    {"krbknn", WideEntries}, {"krbkbb", 0}, {"krrknn", 0}, {"krrkbn", 0},
    {"krrkbb", 0}, {"krrkrn", 0}, {"krrkrb", 0}, {"krrkrr", SymmetricMaterial},
    {"kqnknn", 0}, {"kqnkbb", 0}, {"kqnkrr", WideEntries}, {"kqbknn", 0},
    {"kqbkbb", 0}, {"kqbkrr", 0}, {"kqrknn", 0}, {"kqrkbb", 0},
    {"kqrkrr", 0}, {"kqqknn", 0}, {"kqqkbn", 0}, {"kqqkbb", 0},
    {"kqqkrn", 0}, {"kqqkrb", 0}, {"kqqkrr", 0}, {"kqqkqn", 0},
    {"kqqkqb", 0}, {"kqqkqr", 0}, {"kqqkqq", SymmetricMaterial}, {"kbnkbn", SymmetricMaterial},
    {"krnkrn", SymmetricMaterial}, {"krbkrb", SymmetricMaterial}, {"kqnkqn", SymmetricMaterial}, {"kqbkqb", SymmetricMaterial},
    {"kqrkqr", SymmetricMaterial}, {"krnkbn", WideEntries | ChunkedFiles}, {"krbkbn", ChunkedFiles}, {"krbkrn", 0},
    {"kqnkbn", 0}, {"kqnkrn", ChunkedFiles}, {"kqnkrb", ChunkedFiles}, {"kqbkbn", 0},
    {"kqbkrn", ChunkedFiles}, {"kqbkrb", ChunkedFiles}, {"kqbkqn", 0}, {"kqrkbn", 0},
    {"kqrkrn", 0}, {"kqrkrb", 0}, {"kqrkqn", 0}, {"kqrkqb", 0},
    {"kppkpp", SymmetricMaterial | WideEntries}, {"knpkpp", WideEntries | ChunkedFiles}, {"knpknp", SymmetricMaterial | ChunkedFiles}, {"knnkpp", WideEntries},
    {"knnknp", WideEntries | ChunkedFiles}, {"kbpkpp", WideEntries | ChunkedFiles}, {"kbpknp", WideEntries | ChunkedFiles}, {"kbpknn", WideEntries | ChunkedFiles},
    {"kbpkbp", SymmetricMaterial | ChunkedFiles}, {"kbnkpp", WideEntries | ChunkedFiles}, {"kbnknp", WideEntries | ChunkedFiles}, {"kbnkbp", ChunkedFiles},
    {"kbbkpp", 0}, {"kbbknp", WideEntries | ChunkedFiles}, {"kbbkbp", ChunkedFiles}, {"krpkpp", WideEntries | ChunkedFiles},
    {"krpknp", WideEntries | ChunkedFiles}, {"krpknn", WideEntries | ChunkedFiles}, {"krpkbp", WideEntries | ChunkedFiles}, {"krpkbn", WideEntries | ChunkedFiles},
    {"krpkbb", WideEntries | ChunkedFiles}, {"krpkrp", SymmetricMaterial | ChunkedFiles}, {"krnkpp", WideEntries | ChunkedFiles}, {"krnknp", WideEntries | ChunkedFiles},
    {"krnkbp", WideEntries | ChunkedFiles}, {"krnkrp", ChunkedFiles}, {"krbkpp", WideEntries | ChunkedFiles}, {"krbknp", WideEntries | ChunkedFiles},
    {"krbkbp", ChunkedFiles}, {"krbkrp", ChunkedFiles}, {"krrkpp", WideEntries}, {"krrknp", WideEntries | ChunkedFiles},
    {"krrkbp", ChunkedFiles}, {"krrkrp", ChunkedFiles}, {"kqpkpp", WideEntries | ChunkedFiles}, {"kqpknp", ChunkedFiles},
    {"kqpknn", ChunkedFiles}, {"kqpkbp", ChunkedFiles}, {"kqpkbn", ChunkedFiles}, {"kqpkbb", ChunkedFiles},
    {"kqpkrp", ChunkedFiles}, {"kqpkrn", ChunkedFiles}, {"kqpkrb", WideEntries | ChunkedFiles}, {"kqpkrr", WideEntries | ChunkedFiles},
    {"kqpkqp", SymmetricMaterial | WideEntries | ChunkedFiles}, {"kqnkpp", WideEntries | ChunkedFiles}, {"kqnknp", ChunkedFiles}, {"kqnkbp", ChunkedFiles},
    {"kqnkrp", ChunkedFiles}, {"kqnkqp", WideEntries | ChunkedFiles}, {"kqbkpp", ChunkedFiles}, {"kqbknp", ChunkedFiles},
    {"kqbkbp", ChunkedFiles}, {"kqbkrp", ChunkedFiles}, {"kqbkqp", WideEntries | ChunkedFiles}, {"kqrkpp", ChunkedFiles},
    {"kqrknp", ChunkedFiles}, {"kqrkbp", ChunkedFiles}, {"kqrkrp", ChunkedFiles}, {"kqrkqp", WideEntries | ChunkedFiles},
    {"kqqkpp", 0}, {"kqqknp", ChunkedFiles}, {"kqqkbp", ChunkedFiles}, {"kqqkrp", ChunkedFiles},
    {"kqqkqp", ChunkedFiles}, {"knnnkn", 0}, {"kbnnkn", 0}, {"kbbnkn", 0},
    {"kbbbkn", 0}, {"krnnkn", 0}, {"krbbkn", 0}, {"krrnkn", 0},
    {"krrbkn", 0}, {"krrrkn", 0}, {"kqnnkn", 0}, {"kqbbkn", 0},
    {"kqrrkn", 0}, {"kqqnkn", 0}, {"kqqbkn", 0}, {"kqqrkn", 0},
    {"kqqqkn", 0}, {"knnnkb", 0}, {"kbnnkb", 0}, {"kbbnkb", 0},
    {"kbbbkb", 0}, {"krnnkb", 0}, {"krbbkb", 0}, {"krrnkb", 0},
    {"krrbkb", 0}, {"krrrkb", 0}, {"kqnnkb", 0}, {"kqbbkb", 0},
    {"kqrrkb", 0}, {"kqqnkb", 0}, {"kqqbkb", 0}, {"kqqrkb", 0},
    {"kqqqkb", 0}, {"knnnkr", 0}, {"kbnnkr", 0}, {"kbbnkr", 0},
    {"kbbbkr", 0}, {"krnnkr", 0}, {"krbbkr", 0}, {"krrnkr", 0},
    {"krrbkr", 0}, {"krrrkr", 0}, {"kqnnkr", 0}, {"kqbbkr", 0},
    {"kqrrkr", 0}, {"kqqnkr", 0}, {"kqqbkr", 0}, {"kqqrkr", 0},
    {"kqqqkr", 0}, {"knnnkq", 0}, {"kbnnkq", 0}, {"kbbnkq", 0},
    {"kbbbkq", 0}, {"krnnkq", 0}, {"krbbkq", 0}, {"krrnkq", 0},
    {"krrbkq", 0}, {"krrrkq", 0}, {"kqnnkq", 0}, {"kqbbkq", 0},
    {"kqrrkq", 0}, {"kqqnkq", 0}, {"kqqbkq", 0}, {"kqqrkq", 0},
    {"kqqqkq", 0}, {"krbnkn", 0}, {"kqbnkn", 0}, {"kqrnkn", 0},
    {"kqrbkn", 0}, {"krbnkb", 0}, {"kqbnkb", 0}, {"kqrnkb", 0},
    {"kqrbkb", 0}, {"krbnkr", 0}, {"kqbnkr", 0}, {"kqrnkr", 0},
    {"kqrbkr", 0}, {"krbnkq", 0}, {"kqbnkq", ChunkedFiles}, {"kqrnkq", 0},
    {"kqrbkq", 0}, {"kpppkp", WideEntries}, {"knppkp", WideEntries | ChunkedFiles}, {"knnpkp", ChunkedFiles},
    {"knnnkp", 0}, {"kbppkp", WideEntries | ChunkedFiles}, {"kbnpkp", WideEntries | ChunkedFiles}, {"kbnnkp", ChunkedFiles},
    {"kbbpkp", WideEntries | ChunkedFiles}, {"kbbnkp", ChunkedFiles}, {"kbbbkp", 0}, {"krppkp", WideEntries | ChunkedFiles},
    {"krnpkp", WideEntries | ChunkedFiles}, {"krnnkp", ChunkedFiles}, {"krbpkp", WideEntries | ChunkedFiles}, {"krbnkp", ChunkedFiles},
    {"krbbkp", ChunkedFiles}, {"krrpkp", WideEntries | ChunkedFiles}, {"krrnkp", ChunkedFiles}, {"krrbkp", ChunkedFiles},
    {"krrrkp", 0}, {"kqppkp", WideEntries | ChunkedFiles}, {"kqnpkp", WideEntries | ChunkedFiles}, {"kqnnkp", ChunkedFiles},
    {"kqbpkp", WideEntries | ChunkedFiles}, {"kqbnkp", ChunkedFiles}, {"kqbbkp", ChunkedFiles}, {"kqrpkp", ChunkedFiles},
    {"kqrnkp", ChunkedFiles}, {"kqrbkp", ChunkedFiles}, {"kqrrkp", ChunkedFiles}, {"kqqpkp", ChunkedFiles},
    {"kqqnkp", ChunkedFiles}, {"kqqbkp", ChunkedFiles}, {"kqqrkp", ChunkedFiles}, {"kqqqkp", 0},
    {"kpppkn", 0}, {"knppkn", ChunkedFiles}, {"knnpkn", ChunkedFiles}, {"kbppkn", ChunkedFiles},
    {"kbnpkn", ChunkedFiles}, {"kbbpkn", ChunkedFiles}, {"krppkn", ChunkedFiles}, {"krnpkn", ChunkedFiles},
    {"krbpkn", ChunkedFiles}, {"krrpkn", ChunkedFiles}, {"kqppkn", ChunkedFiles}, {"kqnpkn", ChunkedFiles},
    {"kqbpkn", ChunkedFiles}, {"kqrpkn", ChunkedFiles}, {"kqqpkn", ChunkedFiles}, {"kpppkb", 0},
    {"knppkb", ChunkedFiles}, {"knnpkb", ChunkedFiles}, {"kbppkb", ChunkedFiles}, {"kbnpkb", ChunkedFiles},
    {"kbbpkb", ChunkedFiles}, {"krppkb", ChunkedFiles}, {"krnpkb", ChunkedFiles}, {"krbpkb", ChunkedFiles},
    {"krrpkb", ChunkedFiles}, {"kqppkb", ChunkedFiles}, {"kqnpkb", ChunkedFiles}, {"kqbpkb", ChunkedFiles},
    {"kqrpkb", ChunkedFiles}, {"kqqpkb", ChunkedFiles}, {"kpppkr", 0}, {"knppkr", ChunkedFiles},
    {"knnpkr", ChunkedFiles}, {"kbppkr", WideEntries | ChunkedFiles}, {"kbnpkr", WideEntries | ChunkedFiles}, {"kbbpkr", WideEntries | ChunkedFiles},
    {"krppkr", ChunkedFiles}, {"krnpkr", ChunkedFiles}, {"krbpkr", ChunkedFiles}, {"krrpkr", ChunkedFiles},
    {"kqppkr", ChunkedFiles}, {"kqnpkr", ChunkedFiles}, {"kqbpkr", ChunkedFiles}, {"kqrpkr", ChunkedFiles},
    {"kqqpkr", ChunkedFiles}, {"kpppkq", WideEntries}, {"knppkq", WideEntries | ChunkedFiles}, {"knnpkq", ChunkedFiles},
    {"kbppkq", WideEntries | ChunkedFiles}, {"kbnpkq", WideEntries | ChunkedFiles}, {"kbbpkq", WideEntries | ChunkedFiles}, {"krppkq", WideEntries | ChunkedFiles},
    {"krnpkq", WideEntries | ChunkedFiles}, {"krbpkq", WideEntries | ChunkedFiles}, {"krrpkq", WideEntries | ChunkedFiles}, {"kqppkq", WideEntries | ChunkedFiles},
    {"kqnpkq", WideEntries | ChunkedFiles}, {"kqbpkq", WideEntries | ChunkedFiles}, {"kqrpkq", WideEntries | ChunkedFiles}, {"kqqpkq", ChunkedFiles},};

}  // namespace

// Copies the constant rows into the records and closes the file slots. It leaves indexers, entry
// counts and file names alone, so those have to be filled in separately before a table can be
// read.
void PrepareTablebaseDirectory() {
  // The flag has a constant initial value, so it is already false before any global's initialiser
  // runs and the function can be called that early.
  static bool prepared = false;
  // A second pass would set table_file back to -1 and lose the descriptors of files opened since,
  // so later calls do nothing.
  if (prepared) return;
  prepared = true;
  // Record 0 is filled apart from the loop because "kk" has no row in the list. Its number doubles
  // as the "not found" answer of FindTableByName.
  TablebaseDescriptor& unused = tablebase_directory[0];
  std::strcpy(unused.table_name, "kk");
  // With this flag FileSideOf answers side 0 for both sides of the record.
  unused.table_flags = SymmetricMaterial;
  // Counts table numbers from 1, while the list counts from 0: table 1 takes row 0, "kpk", and
  // table 145 takes row 144, "kqqqk".
  for (int k = 1; k <= kTableCount; k++) {
    TablebaseDescriptor& table = tablebase_directory[k];
    // Lets code that holds only a reference to a record get back to the table number.
    table.table_index = k;
    table.table_flags = kBuiltInTables[k - 1].flags;
    // The longest names have six letters, so they take 7 of the 8 bytes with the terminating zero.
    // A longer name would run into the field that follows.
    std::strcpy(table.table_name, kBuiltInTables[k - 1].name);
    // The zero left by static storage would be a valid descriptor, so closed has to be written as
    // -1. Both sides and all the slots are set, even for tables with one chunk or one shared side,
    // so that a loop over the whole array meets no stray value.
    for (int side = 0; side < 2; side++)
      for (int chunk = 0; chunk < kChunkSlots; chunk++) table.table_file[side][chunk] = -1;
  }
}

// The built-in fields (and closed files) are in place before any code can look at them.
const bool directory_prepared = (PrepareTablebaseDirectory(), true);

// Gives the bound for loops over a side's chunk arrays. The count is taken from entry_count of the
// side passed in, so for a symmetric table the caller should choose the side with FileSideOf
// first.
int ChunkCountOf(const TablebaseDescriptor& table, int side) {
  // Without the flag the data is one file whatever its size, and the entry count is not looked at.
  if (!(table.table_flags & ChunkedFiles)) return 1;
  // Whole chunks plus one for the remainder. For 3000000000 entries of two bytes, 6000000000 /
  // 2147483648 is 2, so the result is 3; with one byte each it is 1 + 1 = 2. An entry count of 0
  // still gives 1, and an exact multiple of the chunk size gives one slot more than the data
  // fills. The product is worked out in 64 bits, as it soon passes 32.
  const uint64_t chunks = table.entry_count[side] * BytesPerEntry(table) / kChunkBytes + 1;
  // The arrays of the record have kChunkSlots places, so a larger count is cut to 18 to keep
  // callers' loops inside them. Comparing before the cast also keeps a huge 64-bit value from
  // being narrowed to int.
  return chunks < kChunkSlots ? static_cast<int>(chunks) : kChunkSlots;
}

// A linear search for an exact, case-sensitive match. It needs a zero-terminated name and reads
// the constant list, so the answer does not depend on which files are registered. The sides must
// be in the listed order: "kqkr" gives 19, but "krkq" is not in the list and gives 0, so a caller
// that has the sides the other way round must swap them itself.
int FindTableByName(const char* name) {
  for (int k = 1; k <= kTableCount; k++)
    if (std::strcmp(kBuiltInTables[k - 1].name, name) == 0) return k;
  // Table numbers start at 1, so 0 cannot be mistaken for a match; check for it before using the
  // result as an index, because record 0 exists.
  return 0;
}
