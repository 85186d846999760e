"""A fuzz case: the lines fed to the engine, the pauses between them and the files placed in its
directory beforehand, and the text form reproducers and the regression corpus are kept in.

Text form, one item a line:
    @mode console|xboard     the mode of the run (xboard mode starts with the "xboard" line)
    @# text                  a remark
    @sleep 0.25              a pause before the next line
    @bytes <escaped>         a line with bytes that are not plain text (or that starts with "@")
    @file NAME               the following lines go to the file NAME in the run directory
    @input                   the following lines go to the engine's standard input again
    anything else            one line, as it stands
"""

import codecs
from dataclasses import dataclass, field

INPUT = ""  # the stream name of standard input


@dataclass(frozen=True)
class Line:
    data: bytes


@dataclass(frozen=True)
class Sleep:
    seconds: float


@dataclass
class Unit:
    """Items the shrinker keeps or drops together, all in one stream."""
    items: list
    stream: str = INPUT
    fixed: bool = False  # part of the mode's preamble, never dropped


@dataclass
class Case:
    mode: str
    units: list = field(default_factory=list)
    remarks: list = field(default_factory=list)

    def stream_items(self, stream):
        return [item for unit in self.units if unit.stream == stream for item in unit.items]

    def files(self):
        names = []
        for unit in self.units:
            if unit.stream != INPUT and unit.stream not in names:
                names.append(unit.stream)
        return {name: b"".join(i.data + b"\n" for i in self.stream_items(name) if isinstance(i, Line))
                for name in names}

    def input_bytes(self):
        return b"".join(i.data + b"\n" for i in self.stream_items(INPUT) if isinstance(i, Line))

    def with_units(self, units):
        return Case(self.mode, list(units), list(self.remarks))

    def line_count(self):
        return sum(1 for u in self.units for i in u.items if isinstance(i, Line))


def _plain(data):
    if data.startswith(b"@") or data != data.rstrip(b" \t"):
        return False
    return all(0x20 <= b < 0x7f or b == 0x09 for b in data)


def format_case(case):
    out = [f"@mode {case.mode}"]
    out += [f"@# {r}" for r in case.remarks]
    stream = INPUT
    for unit in case.units:
        if unit.stream != stream:
            out.append("@input" if unit.stream == INPUT else f"@file {unit.stream}")
            stream = unit.stream
        for item in unit.items:
            if isinstance(item, Sleep):
                out.append(f"@sleep {item.seconds:g}")
            elif _plain(item.data):
                out.append(item.data.decode("ascii"))
            else:
                out.append("@bytes " + codecs.escape_encode(item.data)[0].decode("ascii"))
    return "\n".join(out) + "\n"


def parse_case(text):
    """Reads the text form."""
    case = Case("console")
    stream = INPUT
    for raw in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
        if raw.startswith("@mode "):
            case.mode = raw[6:].strip()
        elif raw.startswith("@# "):
            case.remarks.append(raw[3:])
        elif raw.startswith("@sleep "):
            case.units.append(Unit([Sleep(float(raw[7:]))], stream))
        elif raw.startswith("@bytes "):
            case.units.append(Unit([Line(codecs.escape_decode(raw[7:].encode("ascii"))[0])], stream))
        elif raw.startswith("@file "):
            stream = raw[6:].strip()
        elif raw == "@input":
            stream = INPUT
        else:
            case.units.append(Unit([Line(raw.encode("latin-1"))], stream))
    return case
