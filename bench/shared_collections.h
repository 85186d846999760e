// The shared game collections, read whole for the benchmarks that repeat them.
#pragma once
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// capablanca.pgn and london1851.pgn of folder, one after the other; false (said on standard
// error) when either is missing.
inline bool ReadSharedCollections(const char* folder, std::string* text) {
  text->clear();
  for (const char* name : {"capablanca.pgn", "london1851.pgn"}) {
    std::ifstream file(std::string(folder) + "/" + name, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "no %s in %s\n", name, folder);
      return false;
    }
    std::stringstream contents;
    contents << file.rdbuf();
    *text += contents.str();
  }
  return true;
}
