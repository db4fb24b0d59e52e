#!/usr/bin/env python3
"""Runs the console launcher with a fake game beside it and checks what a user would see.

Usage: launcher_test.py SCENARIO LAUNCHER FAKE_GAME [EMULATOR...]

Each run copies the launcher and the fake game (under the game's name) into a fresh temporary
directory. With an EMULATOR (cmake/wine-run.sh PREFIX) the programs are Windows executables
run under Wine.
"""
import errno
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import wine_start  # noqa: E402

TIMEOUT = 300  # seconds; a launcher that deadlocks fails here instead of hanging the suite


class Fail(Exception):
    pass


def check(condition, message, *outputs):
    if not condition:
        details = "".join("\n--- %s ---\n%r" % (name, value[:2000]) for name, value in outputs)
        raise Fail(message + details)


class Setup:
    """The launcher and the fake game as an installation in a temporary directory."""

    def __init__(self, launcher, game, emulator):
        self.launcher_build = launcher
        self.game_build = game
        self.emulator = emulator
        self.windows = bool(emulator)
        self.exe = ".exe" if self.windows else ""
        self.launcher_name = "velmarith_win_console" + self.exe
        self.game_name = "velmarith" + self.exe
        self.temp = tempfile.mkdtemp(prefix="launcher-test-")
        self.env = dict(os.environ)
        if self.windows:
            # Wine converts the Unix command line and paths to UTF-16 through the locale.
            self.env["LC_ALL"] = "C.UTF-8"

    def cleanup(self):
        shutil.rmtree(self.temp, ignore_errors=True)

    def install(self, subdir="install", game=True):
        """A directory holding the launcher and, unless game is False, the fake game."""
        directory = os.path.join(self.temp, subdir)
        os.makedirs(directory, exist_ok=True)
        shutil.copy(self.launcher_build, os.path.join(directory, self.launcher_name))
        if game:
            shutil.copy(self.game_build, os.path.join(directory, self.game_name))
        return directory

    def command(self, program, *args):
        return list(self.emulator) + [program] + list(args)

    def launcher_command(self, directory, *args):
        return self.command(os.path.join(directory, self.launcher_name), *args)

    def run(self, command, wrap=None, **kwargs):
        """(exit status, stdout bytes, stderr bytes)."""
        if wrap:
            command = ["sh", "-c", wrap, "sh"] + command
        stdin = kwargs.pop("stdin", subprocess.DEVNULL)

        def once():
            result = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    env=self.env, timeout=TIMEOUT, **kwargs)
            return result.returncode, result.stdout, result.stderr

        return wine_start.run(once) if self.windows else once()

    def game_alone(self, *args):
        """Runs the fake game directly, without a launcher."""
        return self.run(self.command(self.game_build, *args))


def windows_path(path):
    """A Unix path as Wine's Windows programs name it (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def expect_copied(result, out, err, what):
    status, stdout, stderr = result
    check(stdout == out, "%s: stdout differs (%d bytes, expected %d)" % (what, len(stdout), len(out)),
          ("stdout", stdout), ("expected", out), ("stderr", stderr))
    check(stderr == err, "%s: stderr differs (%d bytes, expected %d)" % (what, len(stderr), len(err)),
          ("stderr", stderr), ("expected", err))
    check(status == 0, "%s: launcher exited with %d, expected 0" % (what, status), ("stderr", stderr))


def expect_failure_line(setup, result, label, code, what):
    """Exactly one failure line with the system's code and text, status 1, no stdout."""
    status, stdout, stderr = result
    _, text, _ = setup.game_alone("error-text", str(code))
    expected = b"%s failed with error %d: " % (label.encode(), code) + text
    check(text.endswith(b"\n") and text.count(b"\n") == 1, "%s: system text is not one line" % what, ("text", text))
    check(stderr == expected, "%s: wrong failure line" % what, ("stderr", stderr), ("expected", expected))
    check(stdout == b"", "%s: stdout not empty" % what, ("stdout", stdout))
    check(status == 1, "%s: launcher exited with %d, expected 1" % (what, status))


# --- output passes unchanged -------------------------------------------------------------------

