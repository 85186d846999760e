"""Runs the sanitizer build on one fuzz case, each run in a fresh directory with a clean
environment, and sorts out how it ended."""

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass

from script import INPUT, Sleep

# The sanitizers stop at the first report; leaks count as reports. Allocations above the cap fail
# as they would on a small machine, so that "hash 4G" in fifteen engines cannot exhaust memory.
SANITIZER_ENV = {
    "ASAN_OPTIONS": "abort_on_error=0:handle_abort=1:allocator_may_return_null=1:max_allocation_size_mb=192:"
                    "detect_leaks=1:symbolize=1:print_summary=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
NORMAL_EXIT = 0  # what "quit" and the end of input give
OUTPUT_KEPT = 16384  # the tail of standard output kept for the report
STACK_WAIT = 5.0  # seconds a hung engine gets to print its stack after SIGABRT

_SAN_START = re.compile(r"^(==\d+==ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer).*|"
                        r".*runtime error: .*)$", re.M)
_FRAME = re.compile(r"^\s*#\d+ 0x[0-9a-f]+ in (.+?) (\S*/src/\S+?):(\d+)", re.M)


@dataclass
class Outcome:
    kind: str  # "ok", "sanitizer", "signal", "exit", "hang"
    signature: str = ""  # what tells one fault from another, for grouping and shrinking
    detail: str = ""  # the report: sanitizer text or the stack of a hung engine
    output_tail: str = ""
    seconds: float = 0.0  # from the start to the end of the input
    exit_seconds: float = 0.0  # from the end of the input to the end of the engine
    exit_status: int = 0

    @property
    def failed(self):
        return self.kind != "ok"


def _short_frame(frame):
    function, path, line = frame
    function = re.sub(r"\(.*", "", function).split("::")[-1]
    return f"{function} {os.path.basename(path)}:{line}"


def _frames(text):
    return _FRAME.findall(text)


def _sanitizer_signature(report):
    first = report.splitlines()[0]
    m = re.search(r"(\S+\.(?:cpp|h)):(\d+):\d+: runtime error: ([^:]+?)(?::|$)", first)
    if m:
        return f"ubsan: {m.group(3).strip()} at {os.path.basename(m.group(1))}:{m.group(2)}"
    m = re.search(r"ERROR: (\w+): ([\w-]+)", first)
    kind = f"{m.group(1)}: {m.group(2)}" if m else first[:80]
    frames = _frames(report)
    return kind + (f" in {_short_frame(frames[0])}" if frames else "")


def _hang_signature(mode, stack, files_read, stopped_reading):
    """Where a hung engine is: reading its own output, or else the innermost frame of a command
    of the driver (or else of the main loop, or else of the engine) in the stack of its main
    thread."""
    head = f"hang after end of input ({mode})"
    if stopped_reading:
        head = f"hang ({mode}): stopped reading its input"
    if files_read:
        return f"{head} while reading its own output {', '.join(files_read)}"
    frames = _frames(stack)
    loop = ("main_loop.cpp", "main.cpp")
    driver = [f for f in frames if "/src/driver/" in f[1] and os.path.basename(f[1]) not in loop]
    main_loop = [f for f in frames if os.path.basename(f[1]) == "main_loop.cpp"]
    chosen = (driver or main_loop or frames or [None])[0]
    where = _short_frame(chosen).split(" ")[0] if chosen else "unknown"
    return f"{head} in {where}"


def _tail(path, room):
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell()
            f.seek(max(0, size - room))
            return f.read().decode("latin-1")
    except OSError:
        return ""


def _head(path, room):
    try:
        with open(path, "rb") as f:
            return f.read(room).decode("latin-1")
    except OSError:
        return ""


def _write_all(fd, data, deadline, process):
    """Writes data to the engine's input; False when the engine stopped reading or ended."""
    view = memoryview(data)
    while view:
        if process.poll() is not None:
            return False
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        _, ready, _ = select.select([], [fd], [], min(left, 0.2))
        if not ready:
            continue
        try:
            n = os.write(fd, view[:65536])
        except BlockingIOError:
            continue
        except (BrokenPipeError, OSError):
            return False
        view = view[n:]
    return True


def _own_files_read(pid, directory):
    """The files of the run directory the engine reads while it holds them open for writing as
    well: it is reading its own output."""
    reading, writing = set(), set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            if int(fd) <= 2:
                continue
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                flags = int(re.search(r"flags:\s*(\d+)", info.read()).group(1), 8)
            if target.startswith(directory + "/"):
                (reading if flags & os.O_ACCMODE == os.O_RDONLY else writing).add(os.path.relpath(target, directory))
    except (OSError, AttributeError, ValueError):
        pass
    return sorted(reading & writing)


def _stop_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    process.wait()


def run_case(engine, case, exit_grace, input_limit=60.0):
    """Feeds the case to a fresh engine and returns how it ended.

    exit_grace: seconds the engine may take to end after its input is closed.
    input_limit: seconds the engine may take to read the whole input (pauses not counted)."""
    directory = tempfile.mkdtemp(prefix="morvik_fuzz_")
    try:
        for name, data in case.files().items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)
        env = {"PATH": "/usr/bin:/bin", "HOME": directory, "LC_ALL": "C", "MORVIK_LOG_PATH": directory}
        env.update(SANITIZER_ENV)
        out_path = os.path.join(directory, "fuzz.stdout")
        err_path = os.path.join(directory, "fuzz.stderr")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            started = time.monotonic()
            process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=out, stderr=err, cwd=directory,
                                       env=env, start_new_session=True, close_fds=True)
        fd = process.stdin.fileno()
        os.set_blocking(fd, False)
        stopped_reading = False
        paused = 0.0
        for item in case.stream_items(INPUT):
            if isinstance(item, Sleep):
                time.sleep(item.seconds)
                paused += item.seconds
                if process.poll() is not None:
                    break
                continue
            deadline = started + paused + input_limit
            if not _write_all(fd, item.data + b"\n", deadline, process):
                stopped_reading = process.poll() is None
                break
        try:
            process.stdin.close()
        except OSError:
            pass
        closed = time.monotonic()
        hung = False
        try:
            process.wait(timeout=0.01 if stopped_reading else exit_grace)
        except subprocess.TimeoutExpired:
            hung = True
            reading = _own_files_read(process.pid, directory)
            try:
                os.kill(process.pid, signal.SIGABRT)  # the sanitizer prints where it is
                process.wait(timeout=STACK_WAIT)
            except subprocess.TimeoutExpired:
                pass
            except ProcessLookupError:
                pass
        ended = time.monotonic()
        if process.poll() is None:
            _stop_group(process)
        else:
            # Anything the engine started (a shell through "!") goes with it.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
        seconds = closed - started
        err_text = _head(err_path, 256 * 1024)
        outcome = Outcome("ok", output_tail=_tail(out_path, OUTPUT_KEPT), seconds=seconds,
                          exit_seconds=ended - closed, exit_status=process.returncode)
        if hung:
            outcome.kind = "hang"
            stack = err_text[err_text.find("ERROR: AddressSanitizer: ABRT"):] if "ABRT" in err_text else ""
            outcome.signature = _hang_signature(case.mode, stack, reading, stopped_reading)
            outcome.detail = stack[:8000] or "(no stack: the engine did not answer SIGABRT)"
            return outcome
        m = _SAN_START.search(err_text)
        if m:
            report = err_text[m.start():]
            outcome.kind = "sanitizer"
            outcome.signature = _sanitizer_signature(report)
            outcome.detail = report[:8000]
        elif process.returncode < 0:
            outcome.kind = "signal"
            name = signal.Signals(-process.returncode).name
            outcome.signature = f"killed by {name}"
        elif process.returncode != NORMAL_EXIT:
            outcome.kind = "exit"
            outcome.signature = f"exit status {process.returncode}: {_reason(outcome.output_tail)}"
        return outcome
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def _reason(tail):
    """The engine's last complaint before a bad exit, digits left out so that runs compare."""
    prompts = re.compile(r"((White|Black)\(\d+\)|edit\(\w+\)):\s*")
    lines = [prompts.sub("", ln).strip() for ln in tail.splitlines()]
    lines = [ln for ln in lines if ln]
    audit = max((i for i, ln in enumerate(lines) if ln.startswith("processor id:")), default=None)
    if audit is not None:  # the position audit: its complaints come right before its dump
        complaint = lines[audit - 1] if audit > 0 and lines[audit - 1].startswith("ERROR") else ""
        return "position audit failed" + (": " + re.sub(r"-?\d+", "N", complaint)[:70] if complaint else "")
    for line in reversed(lines):
        if re.search(r"ERROR|wrong|unable|failed|fatal|bogus", line, re.I):
            return re.sub(r"\d+", "N", line)[:80]
    return re.sub(r"\d+", "N", lines[-1])[:80] if lines else "(no output)"
