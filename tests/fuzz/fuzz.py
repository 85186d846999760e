#!/usr/bin/env python3
"""Command-sequence fuzzer for the sanitizer build of Morvik.

Replays the regression corpus, then runs random sequences (from fixed or random seeds) in console
and xboard mode, several engines at a time, and reports every sanitizer report, death by a
signal, bad exit status and hang after the end of input, each shrunk to a minimal reproducer.

    fuzz.py --seconds 600                  random seed, ten minutes
    fuzz.py --seed 1 --seed 2 --count 300  repeatable: sequences 0..299 of seeds 1 and 2
    fuzz.py --replay FILE...               runs the given cases and shows what happened
    fuzz.py --shrink FILE...               runs the given cases and shrinks those that fail
    fuzz.py --show SEED:INDEX:MODE         prints a generated sequence
    fuzz.py --raw FILE                     writes a case's standard input, for feeding by hand
"""

import sys

sys.dont_write_bytecode = True

import argparse
import concurrent.futures
import os
import random
import re
import threading
import time

import engine as E
import generate as G
import script as S
import shrink as SH

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MODES = ["console", "xboard"]


def parse_arguments():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", default=os.path.join(ROOT, "build-asan", "morvik"))
    p.add_argument("--data", default=os.path.join(ROOT, "..", "shared", "data"), help="the shared test data")
    p.add_argument("--seed", action="append", type=int, help="a seed (repeatable); default: one random seed")
    p.add_argument("--count", type=int, help="sequences per seed (default: until --seconds are over)")
    p.add_argument("--seconds", type=float, help="time for the random sequences (default 600 without --count)")
    p.add_argument("--mode", choices=MODES + ["both"], default="both")
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) - 1))
    p.add_argument("--grace", type=float, default=8.0, help="seconds an engine may take to end after its input")
    p.add_argument("--corpus", default=os.path.join(HERE, "corpus"), help="cases replayed first")
    p.add_argument("--findings", default=os.path.join(ROOT, "build-asan", "fuzz-findings"),
                   help="where minimal reproducers are saved")
    p.add_argument("--shrink-seconds", type=float, default=240.0, help="time to shrink one finding")
    p.add_argument("--no-shrink", action="store_true")
    p.add_argument("--replay", nargs="+", metavar="FILE")
    p.add_argument("--shrink", nargs="+", metavar="FILE")
    p.add_argument("--show", metavar="SEED:INDEX:MODE")
    p.add_argument("--raw", metavar="FILE")
    return p.parse_args()


def load_case(path):
    """A case from its text form; the mode's preamble, where it opens the input, stays fixed."""
    with open(path, encoding="latin-1") as f:
        case = S.parse_case(f.read())
    preamble = [t.encode() for t in G.PREAMBLES.get(case.mode, [])]
    lines = [u for u in case.units if u.stream == S.INPUT and isinstance(u.items[0], S.Line)]
    for unit, expected in zip(lines, preamble):
        if unit.items[0].data != expected:
            break
        unit.fixed = True
    return case


class Finding:
    def __init__(self, outcome, case, origin, found_after, run_number):
        self.outcome, self.case, self.origin = outcome, case, origin
        self.found_after, self.run_number = found_after, run_number
        self.count = 1
        self.minimal = None
        self.minimal_outcome = None
        self.confirmed = ""