def scenario_bytes(setup):
    """Every byte value and every kind of line end arrive unchanged, each on its own stream."""
    every = bytes(range(256))
    cases = [
        ("every byte value", every, every[::-1]),
        ("CRLF line ends", b"one\r\ntwo\r\n", b"err\r\n\r\n"),
        ("lone LF and CR", b"one\ntwo\n\n", b"cr\rlf\n\r\r\n"),
        ("stdout only", b"\x00\x1a\xff\n", b""),
        ("stderr only", b"", b"\x1a\r\n\x00"),
    ]
    directory = setup.install()
    for what, out, err in cases:
        result = setup.run(setup.launcher_command(directory, "write", out.hex() or "-", err.hex() or "-"))
        expect_copied(result, out, err, what)


def scenario_empty_reads(setup):
    """A successful read of 0 bytes (a Windows pipe's answer to a game's WriteFile of 0 bytes) ends
    neither copy. Wine's pipes give no such read, so the test runs a copy of the launcher whose
    every read is preceded by one (TESK_EMPTY_READS_LAUNCHER): the whole output must arrive."""
    launcher = os.environ.get("TESK_EMPTY_READS_LAUNCHER")
    check(launcher and os.path.exists(launcher), "TESK_EMPTY_READS_LAUNCHER does not name the launcher to run")
    setup.launcher_build = launcher
    directory = setup.install()
    result = setup.run(setup.launcher_command(directory, "large", "2"))
    expect_copied(result, large_stream(0, 2 << 20), large_stream(1, 2 << 20), "reads of 0 bytes between the chunks")


