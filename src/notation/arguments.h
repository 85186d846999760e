// Numeric arguments of commands: whole decimal numbers, read only within the range a command
// can use, so that no value typed can overflow what is computed from it.
#pragma once
#include <cstddef>
#include <cstdint>

// An optional sign and at least one digit, and nothing else.
bool IsIntegerText(const char* text);
// text as a whole decimal number within low..high; false, value untouched, for anything else
// (no text, other characters, a number beyond the range however long).
bool ReadBoundedInteger(const char* text, int64_t low, int64_t high, int64_t* value);
// A command's numeric argument (nullptr when it was not given): on failure the usage line is
// printed directly and nothing is stored.
bool ReadIntegerArgument(const char* text, int64_t low, int64_t high, const char* usage, int64_t* value);
bool ReadIntegerArgument(const char* text, int32_t low, int32_t high, const char* usage, int32_t* value);
// The same for the commands whose word reads as 0 when it is no number at all; only a number
// outside the range is refused.
bool ReadIntegerArgumentOrZero(const char* text, int32_t low, int32_t high, const char* usage, int32_t* value);
// A size word: decimal digits, times 1024 for a K, 1048576 for an M and 2^30 for a G
// anywhere in the word (each letter that occurs applies). Negative reads as 0; too large
// saturates.
size_t ParseSizeText(const char* word);
// Unit letters of the size words: those of ParseSizeText, and the two that the tablebase cache
// and the nodes per second read.
constexpr const char* kSizeUnitLetters = "KkMmGg";
constexpr const char* kKiloMegaLetters = "KkMm";
// True for a size word that says what it means: a sign or none, decimal digits, and after
// them only letters of units (a word such as "1T" or "1.5G" would be read as another size).
bool IsSizeText(const char* word, const char* units);
