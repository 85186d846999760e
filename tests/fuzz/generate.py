"""Builds random command sequences for the engine from one seed: real command words with random
and extreme arguments, moves of real games, odd move texts, mutated FENs, board-editor scripts,
PGN files annotated at a small depth, junk and binary lines, and short pauses."""

import random
import re

import words as W
from script import INPUT as INPUT_STREAM, Case, Line, Sleep, Unit

# Every run of a console engine starts with a short fixed move time: a piped console engine
# finishes a timed search before it reads on, so long clocks would only make runs slow.
CONSOLE_MOVE_TIME = "st 0.1"
# In batch mode a search of the engine's own move hears no input, the end of input neither, and
# runs to its time. Once a line may have switched batch mode on, the clock is kept as short as at
# the console; the line itself comes after the short clock and a "?" that ends an own search
# that may be under way (a ponder or analysis search still hears its input).
BATCH_MODE_PREFIX = ["?", CONSOLE_MOVE_TIME]
PREAMBLES = {
    "console": [CONSOLE_MOVE_TIME],
    "xboard": ["xboard", "protover 2"],
}
# An annotation ends with the fixed move time off, so at the console the short clock is set again
# behind it: the start clock would give each later move a deaf search of some twenty seconds.
CLOCK_CLEARING_COMMANDS = {"annotate", "annotateh", "annotatet"}
PAUSE_BUDGET = 3.0  # seconds of pauses in one sequence at most
SEARCH_WORDS = {"go", "move", "analyze", "playother", "white", "black", "usermove", "search", "?"}
PATH_COMMANDS = {"input", "savepos", "savegame", "log", "logpath", "bookpath", "tbpath", "read", "reada",
                 "load", "learn"}
SMALL_NUMBERS = ["0", "1", "2", "3", "4"]
# perft counts for as long as its depth says; the numbers past the useful depths are the ones
# that must be refused.
PERFT_NUMBERS = SMALL_NUMBERS + ["-1", str(W.INT_MIN), str(W.INT_MAX), str(W.INT_MAX + 1), str(2 ** 32 + 1),
                                 str(2 ** 63), "99999999999999999999", "abc", "1.5", ""]
# Thread counts: mostly few, since fifteen engines share the machine; the limit and beyond rarely.
THREAD_NUMBERS = ["0", "1", "2", "2", "3", "4", "4", "-1", str(W.INT_MIN), "16", "17", str(W.INT_MAX),
                  str(W.INT_MAX + 1), "99999999999999999999", "abc"]
PRINTABLE = bytes(range(0x20, 0x7f))
FEN_CHARACTERS = "pnbrqkPNBRQK12345678/ -wbKQkqabcdefgh09x"
SQUARES = [f + r for f in "abcdefgh" for r in "12345678"]
LONG_LENGTHS = [127, 128, 129, 255, 256, 1000, 4087, 4088, 4089, 4095, 4096, 4350, 4351, 4352, 4353, 5000, 9000,
                20000]


_OUTSIDE = re.compile(rb"(?:(?<=[\s;=])|^)([/~])|\.\.")


def guard(data):
    """Lines stay inside the run: none goes to the shell ("!" first), no word names a path from
    the root or the home folder, none climbs out ("..")."""
    parts = data.split(b"\n")
    parts = [b"?" + p[1:] if p.startswith(b"!") else p for p in parts]
    return _OUTSIDE.sub(lambda m: b"_" + m.group(1) if m.group(1) else b"._", b"\n".join(parts))


def reads_a_file(data):
    """True for a line that would be taken as "input" (by any abbreviation of it): a command file
    that reads itself never ends, as the user asked."""
    for line in data.split(b"\n"):
        first = re.split(rb"[ \t;=\r]+", line.split(b"\0")[0].strip(b" \t;=\r"))[0]
        if len(first) >= 2 and b"input".startswith(first):
            return True
    return False