def large_stream(s, size):
    """The fake game's large stream s (see FillStream in fake_game.cpp)."""
    counting = bytes(range(256)) * 18
    blocks = []
    for block in range((size + 4095) // 4096):
        start = (31 * block + 101 * s) % 256
        blocks.append(block.to_bytes(8, "little") + bytes([s]) + counting[start:start + 4087])
    return b"".join(blocks)[:size]


def scenario_large(setup):
    """Tens of MiB on both streams at once: no deadlock, nothing lost, doubled or swapped."""
    mib = 24
    directory = setup.install()
    result = setup.run(setup.launcher_command(directory, "large", str(mib)))
    expect_copied(result, large_stream(0, mib << 20), large_stream(1, mib << 20), "%d MiB on each stream" % mib)


def scenario_silent(setup):
    directory = setup.install()
    expect_copied(setup.run(setup.launcher_command(directory, "silent")), b"", b"", "a game that writes nothing")


def scenario_exit_status(setup):
    """The game's exit status is not passed on."""
    directory = setup.install()
    for code in (1, 42):
        result = setup.run(setup.launcher_command(directory, "exit", str(code)))
        expect_copied(result, b"exiting\n", b"", "a game exiting with %d" % code)


# --- starting the game ----------------------------------------------------------------------

def scenario_missing_game(setup):
    """No game beside the launcher, or one the system cannot start."""
    directory = setup.install("missing", game=False)
    expect_failure_line(setup, setup.run(setup.launcher_command(directory, "silent")), "CreateProcess", 2,
                        "the game missing")

    directory = setup.install("not-a-program", game=False)
    with open(os.path.join(directory, setup.game_name), "wb") as game:
        game.write(b"not a program\n")
    # ERROR_BAD_EXE_FORMAT; EACCES for a file without execute permission.
    code = 193 if setup.windows else 13
    expect_failure_line(setup, setup.run(setup.launcher_command(directory, "silent")), "CreateProcess", code,
                        "a game that is not a program")


ARGUMENTS = [
    "with space",
    'a "quoted" word',
    "",
    "back\\slash\\",
    'tail\\"',
    "tab\there",
    "ünïcödé Ωμέγα 日本語 🎮",
    # Fullwidth quotation mark: a code page's best-fit mapping turns it into '"'.
    "best\uff02fit \uff02quote",
]


def scenario_arguments(setup):
    """The launcher's command line reaches the game unchanged, the launcher's name first."""
    directory = setup.install()
    launcher = os.path.join(directory, setup.launcher_name)
    args = ["args"] + ARGUMENTS
    if setup.windows:
        status, stdout, stderr = setup.run(setup.command(launcher, *args))
        check(status == 0, "launcher exited with %d" % status, ("stderr", stderr))
        received = stdout.split(b"\0")[:-1]
        check([a.decode() for a in received[1:]] == args, "arguments differ",
              ("received", received), ("expected", [a.encode() for a in args]))
        first = received[0].decode()
        check(first.replace("/", "\\").endswith("\\" + setup.launcher_name),
              "first argument does not name the launcher", ("first", received[0]))
        # The raw command line is the game's own when started the same way, but for the name.
        _, _, alone = setup.game_alone(*args)
        game_name = os.path.basename(setup.game_build).encode()
        check(stderr.count(setup.launcher_name.encode()) == 1, "raw command line", ("raw", stderr))
        ours = stderr.split(setup.launcher_name.encode(), 1)[1]
        theirs = alone.split(game_name, 1)[1]
        check(ours == theirs, "raw command line differs", ("launcher's", stderr), ("game's own", alone))
    else:
        name = "launcher's own name, not its path"
        status, stdout, stderr = setup.run([name] + args, executable=launcher)
        check(status == 0, "launcher exited with %d" % status, ("stderr", stderr))
        expected = b"".join(a.encode() + b"\0" for a in [name] + args)
        check(stdout == expected, "arguments differ", ("received", stdout), ("expected", expected))
        check(stderr == b"", "stderr not empty", ("stderr", stderr))


def scenario_install_dirs(setup):
    """Installed under directories with spaces and non-ASCII characters."""
    for subdir in ("Program Files (x86)/My Game", "Spiele ünï Ωμέγα 日本語"):
        directory = setup.install(subdir)
        result = setup.run(setup.launcher_command(directory, "write", b"out\n".hex(), b"err\n".hex()))
        expect_copied(result, b"out\n", b"err\n", "installed in %r" % subdir)


def own_path_offset(setup):
    """How much longer the game's own path is as the system reports it than as a Unix path."""
    directory = setup.install("probe")
    game = os.path.join(directory, setup.game_name)
    status, stdout, _ = setup.run(setup.command(game, "where"))
    check(status == 0 and stdout, "the fake game cannot report its own path", ("stdout", stdout))
    return len(stdout.decode()) - len(game)


def scenario_long_path(setup):
    """A launcher path at the buffer's limit works; one character more is reported, not cut.

    A cut inside the launcher's file name would leave its directory intact, so a launcher that
    did not detect the cut would start the game beside it.
    """
    limit = 245 if setup.windows else 4096 - len("/velmarith") - 1
    offset = own_path_offset(setup)
    for length, fits in ((limit - 1, True), (limit, False)):
        # launcher = base/X/name, X made of components of at most 200 characters.
        base = os.path.join(setup.temp, "long%d" % length)
        remaining = length - offset - len(base) - 2 - len(setup.launcher_name)
        components = []
        while remaining > 201:
            components.append("d" * 200)
            remaining -= 201
        components.append("d" * remaining)
        directory = setup.install(os.path.join("long%d" % length, *components))
        launcher = os.path.join(directory, setup.launcher_name)
        check(len(launcher) + offset == length, "fixture: launcher path of %d characters, wanted %d"
              % (len(launcher) + offset, length))
        result = setup.run(setup.command(launcher, "write", b"started\n".hex(), "-"))
        if fits:
            expect_copied(result, b"started\n", b"", "a launcher path of %d characters" % length)
        else:
            code = 122 if setup.windows else 36  # ERROR_INSUFFICIENT_BUFFER, ENAMETOOLONG
            expect_failure_line(setup, result, "GetModuleFileName", code, "a launcher path of %d characters" % length)


def scenario_drive_root(setup):
    """A launcher in a drive's root: the game's path gets two backslashes in a row."""
    prefix = setup.emulator[1]
    directory = setup.install("root")
    dosdevices = os.path.join(prefix, "dosdevices")
    for letter in "mnopqrstuvwxy":
        link = os.path.join(dosdevices, letter + ":")
        try:
            os.symlink(directory, link)
            break
        except FileExistsError:
            continue
    else:
        raise Fail("no free drive letter in %s" % dosdevices)
    try:
        result = setup.run(setup.command(letter + ":\\" + setup.launcher_name, "write", b"root\n".hex(), "-"))
        expect_copied(result, b"root\n", b"", "a launcher in %s:\\" % letter)
    finally:
        os.unlink(link)


# --- pipes and processes ----------------------------------------------------------------------

def scenario_grandchild(setup):
    """A process started by the game keeps the pipes, and the launcher copying, after the game
    has exited."""
    directory = setup.install()
    result = setup.run(setup.launcher_command(directory, "grandchild"))
    expect_copied(result, b"game, out\nlate writer, out\n", b"late writer, err\n", "a grandchild writing late")


def scenario_reader_gone(setup):
    """The reader of the launcher's stdout goes away: the game still runs to its end."""
    directory = setup.install()
    process = subprocess.Popen(setup.launcher_command(directory, "flood", "16"), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=setup.env)
    try:
        first = process.stdout.read(65536)
        process.stdout.close()
        stderr = process.stderr.read()
        status = process.wait(timeout=TIMEOUT)
    finally:
        process.kill()
    check(first == large_stream(0, 65536), "the first output differs", ("stdout", first))
    check(stderr == b"finished\n", "the game did not run to its end", ("stderr", stderr))
    check(status == 0, "launcher exited with %d, expected 0" % status)


def scenario_closed_stdio(setup):
    """The launcher started with some of its own standard streams closed.

    Natively the streams are closed descriptors. Under Wine a descriptor closed before Wine
    starts is taken by Wine itself (its server socket or a directory lands on fd 0 or 1, and
    the program's standard handle then names that), so there a Windows parent, the fake game in
    spawn mode, starts the launcher with null standard handles, as a Windows program would.
    """
    directory = setup.install()
    if setup.windows:
        report = b"game output\n"
        args = ["write", report.hex(), report.hex()]
    else:
        report = b"fd 0 /dev/null\nfd 1 pipe\nfd 2 pipe\nSIGINT default\nSIGPIPE default\n"
        args = ["descriptors"]
    cases = [
        ("stdin", "0", report, report),
        ("stdout", "1", b"", report),
        ("stderr", "2", report, b""),
        ("stdin and stdout", "01", b"", report),
        ("stdin and stderr", "02", report, b""),
    ]
    for closed, streams, out, err in cases:
        if setup.windows:
            launcher = os.path.join(directory, setup.launcher_name)
            result = setup.run(setup.command(setup.game_build, "spawn", streams, windows_path(launcher), *args))
        else:
            redirection = " ".join({"0": "<&-", "1": ">&-", "2": "2>&-"}[s] for s in streams)
            result = setup.run(setup.launcher_command(directory, *args), wrap='exec "$@" ' + redirection)
        expect_copied(result, out, err, "%s closed" % closed)


def scenario_descriptors(setup):
    """Linux: the game gets /dev/null and the two pipes and nothing else of the launcher's, and
    the signal dispositions it would have had without the launcher."""
    directory = setup.install()
    command = setup.launcher_command(directory, "descriptors")
    read_end, write_end = os.pipe()
    try:
        # A pipe as the launcher's stdin, and an inheritable descriptor of the launcher's own.
        result = setup.run(command, stdin=read_end, pass_fds=(write_end,))
    finally:
        os.close(read_end)
        os.close(write_end)
    report = b"fd 0 /dev/null\nfd 1 pipe\nfd 2 pipe\nSIGINT default\nSIGPIPE default\n"
    expect_copied(result, report, report, "a pipe on stdin and an extra descriptor in the launcher")

    # Started with SIGINT ignored (as by nohup-like callers): the game keeps it ignored.
    report = b"fd 0 /dev/null\nfd 1 pipe\nfd 2 pipe\nSIGINT ignored\nSIGPIPE default\n"
    expect_copied(setup.run(command, wrap="trap '' INT; exec \"$@\""), report, report, "SIGINT ignored at start")


def scenario_interrupt(setup):
    """SIGINT to the whole process group, as a terminal's Ctrl-C sends it; Wine hands it to each
    of its Windows processes as CTRL_C_EVENT. The launcher stays and copies what the game prints
    on its way out. (Wine's server lives in a session of its own and is not signalled.)"""
    directory = setup.install()
    process = subprocess.Popen(setup.launcher_command(directory, "interrupt"), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=setup.env,
                               start_new_session=True)
    try:
        # Within a deadline: a launcher that held the line back would leave the game waiting.
        ready = read_lines_until(process.stdout, b"ready\n", 30)
        check(ready == [b"ready\n"], "the game's first line did not arrive", ("lines", ready or []))
        os.killpg(process.pid, signal.SIGINT)
        stdout, stderr = process.communicate(timeout=TIMEOUT)
    finally:
        # On failure the game may still wait for its signal.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    expect_copied((process.returncode, stdout, stderr), b"interrupted, out\n", b"interrupted, err\n",
                  "SIGINT to the launcher and the game")