class Fuzzer:
    def __init__(self, options):
        self.o = options
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs)
        self.lock = threading.Lock()
        self.findings = {}
        self.runs = 0
        self.failed_runs = 0
        self.sequences = 0
        self.run_seconds = []  # of the sequences that passed
        self.slowest_exit = (0.0, 0.0)  # seconds after the input ended, and the sequence's limit
        self.closest_exit = (0.0, 0.0)  # the same for the end nearest its limit
        self.started = time.monotonic()

    def run(self, case, counted=False):
        # The grace, and time for the work still queued when the input ended.
        limit = self.o.grace + G.work_allowance(case)
        outcome = E.run_case(self.o.engine, case, limit)
        with self.lock:
            self.runs += 1
            if counted:
                self.failed_runs += outcome.failed
                if not outcome.failed:
                    self.run_seconds.append(outcome.seconds + outcome.exit_seconds)
                    end = (outcome.exit_seconds, limit)
                    self.slowest_exit = max(self.slowest_exit, end)
                    self.closest_exit = max(self.closest_exit, end, key=lambda e: e[0] / e[1] if e[1] else 0.0)
        return outcome

    def note(self, outcome, case, origin):
        with self.lock:
            finding = self.findings.get(outcome.signature)
            if finding:
                finding.count += 1
                return
            elapsed = time.monotonic() - self.started
            self.findings[outcome.signature] = Finding(outcome, case, origin, elapsed, self.runs)
        print(f"[{elapsed:6.1f}s] FOUND {outcome.signature}  ({origin})", flush=True)

    def replay_corpus(self):
        folder = self.o.corpus
        names = sorted(n for n in os.listdir(folder) if n.endswith(".fuzz")) if os.path.isdir(folder) else []
        if not names:
            return
        cases = [load_case(os.path.join(folder, n)) for n in names]
        for name, case, outcome in zip(names, cases, self.pool.map(self.run, cases)):
            if outcome.failed:
                self.note(outcome, case, f"corpus {name}")
        print(f"corpus: {len(names)} cases replayed", flush=True)

    def fuzz(self, seeds, modes):
        deadline = self.started + self.o.seconds if self.o.seconds else None
        vocabulary = G.Vocabulary(self.o.data)
        if not vocabulary.games:
            print(f"note: no games under {self.o.data}/pgn; moves are made up only", flush=True)

        def jobs():
            index = 0
            while self.o.count is None or index < self.o.count:
                for seed in seeds:
                    for mode in modes:
                        yield seed, index, mode
                index += 1

        def one(job):
            seed, index, mode = job
            if deadline and time.monotonic() > deadline:
                return
            case = G.generate(vocabulary, seed, index, mode)
            case.remarks.append(f"generated by fuzz.py --show {seed}:{index}:{mode}")
            outcome = self.run(case, counted=True)
            if outcome.failed:
                self.note(outcome, case, f"{seed}:{index}:{mode}")
            with self.lock:
                self.sequences += 1

        pending = set()
        last_report = time.monotonic()
        for job in jobs():
            if deadline and time.monotonic() > deadline:
                if self.o.count:
                    print(f"time limit: stopped before sequence {job[1]} of {self.o.count}", flush=True)
                break
            while len(pending) >= 2 * self.o.jobs:
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for d in done:
                    d.result()
            pending.add(self.pool.submit(one, job))
            if time.monotonic() - last_report > 15:
                last_report = time.monotonic()
                print(f"[{last_report - self.started:6.1f}s] {self.runs} runs, {len(self.findings)} findings",
                      flush=True)
        for d in concurrent.futures.as_completed(pending):
            d.result()

    def shrink_all(self):
        """Shrinks the findings side by side; each gets its share of the engines for its rounds."""
        todo = [f for f in self.findings.values() if not (self.o.no_shrink or f.origin.startswith("corpus"))]
        for finding in self.findings.values():
            finding.minimal, finding.minimal_outcome = finding.case, finding.outcome
        if not todo:
            return
        share = max(2, self.o.jobs // len(todo))

        def one(finding):
            steady = all(SH.same_failure(finding.outcome, self.run(finding.case)) for _ in range(2))
            print(f"shrinking: {finding.outcome.signature} ({finding.case.line_count()} lines"
                  f"{'' if steady else ', fails only at times'})", flush=True)
            minimal = SH.shrink(finding.case, finding.outcome, self.run, self.pool, share, self.o.shrink_seconds,
                                tries=1 if steady else 3)
            checks = [self.run(minimal) for _ in range(3)]
            same = [o for o in checks if SH.same_failure(finding.outcome, o)]
            finding.confirmed = f"{len(same)} of 3 reruns fail the same way"
            finding.minimal = minimal
            finding.minimal_outcome = same[0] if same else finding.outcome

        with concurrent.futures.ThreadPoolExecutor(max_workers=len(todo)) as shrinkers:
            list(shrinkers.map(one, todo))

    def save_and_report(self):
        elapsed = time.monotonic() - self.started
        print(f"\n{self.sequences} sequences ({self.failed_runs} failed), {self.runs} engine runs in all (with corpus "
              f"and shrinking), {elapsed:.0f}s; {len(self.findings)} distinct findings", flush=True)
        if self.run_seconds:
            mean = sum(self.run_seconds) / len(self.run_seconds)
            print(f"passing sequences: {mean:.2f}s each on average; the slowest end after its input took "
                  f"{self.slowest_exit[0]:.2f}s of the {self.slowest_exit[1]:.2f}s its sequence was allowed, the "
                  f"nearest to its limit {self.closest_exit[0]:.2f}s of {self.closest_exit[1]:.2f}s (grace "
                  f"{self.o.grace:g}s and time for the queued work)", flush=True)
        if not self.findings:
            return 0
        os.makedirs(self.o.findings, exist_ok=True)
        for number, finding in enumerate(sorted(self.findings.values(), key=lambda f: f.found_after), 1):
            outcome = finding.minimal_outcome
            case = finding.minimal
            case.remarks = [f"{outcome.signature}"] + [r for r in case.remarks if r.startswith("generated")]
            slug = re.sub(r"[^A-Za-z0-9]+", "-", outcome.signature).strip("-")[:70]
            path = os.path.join(self.o.findings, f"{number:02d}-{slug}.fuzz")
            with open(path, "w", encoding="latin-1") as f:
                f.write(S.format_case(case))
            print("=" * 100)
            print(f"#{number} {outcome.signature}")
            print(f"   first after {finding.found_after:.1f}s (run {finding.run_number}), seen {finding.count} times,"
                  f" from {finding.origin}; {finding.confirmed}")
            print(f"   reproducer ({case.line_count()} lines): {path}")
            print("-" * 100)
            print(S.format_case(case), end="")
            print("-" * 100)
            if outcome.detail:
                print("\n".join(outcome.detail.splitlines()[:25]))
            else:
                print("\n".join(outcome.output_tail.splitlines()[-12:]))
        return 1


def replay(options):
    status = 0
    for path in options.replay:
        case = load_case(path)
        outcome = E.run_case(options.engine, case, options.grace + G.work_allowance(case))
        print(f"{path}: {outcome.kind} {outcome.signature} (input read in {outcome.seconds:.1f}s, "
              f"exit status {outcome.exit_status})")
        print("\n".join((outcome.detail or outcome.output_tail).splitlines()[-30:]))
        status |= outcome.failed
    return status


def main():
    o = parse_arguments()
    o.engine = os.path.abspath(o.engine)  # the engine runs in a directory of its own
    if o.show:
        seed, index, mode = o.show.split(":")
        sys.stdout.write(S.format_case(G.generate(G.Vocabulary(o.data), int(seed), int(index), mode)))
        return 0
    if o.raw:
        sys.stdout.buffer.write(load_case(o.raw).input_bytes())
        return 0
    if not os.access(o.engine, os.X_OK):
        print(f"fuzz.py: no engine at {o.engine} (make sanitize-test builds it)", file=sys.stderr)
        return 2
    if o.replay:
        return replay(o)
    fuzzer = Fuzzer(o)
    if o.shrink:
        for path, case in zip(o.shrink, map(load_case, o.shrink)):
            outcome = fuzzer.run(case)
            print(f"{path}: {outcome.kind} {outcome.signature}", flush=True)
            if outcome.failed:
                fuzzer.note(outcome, case, path)
        fuzzer.shrink_all()
        return fuzzer.save_and_report()
    seeds = o.seed or [random.SystemRandom().randrange(1, 10 ** 9)]
    if o.count is None and o.seconds is None:
        o.seconds = 600.0
    modes = MODES if o.mode == "both" else [o.mode]
    print(f"fuzzing {o.engine} with seeds {' '.join(map(str, seeds))}, {o.jobs} engines at a time, "
          + (f"{o.count} sequences per seed and mode" if o.count else f"for {o.seconds:.0f}s"), flush=True)
    fuzzer.replay_corpus()
    fuzzer.fuzz(seeds, modes)
    fuzzer.shrink_all()
    status = fuzzer.save_and_report()
    fuzzer.pool.shutdown()
    return status


if __name__ == "__main__":
    sys.exit(main())
