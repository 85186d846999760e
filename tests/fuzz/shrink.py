"""Delta debugging on the units of a failing case: the smallest set of lines (and pauses) that
still fails the same way. Candidates of one round run in parallel."""

import time


def _exit_family(signature):
    """A bad exit's status and the start of its complaint: the audit's findings vary with the
    lines around the move that broke the position."""
    return signature.split(": ")[:2]


def same_failure(found, outcome):
    """Whether outcome is the failure found."""
    if not outcome.failed or outcome.kind != found.kind:
        return False
    if found.kind == "exit":
        return _exit_family(outcome.signature) == _exit_family(found.signature)
    return outcome.signature == found.signature


def _chunks(items, n):
    size, extra = divmod(len(items), n)
    out, start = [], 0
    for i in range(n):
        end = start + size + (1 if i < extra else 0)
        out.append(items[start:end])
        start = end
    return [c for c in out if c]


def shrink(case, found, run, pool, jobs, seconds, tries=1):
    """The smallest case that run() shows failing like found; run(case) gives an Outcome.
    A failure that comes and goes gets several tries per candidate. The mode's fixed preamble
    stays. Stops early (with the best so far) after the given seconds."""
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
            fails = pool.map(lambda c: any(same_failure(found, run(build(c))) for _ in range(tries)), batch)
            for kept, failed in zip(batch, list(fails)):
                if failed:
                    return kept
        return None

    # What comes after the failure seldom matters: first the shortest failing prefix, found by
    # trying `jobs` lengths at once, then delta debugging on what is left.
    low, high = 0, len(units)  # the prefix of length high fails; of length low, not known to
    while high - low > 1 and time.monotonic() < deadline:
        step = max(1, (high - low) // (jobs + 1))
        lengths = list(range(low + step, high, step))[:jobs]
        kept = first_failing([units[:n] for n in lengths])
        if kept is None:
            low = lengths[-1] if lengths else high - 1
        else:
            high, low = len(kept), max(low, len(kept) - step)
    units = units[:high]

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