def scenario_system_language(setup):
    """Windows: the failure line carries the system's text in the user's language (FormatMessage
    with the neutral language), here German under a German locale, in the ANSI code page. Wine
    takes its language from the Unix locale, which is compiled into the temporary directory."""
    locales = os.path.join(setup.temp, "locales")
    os.makedirs(locales)
    compiled = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(os.path.isdir(os.path.join(locales, "de_DE.UTF-8", "LC_MESSAGES")),
          "localedef could not compile de_DE.UTF-8 (Debian package locales)", ("localedef", compiled.stdout))
    cases = [(2, "missing", False), (193, "not-a-program", True)]
    english = {code: setup.game_alone("error-text", str(code))[1] for code, _, _ in cases}
    setup.env.update(LOCPATH=locales, LC_ALL="de_DE.UTF-8")
    for code, subdir, not_a_program in cases:
        _, german, _ = setup.game_alone("error-text", str(code))
        check(german != english[code], "error %d: the same text under the German locale" % code,
              ("text", german))
        directory = setup.install(subdir, game=False)
        if not_a_program:
            with open(os.path.join(directory, setup.game_name), "wb") as game:
                game.write(b"not a program\n")
        expect_failure_line(setup, setup.run(setup.launcher_command(directory, "silent")), "CreateProcess", code,
                            "error %d under a German locale" % code)


