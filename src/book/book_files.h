// The open book files: the main book, the start book in use, the start book of a new game,
// and the start book for games against computers.
#pragma once
#include <cstdio>

extern FILE* main_book;           // "book.bin", read and written by learning
extern FILE* start_book;          // the start book in use
extern FILE* default_start_book;  // "books.bin" as opened at start-up
extern FILE* computer_book;       // "bookc.bin"

// Opens the three files of book_dir at start-up, saying what is missing, and refuses a main
// book that is too short to be one or older than version 20.17.
void OpenBookFiles(const char* book_dir);
// "book off": every book file closed.
void SwitchBookFilesOff();
// "book on": the main book and "books.bin" opened again unless the main book is open.
void SwitchBookFilesOn(const char* book_dir);
// Closes the main book and the start book (the test suites, the end of the program); every
// handle that held either is cleared.
void CloseMainAndStartBook();
// A book that "create" built becomes the main book.
void AdoptBuiltBook(FILE* built);

// The start book of one opponent: the file at path becomes the start book in use, replacing
// (and closing) the one an earlier opponent had; 0, nothing changed, when it cannot be opened.
int UseSpecialStartBook(const char* path);
// Against a program: "bookc.bin" when it is open, else "books.bin"; a start book that no other
// handle holds is closed.
void UseComputerStartBook();
// A new game: the start book of the game is "books.bin" as opened at start-up again; a start
// book that no other handle holds is closed.
void UseDefaultStartBook();

// The benchmark sets the main book and the start book aside while it runs; an opponent's
// start book opened meanwhile is closed when they are put back.
struct SetAsideBooks {
  FILE* main;
  FILE* start;
  FILE* special;
};
SetAsideBooks SetBooksAside();
void PutBooksBack(const SetAsideBooks& books);
