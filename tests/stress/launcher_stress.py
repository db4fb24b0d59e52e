#!/usr/bin/env python3
"""The launcher under load, with the launcher tests' fake game beside it.

Usage: launcher_stress.py SCENARIO LAUNCHER FAKE_GAME [PARAMETER] [EMULATOR...]

  both-pipes MIB  MIB MiB on the game's stdout and as much on its stderr at once: byte counts and
                  SHA-256 of what the launcher passes on must match the game run alone
  repeated COUNT  COUNT launches in a row, each checked byte for byte; afterwards no process of
                  the installation is left and this driver holds no more descriptors than before;
                  on Linux every game also reports the same three descriptors (0, 1, 2)
  killed          the game killed (SIGKILL) mid-output: the launcher ends with status 0, and what
                  it passed on is an unbroken prefix of the game's streams

With an EMULATOR (cmake/wine-run.sh PREFIX) the programs are Windows executables run under
Wine. Prints its figures (sizes, times, throughput) on stdout.
"""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import wine_start  # noqa: E402

TIMEOUT = 1800  # seconds, for the largest runs under Wine


class Fail(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Fail(message)


class Installation:
    def __init__(self, launcher, game, emulator):
        self.emulator = list(emulator)
        exe = ".exe" if self.emulator else ""
        self.directory = tempfile.mkdtemp(prefix="launcher-stress-")
        self.launcher = os.path.join(self.directory, "velmarith_win_console" + exe)
        self.game = os.path.join(self.directory, "velmarith" + exe)
        shutil.copy(launcher, self.launcher)
        shutil.copy(game, self.game)

    def launcher_command(self, *args):
        return self.emulator + [self.launcher] + list(args)

    def game_command(self, *args):
        return self.emulator + [self.game] + list(args)

    def processes(self):
        """Pids of running processes whose command line names a file of the installation."""
        found = []
        # The directory's own name, so that Wine's form of the path (Z:\tmp\...) matches too.
        needle = os.path.basename(self.directory).encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    command_line = f.read()
            except OSError:
                continue
            if needle in command_line:
                found.append(int(entry))
        return found

    def remove(self):
        shutil.rmtree(self.directory, ignore_errors=True)


class Digest:
    """Reads a stream to its end on a thread of its own, counting and hashing."""

    def __init__(self, stream, keep=0):
        self.stream = stream
        self.count = 0
        self.sha = hashlib.sha256()
        self.kept = bytearray()
        self.keep = keep
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def run(self):
        while True:
            chunk = self.stream.read1(1 << 20) if hasattr(self.stream, "read1") else self.stream.read(1 << 20)
            if not chunk:
                break
            self.count += len(chunk)
            self.sha.update(chunk)
            if len(self.kept) < self.keep:
                self.kept += chunk[: self.keep - len(self.kept)]

    def join(self):
        self.thread.join()
        return self.count, self.sha.hexdigest()


def run_digested(command, keep=0):
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = Digest(process.stdout, keep), Digest(process.stderr, keep)
    status = process.wait(timeout=TIMEOUT)
    result = out.join(), err.join()
    return status, result, time.monotonic() - started


def both_pipes(installation, mib):
    status, alone, alone_time = run_digested(installation.game_command("large", str(mib)))
    check(status == 0, "the game alone exited with %d" % status)
    expected = mib << 20
    check(alone[0][0] == expected and alone[1][0] == expected, "the game alone wrote %r bytes" % (alone,))

    status, launched, launched_time = run_digested(installation.launcher_command("large", str(mib)))
    check(status == 0, "the launcher exited with %d" % status)
    for name, got, want in (("stdout", launched[0], alone[0]), ("stderr", launched[1], alone[1])):
        check(got == want, "%s through the launcher: %d bytes, sha256 %s; the game alone: %d bytes, sha256 %s"
              % (name, got[0], got[1], want[0], want[1]))
    total = 2 * expected
    print("both pipes: %d MiB on each stream, byte counts and SHA-256 equal; through the launcher %.2f s "
          "(%.0f MiB/s in all), the game alone %.2f s" % (mib, launched_time, total / 2**20 / launched_time, alone_time))
    print("stdout sha256 %s, stderr sha256 %s" % (launched[0][1], launched[1][1]))


def open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))