def scenario_handles(setup):
    """Windows: the game's standard output and error are the launcher's pipes, not the
    launcher's own handles, and it has no standard input. The launcher writes to files here, so
    a game that inherited the launcher's own handles would report them as disk files."""
    directory = setup.install()
    out_path = os.path.join(setup.temp, "stdout.txt")
    err_path = os.path.join(setup.temp, "stderr.txt")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        status = subprocess.run(setup.launcher_command(directory, "handles"), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, env=setup.env, timeout=TIMEOUT).returncode
    with open(out_path, "rb") as out, open(err_path, "rb") as err:
        result = (status, out.read(), err.read())
    report = b"stdin none\nstdout pipe\nstderr pipe\n"
    expect_copied(result, report, report, "the game's standard handles")


def scenario_environment(setup):
    """The game inherits the launcher's environment."""
    directory = setup.install()
    setup.env["TESK_LAUNCHER_TEST"] = "a value with spaces, \u00fcn\u00ef and = signs"
    result = setup.run(setup.launcher_command(directory, "env", "TESK_LAUNCHER_TEST"))
    expect_copied(result, setup.env["TESK_LAUNCHER_TEST"].encode() + b"\n", b"", "a variable of the launcher's")


def read_lines_until(stream, wanted, timeout):
    """Reads lines from stream on a thread until one equals wanted; the lines read, or None on
    timeout."""
    lines = []
    found = threading.Event()

    def reader():
        for line in iter(stream.readline, b""):
            lines.append(line)
            if line == wanted:
                found.set()
                return

    threading.Thread(target=reader, daemon=True).start()
    return lines if found.wait(timeout) else None


def scenario_unbuffered(setup):
    """Each chunk reaches the launcher's output while the game goes on: the game writes a line
    on one stream and waits until the test has seen it there, on stdout and then on stderr. A
    launcher that buffered its output would hold the line back until the game ended."""
    directory = setup.install()
    flags = [os.path.join(setup.temp, name) for name in ("out-seen", "err-seen")]
    names = [windows_path(flag) if setup.windows else flag for flag in flags]
    process = subprocess.Popen(setup.launcher_command(directory, "handshake", *names), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=setup.env)
    try:
        for stream, line, flag in ((process.stdout, b"out\n", flags[0]), (process.stderr, b"err\n", flags[1])):
            if read_lines_until(stream, line, 30) is None:
                raise Fail("%r did not arrive while the game waited for it: the launcher holds its output back"
                           % line)
            open(flag, "w").close()
        rest_out, rest_err = process.communicate(timeout=TIMEOUT)
    finally:
        process.kill()
        process.wait()
    check(process.returncode == 0 and rest_out == b"" and rest_err == b"",
          "the launcher exited with %d after the handshake" % process.returncode, ("stderr", rest_err))


def scenario_late_error(setup):
    """The game closes its stdout and only then writes to stderr: the launcher waits for both
    pipes, not for the output pipe alone. The 8 MiB take far longer to pass than a launcher that
    stopped at the end of stdout would take to exit."""
    mib = 8
    directory = setup.install()
    result = setup.run(setup.launcher_command(directory, "close-out", str(mib)))
    expect_copied(result, b"out\n", large_stream(1, mib << 20), "%d MiB on stderr after stdout closed" % mib)


