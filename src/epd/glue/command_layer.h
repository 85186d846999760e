// The glue between the command interpreter and the EPD toolkit: the 26 "epd" command words,
// the words of the line being handled, the dispatcher and the glue's print routines.
#pragma once
#include <cstdint>

constexpr int kGlueCommandCount = 26;

// Dispatch numbers: rows of the command table, in byte order of the words.
enum GlueCommand : int {
  kEpdapgn, kEpdbfix, kEpdcert, kEpdcics, kEpdcomm, kEpddpgn, kEpddsml, kEpddstr, kEpddtpv, kEpdenum,
  kEpdhelp, kEpdlink, kEpdlpgn, kEpdlrec, kEpdmore, kEpdnoop, kEpdpfdn, kEpdpfdr, kEpdpfga, kEpdpflc,
  kEpdpfop, kEpdscor, kEpdshow, kEpdspgn, kEpdstpv, kEpdtest
};

// A handler reads its parameters from glue_tokens; 1 on success, 0 on failure.
using GlueHandler = int (*)();

struct GlueCommandRow {
  const char* word;
  const char* help;  // the one-line help text
  GlueHandler handler;  // null: the word does nothing and always succeeds
};
extern const GlueCommandRow glue_command_table[kGlueCommandCount];

// One word of the line, owned by the list.
struct GlueToken {
  char* text;
  GlueToken* prev;
  GlueToken* next;
};
struct GlueTokenList {
  GlueToken* first;
  GlueToken* last;
};
// The words of the line offered last to MatchGlueCommand; token 0 is the command word.
extern GlueTokenList glue_tokens;

// The banner line, the toolkit's tables and its current game; once, at start-up.
void SetUpEPDGlue();
// 1 when the line's first word is exactly one of the glue words; rebuilds glue_tokens.
int MatchGlueCommand(const char* line);
// Runs the line's glue command; 1 on success, 0 after a fault line. Standard output is
// flushed at the end.
int DispatchGlueCommand(const char* line);

void SplitGlueTokens(const char* text);
GlueToken* NewGlueToken(const char* text);
void FreeGlueTokens();
int FindGlueCommand(const char* word);
int CountGlueTokens();
// Text of token n, null past the last.
const char* GetGlueToken(int16_t n);

// Writes "This command takes ... parameter(s)" and returns false unless the line holds
// exactly count parameters after the command word.
bool GlueParameterCountIs(int count);

void GluePrintText(const char* text);
void GluePrintLine(const char* text);
// glue_output_buffer: formatted text that grows to whatever it must hold.
void GlueFormatBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GluePrintBuffer();
