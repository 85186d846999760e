#!/usr/bin/env python3
"""How closely a parallel search keeps its time and answers "?" (xboard), optionally beside
busy processes that stand for other games or builds on the same machine.

For each position: one search under "st <seconds>" (the time from "go" to the move), then one
under a long "st" that "?" ends after a pause (the time from "?" to the move).

  bench/move_time_under_load.py [--engine build/morvik] [--threads 8] [--busy N] [--st 1]
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

POSITIONS = [
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - - 0 1",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
]
LONG_ST = 600
MOVE_NOW_AFTER = 1.0
REPLY_LIMIT = 120.0


class Engine:
    def __init__(self, path, threads, folder):
        # The engine writes its game and log files where it runs.
        self.proc = subprocess.Popen([os.path.abspath(path)], cwd=folder, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.pending = b""
        self.send("xboard", "protover 2", f"mt {threads}")
        self.wait_for(b"feature done=1")

    def send(self, *lines):
        self.proc.stdin.write("".join(line + "\n" for line in lines).encode())

    def wait_for(self, prefix):
        """Seconds until a line starting with prefix comes."""
        start = time.monotonic()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if line.startswith(prefix):
                    return time.monotonic() - start
            left = REPLY_LIMIT - (time.monotonic() - start)
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                sys.exit(f"no {prefix.decode()!r} within {REPLY_LIMIT} s")
            data = os.read(self.proc.stdout.fileno(), 65536)
            if not data:
                sys.exit("the engine ended")
            self.pending += data

    def search(self, fen, st, move_now_after=None):
        self.send("new", "force", f"st {st}", f"setboard {fen}", "go")
        if move_now_after is None:
            return self.wait_for(b"move ")
        time.sleep(move_now_after)
        self.send("?")
        return self.wait_for(b"move ")

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", default="build/morvik")
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--busy", type=int, default=0, help="spinning processes beside the engine")
    parser.add_argument("--st", type=float, default=1.0, help="seconds per move of the timed searches")
    args = parser.parse_args()

    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(args.busy)]
    try:
        with tempfile.TemporaryDirectory() as folder:
            engine = Engine(args.engine, args.threads, folder)
            timed, move_now = [], []
            for fen in POSITIONS:
                timed.append(engine.search(fen, args.st))
                move_now.append(engine.search(fen, LONG_ST, MOVE_NOW_AFTER))
            engine.close()
    finally:
        for p in busy:
            p.kill()
            p.wait()
    print(f"nproc {os.cpu_count()}, load {os.getloadavg()[0]:.1f}, mt {args.threads}, busy {args.busy}")
    print(f"st {args.st:g}: go to move  " + " ".join(f"{t:.2f}" for t in timed) + f"  (max {max(timed):.2f} s)")
    print("?: ? to move        " + " ".join(f"{t:.3f}" for t in move_now) + f"  (max {max(move_now):.3f} s)")


if __name__ == "__main__":
    main()
