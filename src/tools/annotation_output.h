// The three forms of annotated output (PGN with comments, HTML, LaTeX) and how text goes
// into each.
#pragma once
#include <cstdio>

enum AnnotationFormat : int { AnnotatePgn = 0, AnnotateHtml = 1, AnnotateLatex = 2 };

// Appended to the input file's name: ".can", ".html" or ".tex".
const char* AnnotationSuffix(AnnotationFormat format);
// What ends a written line before its newline: nothing, "<br>" or two backslashes.
const char* AnnotationLineEnd(AnnotationFormat format);

// Writes outside text (tag values, names, moves) so that it reads as itself in the form.
// Bytes that are not UTF-8 are read as Latin-1, PGN's character set. Annotated PGN keeps the
// bytes; HTML escapes & < > " and writes every other character beyond ASCII as a numeric
// character reference; LaTeX escapes its special characters (and '|', which the chess package
// makes active) and gets UTF-8.
void WriteOutputText(FILE* stream, AnnotationFormat format, const char* text);
// A tag value between the quotes of a tag line: in annotated PGN with \ and " escaped as PGN
// has them; HTML and LaTeX show the value as read, written as WriteOutputText does.
void WriteTagValue(FILE* stream, AnnotationFormat format, const char* value);
