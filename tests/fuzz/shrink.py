"""Delta debugging on the units of a failing case: the smallest set of lines (and pauses) that
still fails the same way. Candidates of one round run in parallel."""

import time


def same_failure(found, outcome):
    """Whether outcome is the failure found. A bad exit matches on its status alone, since its last
    message may change with the lines around it."""
    if not outcome.failed or outcome.kind != found.kind:
        return False
    if found.kind == "exit":
        return outcome.exit_status == found.exit_status
    return outcome.signature == found.signature


def _chunks(items, n):
    size, extra = divmod(len(items), n)
    out, start = [], 0
    for i in range(n):
        end = start + size + (1 if i < extra else 0)
        out.append(items[start:end])
        start = end
    return [c for c in out if c]


def shrink(case, found, run, pool, jobs, seconds):
    """The smallest case that run() shows failing like found; run(case) gives an Outcome.
    The mode's fixed preamble stays. Stops early (with the best so far) after the given seconds."""
    deadline = time.monotonic() + seconds
    fixed = [u for u in case.units if u.fixed]
    units = [u for u in case.units if not u.fixed]

    def build(kept):
        chosen = set(map(id, kept))
        return case.with_units([u for u in case.units if u.fixed or id(u) in chosen])

    def first_failing(candidates):
        """The first candidate (in order) that fails like found, testing `jobs` at a time."""
        for start in range(0, len(candidates), jobs):
            if time.monotonic() > deadline:
                return None
            batch = candidates[start:start + jobs]
            outcomes = list(pool.map(lambda c: run(build(c)), batch))
            for kept, outcome in zip(batch, outcomes):
                if same_failure(found, outcome):
                    return kept
        return None

    n = 2
    while len(units) >= 2 and time.monotonic() < deadline:
        parts = _chunks(units, n)
        # With two parts each complement is the other part.
        complements = [[u for u in units if all(u is not p for p in part)] for part in parts] if n > 2 else []
        kept = first_failing(parts + complements)
        if kept is None:
            if n >= len(units):
                break
            n = min(len(units), 2 * n)
        elif any(kept is p for p in parts):
            units, n = kept, 2
        else:
            units, n = kept, max(n - 1, 2)
    if len(units) == 1 and not fixed:
        return build(units)
    # A lone unit may not be needed at all when the preamble alone fails.
    if len(units) == 1 and first_failing([[]]) is not None:
        units = []
    return build(units)