class Vocabulary:
    def __init__(self, data_dir):
        self.rows = W.command_rows()
        self.table = W.command_words()
        self.glue = W.glue_words()
        self.keywords = W.argument_keywords()
        self.games = W.pgn_games(data_dir)
        self.fens = W.epd_fens(data_dir)
        self.first_moves = sorted({g[0] for g in self.games}) or ["e4", "d4", "Nf3", "c4"]


class Generator:
    def __init__(self, vocabulary, seed_text, mode, batch=False):
        self.v = vocabulary
        self.r = random.Random(seed_text)
        self.mode = mode
        self.paused = 0.0
        # Set once a line may have switched batch mode on (a later "batch off" may be shrunk away).
        self.batch = batch

    def keeps_clock_short(self):
        """Whether a line that changes the fixed move time is followed by the short one again."""
        return self.mode == "console" or self.batch

    # -- small pieces ------------------------------------------------------------------------

    def pick(self, seq):
        return seq[self.r.randrange(len(seq))]

    def number(self):
        r = self.r.random()
        if r < 0.7:
            return self.pick(W.EXTREME_NUMBERS)
        if r < 0.85:
            return str(self.r.randint(-1000, 1000))
        return "".join(self.pick("0123456789") for _ in range(self.r.randint(10, 25)))

    def junk_word(self):
        r = self.r.random()
        if r < 0.5:
            return self.pick(W.JUNK_WORDS)
        n = self.r.randint(1, 12)
        return "".join(chr(self.pick(PRINTABLE)) for _ in range(n)).replace(" ", "_")

    def random_move(self):
        r = self.r.random()
        if r < 0.35:
            return self.pick(W.ODD_MOVES)
        if r < 0.55:
            promo = self.pick(["", "", "", "q", "n", "=Q", "=N", "=K", "r"])
            return self.pick(SQUARES) + self.pick(SQUARES) + promo
        piece = self.pick(["", "", "N", "B", "R", "Q", "K", "P"])
        hint = self.pick(["", "", "", "a", "h", "1", "8", "b2"])
        capture = self.pick(["", "", "x"])
        promo = self.pick(["", "", "", "", "=Q", "=R", "=B", "=N"])
        check = self.pick(["", "", "", "+", "#", "!", "?", "!!", "+?"])
        return piece + hint + capture + self.pick(SQUARES) + promo + check

    def game_move(self):
        if not self.v.games:
            return self.random_move()
        game = self.pick(self.v.games)
        return game[self.r.randrange(len(game))]

    def argument(self, word):
        r = self.r.random()
        if word in PATH_COMMANDS or r < 0.04:
            return self.pick(W.FILE_NAMES)
        if r < 0.5:
            return self.number()
        if r < 0.7:
            return self.pick(self.v.keywords)
        if r < 0.82:
            return self.junk_word()
        if r < 0.92:
            return self.game_move() if self.r.random() < 0.5 else self.random_move()
        return self.mutated_fen().split(" ")[0]

    def pause(self, longest=0.6):
        seconds = round(self.r.uniform(0.01, longest), 2)
        if self.paused + seconds > PAUSE_BUDGET:
            return []
        self.paused += seconds
        return [Unit([Sleep(seconds)])]

    @staticmethod
    def line(text):
        data = text.encode("latin-1", "replace") if isinstance(text, str) else text
        return Unit([Line(guard(data))])

    # -- FENs --------------------------------------------------------------------------------

    def mutated_fen(self):
        fens = W.SEED_FENS if not self.v.fens or self.r.random() < 0.5 else self.v.fens
        fields = self.pick(fens).split(" ")
        for _ in range(self.r.randint(0, 3)):
            op = self.r.randrange(10)
            placement = fields[0]
            if op == 0 and placement:  # one character changed
                i = self.r.randrange(len(placement))
                fields[0] = placement[:i] + self.pick(FEN_CHARACTERS) + placement[i + 1:]
            elif op == 1 and placement:  # one character dropped or doubled
                i = self.r.randrange(len(placement))
                fields[0] = placement[:i] + (placement[i] * 2 if self.r.random() < 0.5 else "") + placement[i + 1:]
            elif op == 2:  # a rank too many or too few
                ranks = placement.split("/")
                i = self.r.randrange(len(ranks))
                ranks.insert(i, ranks[i]) if self.r.random() < 0.5 else ranks.pop(i)
                fields[0] = "/".join(ranks)
            elif op == 3:  # kings lost or doubled
                fields[0] = placement.replace(self.pick("Kk"), self.pick(["", "KK", "kk", "Q"]), 1)
            elif op == 4 and len(fields) > 1:
                fields[1] = self.pick(["w", "b", "W", "x", "-", "", "wb"])
            elif op == 5 and len(fields) > 2:
                fields[2] = self.pick(["-", "KQkq", "K", "q", "Kk", "KQkqKQkq", "kqKQ", "Aa", "HAha", "x", ""])
            elif op == 6 and len(fields) > 3:
                fields[3] = self.pick(SQUARES + ["-", "e9", "z3", "e3e3", "33", "", "d6", "e3", "e6"])
            elif op == 7:
                while len(fields) < 6:
                    fields.append("0")
                fields[self.r.choice([4, 5])] = self.number()
            elif op == 8:  # cut short, or junk fields added
                if self.r.random() < 0.5:
                    fields = fields[:self.r.randint(1, len(fields))]
                else:
                    fields += [self.pick(["bm e4;", 'id "x";', "c0 \"\";", self.junk_word(), self.number()])]
            else:
                rank = self.pick(["11111111", "9", "0", "p" * 9, "44", "8" * 9, "", "pppppppp/pppppppp"])
                ranks = placement.split("/")
                ranks[self.r.randrange(len(ranks))] = rank
                fields[0] = "/".join(ranks)
        return " ".join(fields)

    def fen_units(self):
        fen = self.mutated_fen()
        r = self.r.random()
        if r < 0.7:
            text = "setboard " + fen
        elif r < 0.85:
            text = fen  # a bare FEN line is taken as setboard
        else:
            text = "epdshow " + fen if self.v.glue else fen
        units = [self.line(text)]
        if self.r.random() < 0.6:
            units.append(self.line(self.pick(["go", "go", "perft 1", "perft 2", "analyze", "d", "sd 2", "?"])))
            units += self.pause()
        return units

    # -- units -------------------------------------------------------------------------------

    def command_units(self):
        r = self.r.random()
        if r < 0.72:
            word = self.pick(self.v.table)
        elif r < 0.9:
            word = self.pick(W.XBOARD_WORDS)
        elif r < 0.93 and self.v.glue:
            word = self.pick(self.v.glue)
        else:
            full = self.pick(self.v.table)
            word = full[:self.r.randint(1, len(full))]
            if W.resolve(self.v.rows, word) in W.SLOW_COMMANDS:
                word = full
        special = getattr(self, "args_" + word, None)
        args = special() if special else [self.argument(word) for _ in range(self.pick([0, 1, 1, 1, 2, 2, 3, 4]))]
        text = " ".join([word] + args)
        if self.r.random() < 0.05:
            text = text.replace(" ", self.pick(["=", "\t", ";", "  ", " ; "]))
        units = [self.line(text)]
        if W.resolve(self.v.rows, word) == "batch":
            self.batch = True
            if self.mode == "xboard":  # see BATCH_MODE_PREFIX
                units = [Unit([Line(t.encode()) for t in BATCH_MODE_PREFIX] + units[0].items)]
        elif self.keeps_clock_short() and (word == "st" or W.resolve(self.v.rows, word) in CLOCK_CLEARING_COMMANDS):
            # The argument is read; the clock stays short (see CONSOLE_MOVE_TIME).
            units = [self.keeping_short_clock(units[0])]
        if word in SEARCH_WORDS and self.r.random() < 0.6:
            units += self.pause(1.2)
        return units

    def args_personality(self):
        r = self.r.random()
        if r < 0.15:
            return ["list"]
        if r < 0.35:
            return [self.pick(["load", "save"]), self.pick(W.FILE_NAMES)]
        term = self.pick([str(self.r.randint(0, 100))] * 3 + [self.number()])
        return [term] + [self.number() for _ in range(self.pick([0, 1, 1, 2, 8, 30]))]

    def args_level(self):
        return [self.number() for _ in range(self.pick([0, 1, 2, 3, 3, 3, 4]))]

    def args_perft(self):
        return [self.pick(PERFT_NUMBERS)] if self.r.random() < 0.9 else []

    def args_mt(self):
        return [self.pick(THREAD_NUMBERS)] if self.r.random() < 0.95 else []

    args_smpmt = args_mt
    args_cores = args_mt

    def args_batch(self):
        return [self.pick(["on", "on", "off", "", self.junk_word()])]

    def args_ping(self):
        return [self.number()] if self.r.random() < 0.85 else []

    def args_protover(self):
        return [self.pick(["2", "2", "1", "3", self.number()])]

    def args_usermove(self):
        return [self.game_move() if self.r.random() < 0.6 else self.random_move()]

    def args_search(self):
        return [self.pick(self.v.first_moves) if self.r.random() < 0.6 else self.random_move()]

    def args_setboard(self):
        return [self.mutated_fen()]

    def args_draw(self):
        return [self.pick(["accept", "decline", "offer", "nooffer", "", self.junk_word()])]

    def args_ponder(self):
        return [self.pick(["on", "off", self.pick(self.v.first_moves), self.random_move()])]

    def args_result(self):
        return [self.pick(["1-0", "0-1", "1/2-1/2", "*", "", self.junk_word()]), "{" + self.junk_word() + "}"]

    def args_variant(self):
        return [self.pick(["normal", "nocastle", "suicide", "crazyhouse", "", self.junk_word()])]

    def game_units(self):
        """Moves of one real game from its start, in force mode or against the engine."""
        units = []
        if self.mode == "xboard":
            units.append(self.line("new"))
            if self.r.random() < 0.8:
                units.append(self.line("force"))
        else:
            units.append(self.line(self.pick(["new", "new", "analyze"])))
        game = self.pick(self.v.games) if self.v.games else [self.random_move() for _ in range(8)]
        prefix = "usermove " if self.mode == "xboard" and self.r.random() < 0.5 else ""
        count = min(len(game), self.pick([1, 2, 4, 8, 16, 40, 120]))
        units += [self.line(prefix + move) for move in game[:count]]
        if self.r.random() < 0.5:
            units.append(self.line(self.pick(["go", "?", "undo", "remove", "hint", "d", "exit", "analyze"])))
            units += self.pause(1.0)
        return units

    def repetition_units(self):
        """Knights out and back: the fifty-move count and the repetition lists under strain."""
        cycle = ["Nf3", "Nf6", "Ng1", "Ng8"]
        count = self.pick([4, 25, 50, 100, 200])
        return [self.line("new"), self.line("force")] + [self.line(m) for _ in range(count) for m in cycle]

    def edit_units(self):
        units = [self.line("edit")]
        for _ in range(self.r.randint(0, 14)):
            r = self.r.random()
            if r < 0.6:
                text = self.pick("PNBRQKxXpnbrqk") + self.pick(SQUARES)
            elif r < 0.75:
                text = self.pick(W.EDIT_WORDS)
            elif r < 0.85:
                text = self.pick(SQUARES)
            else:
                text = self.pick(["Pa9", "Qz1", "Kk1", "Ke", "K", "", "Pe4e5", "xx4", "@e4", self.junk_word()])
            units.append(self.line(text))
        r = self.r.random()
        if r < 0.75:
            units.append(self.line("."))
        elif r < 0.85:
            units.append(self.line("end"))
        if self.r.random() < 0.5:
            units.append(self.line(self.pick(["go", "perft 2", "analyze", "d", "savepos", "?"])))
            units += self.pause()
        return units

    def analysis_units(self):
        units = [self.line("analyze")] + self.pause(1.0)
        for _ in range(self.r.randint(0, 6)):
            r = self.r.random()
            if r < 0.4:
                units.append(self.line(self.game_move() if r < 0.25 else self.random_move()))
            elif r < 0.6:
                units.append(self.line(self.pick(["back", "back 2", "back 9999", ".", "?", "undo", "new"])))
            elif r < 0.8:
                units += self.command_units()
            else:
                units += self.pause(0.5)
        if self.r.random() < 0.7:
            units.append(self.line("exit"))
        return units

    def junk_units(self):
        r = self.r.random()
        if r < 0.3:
            data = bytes(self.pick(PRINTABLE) for _ in range(self.r.randint(1, 60)))
        elif r < 0.55:
            length = self.pick(LONG_LENGTHS)
            filler = self.pick([b"a", b"e4 ", b"mt 4 ", b"x" * 127 + b" ", b"/", b"8/", b"; ", b"\t"])
            head = self.pick([b"", b"setboard ", b"ping ", b"usermove ", b"personality 1 ", b"echo ", b"input "])
            data = head + (filler * (length // len(filler) + 1))[:length]
        elif r < 0.65:
            data = b" ".join([self.pick([b"a", b"1", b"e4"])] * self.pick([511, 512, 513, 1000]))
        elif r < 0.9:
            data = bytes(self.r.randrange(256) for _ in range(self.r.randint(1, 200)))
        else:
            data = self.pick([b"", b" ", b"\t", b";", b"=", b"\r", b"\x00", b"\x1b[A", b"\xff\xfe", b"#", b";;;"])
        return [self.line(data)]

    def burst_units(self):
        """One command many times over: nesting, counters and lists that grow with each."""
        words = ["new", "edit", "undo", "remove", "exit", "setboard", "xboard", "protover 2", "hint", "post",
                 "easy", "hard", "d", "mt 2", "ping 1", "mn 9999", "bk", "draw", "result 1-0"]
        if self.mode == "xboard":  # at the console each would be a search of its own
            words += ["analyze", "analyze", "force", "go", "?", "white", "black", "usermove e4"]
        word = self.pick(words)
        count = self.pick([50, 300, 1000, 2500])
        head = [self.line(self.pick(["sd 1", "sn 100", "st 0.01"]))] if self.r.random() < 0.5 else []
        return head + [self.line(word) for _ in range(count)]

    def parallel_units(self):
        """A search on several threads that something ends: a pause, then a command or the end."""
        units = [self.line(f"mt {self.pick(['2', '3', '4', '4', '8'])}")]
        if self.r.random() < 0.5:
            units.append(self.line("new"))
        if self.r.random() < 0.3:
            clocks = ["level 40 5 0", "level 0 1 0", "sd 12"] + (["st 5"] if self.mode == "xboard" else [])
            clock = self.pick(clocks)
            units.append(self.line(clock))
            if clock.startswith("st ") and self.keeps_clock_short():
                units[-1] = Unit(units[-1].items + [Line(CONSOLE_MOVE_TIME.encode())])
        units.append(self.line(self.pick(["go", "go", "analyze"] + (["hard"] if self.mode == "xboard" else []))))
        units += self.pause(1.5)
        if self.r.random() < 0.7:
            units.append(self.line(self.pick(["quit", "new", "mt 1", "mt 0", "force", "?", "exit", "undo", "e4"])))
        return units

    def pgn_tag_line(self):
        name = self.pick(["Event", "Site", "Date", "Round", "White", "Black", "Result", "WhiteElo", "BlackElo",
                          "EventDate", "FEN", "SetUp", "X", ""])
        value = self.mutated_fen() if name == "FEN" else self.pick(
            ["?", "1-0", "*", "Smith, J.", 'a \\"quoted\\" name', "\\", "&<>%_#{}~^|$", "Caf\xe9",
             self.junk_word(), "x" * self.pick([127, 128, 4000]), self.number()])
        shape = self.pick(['[{} "{}"]', '[{} "{}"]', '[{} "{}', "[{} {}]", '[{} "{}"] 1. e4'])
        return shape.format(name, value)

    def pgn_movetext(self):
        """Moves of a real game with move numbers, comments, variations, odd tokens between them."""
        game = self.pick(self.v.games) if self.v.games else [self.random_move() for _ in range(8)]
        words = []
        for i, move in enumerate(game[:self.pick([1, 2, 5, 12, 30])]):
            if i % 2 == 0 and self.r.random() < 0.8:
                words.append(f"{i // 2 + 1}.")
            words.append(move.replace("O", "0") if self.r.random() < 0.3 else move)
            r = self.r.random()
            if r < 0.1:
                words.append("{" + self.pick(["good", "play 25", "[%clk 0:01:02]", self.junk_word()]) + "}")
            elif r < 0.2:
                words.append(f"({i // 2 + 1}.{self.game_move()} {self.game_move()})")
            elif r < 0.25:
                words.append(self.pick(["{", "(", ")", "}", "$14", "!?", "exit", "--", self.random_move()]))
        if self.r.random() < 0.8:
            words.append(self.pick(["1-0", "0-1", "1/2-1/2", "*"]))
        lines, line = [], []
        for word in words:
            line.append(word)
            if self.r.random() < 0.15:
                lines.append(" ".join(line))
                line = []
        return lines + [" ".join(line)]

    def annotation_units(self):
        """A PGN file of a few games, annotated in one of the three forms at a small depth."""
        units = []
        for _ in range(self.pick([1, 1, 2, 3])):
            lines = [self.pgn_tag_line() for _ in range(self.pick([0, 2, 5, 9]))] + [""] + self.pgn_movetext()
            units += [Unit([Line(guard(t.encode("latin-1", "replace")))], stream="g.pgn") for t in lines]
        word = self.pick(["annotate", "annotateh", "annotatet"])
        words = [self.pick(["g.pgn", "g.pgn", "g.pgn", self.pick(W.FILE_NAMES)]),
                 self.pick(["w", "b", "wb", "bw"]) if self.r.random() < 0.75 else
                 self.pick(["x", "W", "Smith", "?", self.junk_word()]),
                 self.pick(["1-999", "1", "2-3", "b1-5", "-", "5-1", "-3", self.number()]),
                 self.pick(["0.5", "0", "-99", "-0.5", self.number()]),
                 self.pick(["0.01", "0.02", "0.05"])]
        words += [self.pick(["1", "2", "3", "-2", "0", self.number()])] if self.r.random() < 0.6 else []
        units.append(self.line("sd " + self.pick(["1", "2"])))
        # An annotation leaves no fixed move time behind.
        units.append(self.keeping_short_clock(self.line(" ".join([word] + words))))
        return units

    def keeping_short_clock(self, unit):
        """The unit, followed by the short clock within it where the clock is kept short (shrinking
        keeps both)."""
        if not self.keeps_clock_short():
            return unit
        return Unit(unit.items + [Line(CONSOLE_MOVE_TIME.encode())], stream=unit.stream)

    def ending_units(self):
        return [self.line(self.pick(["exit", "exit", "exit", "end", "quit"]))]

    KINDS = [
        ("command_units", 46), ("game_units", 9), ("repetition_units", 1), ("fen_units", 9),
        ("edit_units", 5), ("analysis_units", 4), ("junk_units", 9), ("pause", 6), ("ending_units", 1),
        ("burst_units", 0.5), ("parallel_units", 2), ("annotation_units", 2),
    ]

    def case(self):
        case = Case(self.mode)
        case.units = [Unit([Line(t.encode())], fixed=True) for t in PREAMBLES[self.mode]]
        # At the console the engine answers each move with a search; the long shuffles are xboard's.
        kinds = [k for k in self.KINDS if self.mode == "xboard" or k[0] != "repetition_units"]
        names, weights = zip(*kinds)
        length = self.pick([3, 6, 10, 15, 20, 30, 40, 60])
        while len(case.units) < length:
            case.units += getattr(self, self.r.choices(names, weights)[0])()
        if self.r.random() < 0.3:
            case.units += self.script_file()
        return case

    def script_file(self):
        """A command file in the run directory for "input" to read."""
        inner = Generator(self.v, self.r.random(), self.mode, self.batch)
        units = []
        for _ in range(self.r.randint(1, 8)):
            kind = inner.r.choices(["command_units", "fen_units", "edit_units", "junk_units"], [6, 2, 1, 1])[0]
            units += [u for u in getattr(inner, kind)() if not isinstance(u.items[0], Sleep)]
        units = [u for u in units if not reads_a_file(u.items[0].data)]
        for unit in units:
            unit.stream = "script.txt"
        return units + [self.line("input script.txt")]


_MOVE_LIKE = re.compile(rb"^[a-hKQRBNPOo0][a-hKQRBNP0-8xX=+#!?:O-]{1,9}$")
LINE_ALLOWANCE = 0.05  # seconds for each line of input: a queued line can stop a search first
# An annotation of a few short games at a small depth runs up to some thousand searches, each
# after the tables were emptied.
ANNOTATION_ALLOWANCE = 20.0
# A search that hears no input runs at CONSOLE_MOVE_TIME: this long with room.
DEAF_SEARCH_ALLOWANCE = 0.3
# First words of lines that may start a search; at the console a search holds up the reading.
_CONSOLE_SEARCH_WORDS = (b"go", b"move", b"search", b"?", b"white", b"black")
_SEARCH_WORDS = _CONSOLE_SEARCH_WORDS + (b"playother", b"usermove")
_COMMAND_ROWS = W.command_rows()


def _first_word(data):
    """The first word of a line as the interpreter cuts it to find its command."""
    words = re.split(rb"[ \t;=/]+", data.strip(b" \t;=/"))
    return words[0] if words else b""


def work_allowance(case):
    """Seconds an engine may need for the input still queued when its input ends, on top of the
    grace: a little for each line, time for each annotation, and CONSOLE_MOVE_TIME (with room)
    for each search that a move or a search word starts and that hears no input: at the console,
    where a piped engine reads on only after it, and once a line may have switched batch mode on
    (the generator then keeps the clock that short, see BATCH_MODE_PREFIX)."""
    lines = [i.data for u in case.units if u.stream == INPUT_STREAM for i in u.items if isinstance(i, Line)]
    seconds = LINE_ALLOWANCE * len(lines)
    seconds += ANNOTATION_ALLOWANCE * sum(1 for data in lines if data.startswith(b"annotate"))
    batch = False
    for data in lines:
        batch = batch or W.resolve(_COMMAND_ROWS, _first_word(data).decode("latin-1")) == "batch"
        first = data.split(None, 1)[0] if data.split() else b""
        move_like = bool(_MOVE_LIKE.match(first))
        if case.mode == "console" and (move_like or first in _CONSOLE_SEARCH_WORDS):
            seconds += DEAF_SEARCH_ALLOWANCE
        elif batch and (move_like or first in _SEARCH_WORDS):
            seconds += DEAF_SEARCH_ALLOWANCE
    return seconds


def generate(vocabulary, seed, index, mode):
    return Generator(vocabulary, f"{seed}:{index}:{mode}", mode).case()
