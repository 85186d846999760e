"""The vocabulary of the fuzzer: command words read from the engine's own sources, the xboard
protocol words, argument keywords, extreme numbers, moves from the shared games and FENs."""

import os
import re

SOURCE_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Protocol-2 commands an interface may send, whether the engine knows them or not.
XBOARD_WORDS = [
    "xboard", "protover", "accepted", "rejected", "new", "variant", "quit", "random", "force", "go",
    "playother", "white", "black", "level", "st", "sd", "nps", "time", "otim", "usermove", "?", "ping",
    "draw", "result", "setboard", "edit", "hint", "bk", "undo", "remove", "hard", "easy", "post",
    "nopost", "analyze", "name", "rating", "ics", "computer", "pause", "resume", "memory", "cores",
    "egtpath", "option", "exclude", "include", "setscore", "lift", "put", "hover", "exit", ".",
]

# Words of the board editor besides the men it places.
EDIT_WORDS = ["#", "c", "white", "black", "d"]  # and "." or "end", which end it

# Commands that run for long by design (benchmarks); a long run of theirs is no fault.
SLOW_COMMANDS = {"bench", "perf"}

# Arguments naming files: only plain names inside the run's own directory. "." is a directory.
FILE_NAMES = ["script.txt", "pos.txt", "p.cpf", "morvik.cpf", "log.001", "game.001", "log.002",
              "nonexist", ".", "", "x" * 200]

INT_MIN, INT_MAX = -(2 ** 31), 2 ** 31 - 1
EXTREME_NUMBERS = [
    "0", "-0", "1", "-1", "+1", "2", "3", "4", "5", "7", "8", "10", "16", "31", "32", "63", "64", "65",
    "99", "100", "127", "128", "255", "256", "1000", "4095", "4096", "32767", "32768", "65535", "65536",
    str(INT_MAX), str(INT_MIN), str(INT_MAX + 1), str(INT_MIN - 1), str(2 ** 32 - 1), str(2 ** 32),
    str(2 ** 32 + 1), str(2 ** 63 - 1), str(2 ** 63), str(-(2 ** 63)), str(-(2 ** 63) - 1),
    str(2 ** 64 - 1), str(2 ** 64), "99999999999999999999", "-99999999999999999999", "9" * 100,
    "0.5", "-0.5", "0.01", "1e9", "1e300", "-1e300", "nan", "inf", "-inf", "0x7fffffff", "--1", "1-",
    "1:30", "5:99", "0:00", "99:99", ":", "1:", ":30", "1:2:3", "1k", "1K", "1m", "1M", "1g", "4G",
    "99999999999999999999G", "abc", "-", "+", "=", "1;2", "07", "1.5.5",
]

JUNK_WORDS = ["abc", "xyzzy", "on", "off", "yes", "-", "--", "?", "*", "%s%n%s", "%d", "\\", "\"",
              "'", "`", "{", "}", "(", ")", "[", "]", "<", ">", "|", "&", "$HOME", "~", "é", "\u00ff",
              "NULL", "true", "false", "-h", "--help", "..."]


def _read(relative):
    path = os.path.join(SOURCE_ROOT, relative)
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def command_rows():
    """The rows of the command table in order: (word, rule)."""
    text = _read("src/driver/command_table.cpp")
    return re.findall(r'\{\s*"([^"]+)"\s*,\s*(Match\w+)', text)


def command_words():
    """The words of the command table, in table order, one each."""
    seen, kept = set(), []
    for w, _ in command_rows():
        if w not in seen and w not in SLOW_COMMANDS:
            seen.add(w)
            kept.append(w)
    return kept


def resolve(rows, typed):
    """The command a typed first word runs, as the table's first matching row decides."""
    for word, rule in rows:
        if (rule == "MatchPrefix" and typed and word.startswith(typed)) or (rule == "MatchFullWord" and word == typed):
            return word
    return None


def glue_words():
    """The EPD glue words the interpreter hands to the toolkit."""
    try:
        text = _read("src/epd/glue/command_layer.cpp")
    except OSError:
        return []
    return sorted(set(re.findall(r'\{\s*"(epd\w+)"', text)))


def argument_keywords():
    """Literal words the command handlers compare their arguments with."""
    keywords = set()
    for folder, _, files in os.walk(os.path.join(SOURCE_ROOT, "src")):
        for name in files:
            if name.endswith(".cpp"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for m in re.finditer(r'str(?:n)?cmp\([^;]*?"([^"]+)"', f.read()):
                        keywords.add(m.group(1))
    return sorted(keywords)


_COMMENT = re.compile(r"\{[^}]*\}|;[^\n]*")
_TAG = re.compile(r"^\[.*\]\s*$", re.M)
_NUMBER = re.compile(r"^\d+\.+")
_RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}


def _strip_variations(text):
    out, depth = [], 0
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth = max(0, depth - 1)
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def pgn_games(data_dir, limit=400):
    """The games of the shared PGN collections as lists of SAN moves (empty when missing)."""
    games = []
    folder = os.path.join(data_dir, "pgn")
    if not os.path.isdir(folder):
        return games
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".pgn"):
            continue
        with open(os.path.join(folder, name), encoding="latin-1") as f:
            text = f.read()
        for chunk in re.split(r"\n\s*\n(?=\[)", text):
            body = _strip_variations(_COMMENT.sub(" ", _TAG.sub("", chunk)))
            moves = []
            for token in body.split():
                token = _NUMBER.sub("", token)
                if not token or token in _RESULTS or token.startswith("$"):
                    continue
                moves.append(token)
            if moves:
                games.append(moves)
            if len(games) >= limit:
                return games
    return games


def epd_fens(data_dir):
    """The positions of the shared EPD suites, as four-field FENs with counters added."""
    fens = []
    folder = os.path.join(data_dir, "epd")
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            if name.endswith(".epd"):
                with open(os.path.join(folder, name), encoding="latin-1") as f:
                    for line in f:
                        fields = line.split()
                        if len(fields) >= 4:
                            fens.append(" ".join(fields[:4]) + " 0 1")
    return fens


# Positions worth starting a mutation from even without the shared data: the start position,
# castling and en-passant corners, promotions, bare kings, and impossible boards.
SEED_FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/3B4/3pP3/8/8/8/4K3 w - d6 0 1",
    "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "k7/8/8/8/8/8/8/7K w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/P7/K7/8/8/8/8/8 b - - 0 1",
    "8/P7/8/8/8/8/7p/K6k w - - 99 200",
    "PPPPPPPP/PPPPPPPP/8/8/8/8/pppppppp/pppppppp w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "3k4/8/8/2pP4/8/8/8/3K4 w - c6 0 2",
    "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQKQQQQ/8/8/8/7k w - - 0 1",
]

# Move texts that are not moves, or are moves in odd forms.
ODD_MOVES = [
    "e2e4", "e7e5", "e2e5", "e2e2", "a7a8q", "a7a8=Q", "a2a1n", "e1g1", "e1c1", "e8g8", "O-O", "O-O-O",
    "0-0", "0-0-0", "o-o", "O-O-O-O", "Kxe8", "Qxh8#", "Nbd7", "N1c3", "Nbd", "exd6e.p.", "exd6ep",
    "Pe4", "K", "x", "xx", "e9e4", "i1i2", "e", "4", "@", "e2-e4", "e2xe4", "Ng1-f3", "e8=K", "e8=P",
    "bxa8=Q+", "h1h8", "a1a1", "Ke2e4", "P@e4", "--", "0000", "null", "e4!?", "Nf3+#", "Bb5+!",
    "a" * 127, "e2" * 64, "Q" * 200, "e4" + "?" * 130,
]
