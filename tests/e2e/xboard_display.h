// Test-only: finding the outside programs and giving xboard a virtual X display.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace xboard_run {

inline const char* const kXboard = "/usr/games/xboard";

inline bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The first of the directories of PATH (and the usual ones) that holds name, or "".
inline std::string FindProgram(const std::string& name) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/bin:/bin:/usr/games";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && Executable(dir + "/" + name)) return dir + "/" + name;
  return "";
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The command prefix that gives xboard a display, or "none" when none can be had.
inline std::string DisplayPrefix() {
  std::string xvfb_run = FindProgram("xvfb-run");
  if (!xvfb_run.empty()) return xvfb_run + " -a ";
  std::string xvfb = FindProgram("Xvfb");
  if (!xvfb.empty()) {
    // A private server on a display number of our own, ended with the command.
    return "sh -c '" + xvfb + " :97 -nolisten tcp >/dev/null 2>&1 & server=$!; sleep 2; DISPLAY=:97 \"$@\"; status=$?; "
           "kill $server; exit $status' xboard-run ";
  }
  if (std::getenv("DISPLAY")) return "";
  return "none";
}

}  // namespace xboard_run