def repeated(installation, count):
    linux = not installation.emulator
    # Every byte value on stdout, CR LF and a lone LF on stderr.
    out_hex = bytes(range(256)).hex()
    err = b"line\r\nlast\n"
    before = open_descriptors()
    started = time.monotonic()
    reports = set()
    def launch():
        result = subprocess.run(installation.launcher_command("write", out_hex, err.hex()), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return result.returncode, result.stdout, result.stderr

    for index in range(count):
        status, stdout, stderr = launch() if linux else wine_start.run(launch)
        check(status == 0 and stdout == bytes(range(256)) and stderr == err,
              "launch %d: status %d, stdout %r, stderr %r" % (index, status, stdout[:64], stderr))
        if linux:
            result = subprocess.run(installation.launcher_command("descriptors"), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
            check(result.returncode == 0, "launch %d (descriptors): status %d" % (index, result.returncode))
            reports.add(result.stdout)
    elapsed = time.monotonic() - started
    # Processes that outlive a run would hold the pipes and stall the next one; look once more
    # after a moment for any that slipped out.
    time.sleep(0.5)
    left = installation.processes()
    check(not left, "processes of the installation still running after %d launches: %r" % (count, left))
    after = open_descriptors()
    check(before == after, "this driver's descriptors changed: %r before, %r after" % (before, after))
    if linux:
        check(len(reports) == 1, "the games' descriptor reports differ between launches: %r" % reports)
        descriptors = [line for line in next(iter(reports)).split(b"\n") if line.startswith(b"fd ")]
        check(descriptors == [b"fd 0 /dev/null", b"fd 1 pipe", b"fd 2 pipe"], "a game saw %r" % descriptors)
    launches = count * (2 if linux else 1)
    print("repeated: %d launches in %.2f s (%.1f ms each), none left running, descriptors unchanged (%d)%s"
          % (launches, elapsed, 1000 * elapsed / launches, len(after),
             ", every game saw only fds 0-2" if linux else ""))


def stream_prefix(s, size):
    """The first size bytes of the fake game's stream s (its 4096-byte block pattern)."""
    cycle = bytes(range(256)) * 18
    out = bytearray()
    block = 0
    while len(out) < size:
        start = (31 * block + 101 * s) % 256
        out += block.to_bytes(8, "little") + bytes([s]) + cycle[start:start + 4096 - 9]
        block += 1
    return bytes(out[:size])


def killed(installation):
    keep = 64 << 20
    process = subprocess.Popen(installation.launcher_command("large", "100000"), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = Digest(process.stdout, keep), Digest(process.stderr, keep)
    deadline = time.monotonic() + 120
    while out.count < (8 << 20) and time.monotonic() < deadline:
        time.sleep(0.01)
    check(out.count >= (8 << 20), "the game never got going: %d bytes in 120 s" % out.count)
    # The game runs with the launcher's command line, so only the pid tells them apart: the
    # launcher is the process started here (the emulator execs into it); under Wine the game's
    # parent is not the launcher.
    games = [pid for pid in installation.processes() if pid != process.pid]
    if not games:
        process.kill()
        process.wait()
    check(games, "no game process found to kill")
    for pid in games:
        os.kill(pid, signal.SIGKILL)
    at_kill = out.count
    status = process.wait(timeout=120)
    (out_count, _), (err_count, _) = out.join(), err.join()
    check(status == 0, "the launcher exited with %d after the game was killed" % status)
    for name, digest, s in (("stdout", out, 0), ("stderr", err, 1)):
        kept = bytes(digest.kept)
        check(kept == stream_prefix(s, len(kept)), "%s is not an unbroken prefix of the game's stream" % name)
    time.sleep(0.5)
    left = installation.processes()
    check(not left, "processes left after the kill: %r" % left)
    print("killed: game killed after %.1f MiB on stdout; the launcher passed on %.1f MiB + %.1f MiB, both unbroken "
          "prefixes (first %d MiB compared), and exited with 0" % (at_kill / 2**20, out_count / 2**20,
                                                                  err_count / 2**20, keep >> 20))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    scenario, launcher, game, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    parameter = None
    if scenario in ("both-pipes", "repeated"):
        parameter, emulator = int(emulator[0]), emulator[1:]
    installation = Installation(launcher, game, emulator)
    try:
        if scenario == "both-pipes":
            both_pipes(installation, parameter)
        elif scenario == "repeated":
            repeated(installation, parameter)
        elif scenario == "killed":
            killed(installation)
        else:
            sys.exit("unknown scenario %r" % scenario)
    except Fail as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        # Nothing of a failed run may outlive it.
        for pid in installation.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        installation.remove()
    return 0


if __name__ == "__main__":
    sys.exit(main())
