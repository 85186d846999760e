// The handlers of the glue words; each reads glue_tokens and returns 1 or 0.
#pragma once

// Position commands.
int HandleEpdshow();
int HandleEpddsml();
int HandleEpdlrec();
// The engine's game as PGN and the current game's tags.
int HandleEpddpgn();
int HandleEpdspgn();
int HandleEpdapgn();
int HandleEpddstr();
int HandleEpddtpv();
int HandleEpdstpv();
// Words that are not implemented.
int HandleNetworkSlave();
int HandleEpdlpgn();
int HandleEpdtest();
// The referee link.
int HandleEpdcomm();
// Help.
int HandleEpdhelp();
int HandleEpdmore();
// EPD files.
int HandleEpdenum();
int HandleEpdpfdn();
int HandleEpdpfdr();
int HandleEpdpfop();
int HandleEpdscor();
int HandleEpdbfix();
int HandleEpdpflc();
int HandleEpdpfga();