def wait_for_file(path, seconds):
    deadline = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def scenario_launcher_gone(setup):
    """The launcher ends (SIGKILL) while the game writes: the game's next write fails, as it
    would if it had been started without the launcher and its reader went away. A game that
    held the read end of its own pipe (an inheritable read end) would instead block for good
    once the pipe is full. For each stream: the game writes until a write fails and then says
    so in a file; the test reads the launcher's first 64 KiB of it, then kills the launcher."""
    directory = setup.install()
    for stream, name in ((1, "stdout"), (2, "stderr")):
        report = os.path.join(setup.temp, "report-%s" % name)
        stop = os.path.join(setup.temp, "stop-%s" % name)
        names = [windows_path(path) if setup.windows else path for path in (report, stop)]
        process = subprocess.Popen(setup.launcher_command(directory, "until-broken", str(stream), *names),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=setup.env)
        try:
            first = (process.stdout if stream == 1 else process.stderr).read(65536)
            check(first == b"w" * 65536, "%s: the game's output did not arrive" % name, ("first", first))
        finally:
            process.kill()
            process.wait()
            process.stdout.close()
            process.stderr.close()
        if not wait_for_file(report, 30):
            # The game is stuck in a write: its watchdog reports that and ends it.
            open(stop, "w").close()
            check(wait_for_file(report, 30), "%s: the game never reported" % name)
        with open(report, "rb") as f:
            said = f.read()
        check(said == b"write failed\n", "%s: after the launcher ended, the game's writes did not fail "
              "(does the game hold the read end of its own pipe?)" % name, ("game's report", said))


def scenario_chunks(setup):
    """The launcher passes the output on in chunks of at most 2048 bytes. Its standard output and
    standard error are sequenced-packet sockets here, which keep the bounds of every write, while
    the game writes up to 300000 bytes at a time on each stream."""
    directory = setup.install()
    mib = 2
    pairs = [socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET) for _ in range(2)]
    received = [[], []]

    def reader(s):
        while True:
            message = pairs[s][0].recv(1 << 20)
            if not message:
                return
            received[s].append(message)

    process = subprocess.Popen(setup.launcher_command(directory, "large", str(mib)), stdin=subprocess.DEVNULL,
                               stdout=pairs[0][1].fileno(), stderr=pairs[1][1].fileno(), env=setup.env)
    for _, ours in pairs:
        ours.close()
    threads = [threading.Thread(target=reader, args=(s,)) for s in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(TIMEOUT)
    status = process.wait(timeout=TIMEOUT)
    for own, _ in pairs:
        own.close()
    for s, name in enumerate(("stdout", "stderr")):
        sizes = [len(message) for message in received[s]]
        check(b"".join(received[s]) == large_stream(s, mib << 20), "%s: the data differs" % name)
        check(max(sizes) <= 2048, "%s: writes of up to %d bytes, expected at most 2048" % (name, max(sizes)))
    check(status == 0, "launcher exited with %d" % status)


def scenario_thread_failure(setup):
    """The copier thread cannot be started (pthread_create fails with EAGAIN): one failure line
    with its label and status 1. On Linux a preloaded library makes it fail. The Windows build
    links its thread library statically, so there the test runs a copy of the launcher linked
    with pthread_create wrapped (-Wl,--wrap), which gives ERROR_NOT_ENOUGH_MEMORY."""
    if setup.windows:
        launcher = os.environ.get("TESK_NO_THREADS_LAUNCHER")
        check(launcher and os.path.exists(launcher),
              "TESK_NO_THREADS_LAUNCHER does not name the launcher whose threads cannot start")
        setup.launcher_build = launcher
        code = 8
    else:
        shim = os.environ.get("TESK_NO_THREADS_SHIM")
        check(shim and os.path.exists(shim), "TESK_NO_THREADS_SHIM does not name the library that makes threads fail")
        setup.env["LD_PRELOAD"] = shim
        code = errno.EAGAIN
    directory = setup.install()
    expect_failure_line(setup, setup.run(setup.launcher_command(directory, "silent")), "std::thread", code,
                        "no thread can be started")


SCENARIOS = {name[len("scenario_"):].replace("_", "-"): function
             for name, function in globals().items() if name.startswith("scenario_")}


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in SCENARIOS:
        sys.exit("usage: launcher_test.py {%s} LAUNCHER FAKE_GAME [EMULATOR...]" % ",".join(SCENARIOS))
    setup = Setup(sys.argv[2], sys.argv[3], sys.argv[4:])
    try:
        SCENARIOS[sys.argv[1]](setup)
    except Fail as failure:
        sys.stderr.write("FAIL: %s\n" % failure)
        sys.exit(1)
    finally:
        setup.cleanup()
    print("%s: passed" % sys.argv[1])


if __name__ == "__main__":
    main()
