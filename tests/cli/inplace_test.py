#!/usr/bin/env python3
"""Runs dispcode-cli remap -i on files out of the ordinary and checks that the rewrite keeps
what sed -i and cp -p keep, and leaves nothing behind when it fails or is stopped:

  the owner, and the mode with set-user-ID and set-group-ID; an ACL, and no ACL taken from the
  folder's default; extended attributes; names as long as the folder allows; a FIFO, a device
  and a symbolic link to a FIFO refused at once; no temporary file left after SIGINT, SIGTERM
  or SIGHUP halfway through a large file, after ulimit -f, after a failed backup, or with a
  backup name that is already a hard link of the file; a hard link's other name keeping the
  old content, as with sed -i; on Windows, a read-only file refused.

Run as root, the checks that an unprivileged user sees otherwise run again as nobody (uid
65534) through setpriv, in a folder that nobody may write: the new file is then theirs, and
the set-user-ID bit of their own file stays.

With DISPCODE_CLI_WINE naming a Wine wrapper (tests/cli/wine-run.sh), --cli is the Windows
build, and what Wine cannot show (modes, ACLs, attributes, signals, FIFOs, other users) is
skipped with its reason.

--check-in-place also runs --check -i on a FIFO and a device, which returns at once only once
the command opens those files with OpenRegularToRead.
"""

import argparse
import hashlib
import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

from harness import WINE, captured, clean_env, exit_status, program, read, report, write

ORDERS = ["--from", "pgfedcba", "--to", "abcdefgp"]
SOURCE = b"; font\n\tretlw b'00000111'\n\tretlw b'00111111'\n"
EXPECTED = b"; font\n\tretlw b'11100000'\n\tretlw b'11111100'\n"
NOBODY = 65534
# Whom an ACL entry names: any number will do, and one without an account shows that the
# entry is copied as a number.
OTHER_ID = 4321
TIMEOUT = 60



def skip(name, reason):
    print(f"skip {name} ({reason})")
    sys.stdout.flush()


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def default_signals():
    # Whatever started the tests may ignore a signal, which the program would then keep
    # ignoring; each run starts with the defaults.
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGXFSZ):
        signal.signal(s, signal.SIG_DFL)


class Runner:
    """Starts the program as the current user, or as nobody through setpriv."""

    def __init__(self, cli, as_nobody=False):
        self.cli = cli
        self.as_nobody = as_nobody
        self.prefix = (["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                        "--"] if as_nobody else [])
        self.uid = NOBODY if as_nobody else os.geteuid()
        self.gid = NOBODY if as_nobody else os.getegid()
        self.root = self.uid == 0
        self.suffix = "_as_nobody" if as_nobody else ""

    def command(self, args):
        return self.prefix + program(self.cli) + ["remap"] + args

    def run(self, args, cwd, timeout=TIMEOUT, limit=None):
        def start():
            default_signals()
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        done = captured(self.command(args), cwd=cwd, env=clean_env(), timeout=timeout,
                        preexec_fn=start)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    def start(self, args, cwd):
        return subprocess.Popen(self.command(args), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=cwd, env=clean_env(),
                                preexec_fn=default_signals)

    def own(self, path):
        """Gives a file made by the test to the user who runs the program."""
        if self.as_nobody:
            os.chown(path, NOBODY, NOBODY)


def size_of(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def new_entries(folder, before):
    return sorted(set(os.listdir(folder)) - set(before))


# ---------------------------------------------------------------------------------------------
# What the folder's file system and the machine offer


def acl_tools():
    return shutil.which("setfacl") is not None and shutil.which("getfacl") is not None


def acl_of(path):
    """The ACL's entries as getfacl numbers them, without the header and effective rights."""
    done = subprocess.run(["getfacl", "--omit-header", "--numeric", "--no-effective",
                           "--absolute-names", path], capture_output=True,
                          env=dict(clean_env(), LC_ALL="C"), check=True)
    return [line for line in done.stdout.decode().splitlines() if line]


def set_acl(path, entries, default=False):
    subprocess.run(["setfacl"] + (["-d"] if default else []) + ["-m", entries, path],
                   capture_output=True, check=True)


def supports_acl(folder):
    if not acl_tools():
        return "setfacl and getfacl are not installed (Debian package acl)"
    probe = os.path.join(folder, "acl-probe")
    write(probe, b"")
    try:
        set_acl(probe, f"u:{OTHER_ID}:rw")
        return None
    except subprocess.CalledProcessError as e:
        return f"the file system of {folder} takes no ACL: {e.stderr.decode().strip()}"
    finally:
        os.remove(probe)


def supports_xattr(folder):
    probe = os.path.join(folder, "xattr-probe")
    write(probe, b"")
    try:
        os.setxattr(probe, "user.dispcode-probe", b"1")
        return None
    except OSError as e:
        return f"the file system of {folder} takes no user.* attribute: {e.strerror}"
    finally:
        os.remove(probe)


def scratch_base(cli):
    """A folder for the work folders whose file system has ACLs and user attributes: the
    system's temporary folder if it has them, else the build tree or the current folder."""
    candidates = [tempfile.gettempdir(), os.getcwd(), os.path.dirname(cli)]
    if WINE:
        return candidates[0]
    for folder in candidates:
        try:
            with tempfile.TemporaryDirectory(dir=folder) as probe:
                if supports_acl(probe) is None and supports_xattr(probe) is None:
                    return folder
        except OSError:
            continue
    return candidates[0]


def nobody_can_write(folder):
    done = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                           "--clear-groups", "--", "test", "-w", folder], capture_output=True)
    return done.returncode == 0


# ---------------------------------------------------------------------------------------------
# The checks, each run by `r` in the folder `work`


def check_owner_and_mode(r, work):
    if WINE:
        skip("owner_and_mode_kept", "Windows keeps a file's security, not a mode; Wine makes "
             "new files by the umask")
        return
    cases = [(0o640, None), (0o444, None), (0o755, None), (0o4755, None), (0o2755, None),
             (0o6750, None)]
    if r.root:
        # Root gives the new file to the old one's owner and group, with the bits that only
        # count for them.
        cases += [(0o4755, OTHER_ID), (0o2755, OTHER_ID), (0o6750, OTHER_ID)]
    for mode, owner in cases:
        name = f"mode{mode:o}.asm"
        path = os.path.join(work, name)
        write(path, SOURCE)
        if owner is not None:
            os.chown(path, owner, owner)
        else:
            r.own(path)
        # After the owner, whose change clears the set-ID bits.
        os.chmod(path, mode)
        before = os.stat(path)
        status, _, err = r.run(ORDERS + ["-i", name], work)
        after = os.stat(path)
        problems = []
        if status != 0 or read(path) != EXPECTED:
            problems.append(f"status {status}, {err!r}")
        if stat.S_IMODE(after.st_mode) != mode:
            problems.append(f"mode {stat.S_IMODE(after.st_mode):o}, expected {mode:o}")
        if (after.st_uid, after.st_gid) != (before.st_uid, before.st_gid):
            problems.append(f"owner {after.st_uid}:{after.st_gid}, expected "
                            f"{before.st_uid}:{before.st_gid}")
        if before.st_ino == after.st_ino:
            problems.append("the file was written over, not replaced")
        whose = "" if owner is None else "_of_another_user"
        report(f"mode_{mode:o}{whose}_kept{r.suffix}", problems)
        os.remove(path)

    if r.root:
        return
    if r.as_nobody:
        # Someone else's file in a folder that the user may write, as sed -i and any editor
        # that saves by renaming have it: the new file is the user's, and a set-user-ID bit
        # would make it run as them, so it goes; a group of their own stays, and its bit too.
        path = os.path.join(work, "roots.asm")
        write(path, SOURCE)
        os.chown(path, 0, NOBODY)
        os.chmod(path, 0o6775)
        status, _, err = r.run(ORDERS + ["-i", "roots.asm"], work)
        after = os.stat(path)
        problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
        if (after.st_uid, after.st_gid) != (NOBODY, NOBODY):
            problems.append(f"owner {after.st_uid}:{after.st_gid}, expected the user's")
        if stat.S_IMODE(after.st_mode) != 0o2775:
            problems.append(f"mode {stat.S_IMODE(after.st_mode):o}, expected 2775")
        report(f"another_users_file_becomes_the_users{r.suffix}", problems)
        os.remove(path)


def check_acl(r, work, acl_missing):
    if WINE:
        skip("acl_kept", "Wine has no POSIX ACLs")
        return
    if acl_missing:
        skip(f"acl_kept{r.suffix}", acl_missing)
        return
    path = os.path.join(work, "acl.asm")
    write(path, SOURCE, 0o640)
    r.own(path)
    set_acl(path, f"u:{OTHER_ID}:rw")
    before = acl_of(path)
    mode = stat.S_IMODE(os.stat(path).st_mode)
    status, _, err = r.run(ORDERS + ["-i", "acl.asm"], work)
    problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
    if acl_of(path) != before:
        problems.append(f"ACL {acl_of(path)}, expected {before}")
    if stat.S_IMODE(os.stat(path).st_mode) != mode:
        problems.append(f"mode {stat.S_IMODE(os.stat(path).st_mode):o}, expected {mode:o}")
    report(f"acl_kept{r.suffix}", problems)
    os.remove(path)

    # A new file in a folder with a default ACL takes its entries; the old file had lost them.
    folder = os.path.join(work, "default-acl")
    os.mkdir(folder)
    os.chmod(folder, 0o777)
    set_acl(folder, f"u:{OTHER_ID}:rwx", default=True)
    path = os.path.join(folder, "plain.asm")
    write(path, SOURCE, 0o644)
    r.own(path)
    subprocess.run(["setfacl", "-b", path], check=True)
    before = acl_of(path)
    status, _, err = r.run(ORDERS + ["-i", "plain.asm"], folder)
    problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
    if acl_of(path) != before:
        problems.append(f"ACL {acl_of(path)}, expected {before} as the old file had")
    report(f"no_acl_taken_from_the_folder{r.suffix}", problems)
    shutil.rmtree(folder)


def attributes_of(path):
    # system.* holds the ACL, checked on its own; security.* is the kernel's and the policy's.
    return {n: os.getxattr(path, n) for n in os.listxattr(path)
            if n.startswith(("user.", "trusted."))}


def check_xattr(r, work, xattr_missing):
    if WINE:
        skip("extended_attributes_kept", "Wine has no extended attributes")
        return
    if xattr_missing:
        skip(f"extended_attributes_kept{r.suffix}", xattr_missing)
        return
    path = os.path.join(work, "xattr.asm")
    write(path, SOURCE)
    r.own(path)
    os.setxattr(path, "user.dispcode.origin", b"font editor")
    os.setxattr(path, "user.dispcode.binary", b"\x00\xff\x00")
    if r.root:
        try:
            os.setxattr(path, "trusted.dispcode", b"root's own")
        except OSError as e:
            skip("trusted_attribute_kept", f"the file system takes no trusted.*: {e.strerror}")
    before = attributes_of(path)
    status, _, err = r.run(ORDERS + ["-i", "xattr.asm"], work)
    problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
    if attributes_of(path) != before:
        problems.append(f"attributes {attributes_of(path)}, expected {before}")
    report(f"extended_attributes_kept{r.suffix}", problems)
    os.remove(path)


def name_limit(folder):
    try:
        return os.pathconf(folder, "PC_NAME_MAX")
    except (OSError, ValueError):
        return 255


def check_long_names(r, work):
    limit = name_limit(work)
    for length in (limit - 7, limit):
        name = "n" * (length - 4) + ".asm"
        path = os.path.join(work, name)
        write(path, SOURCE)
        r.own(path)
        before = os.listdir(work)
        status, _, err = r.run(ORDERS + ["-i", name], work)
        problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
        if new_entries(work, before):
            problems.append(f"left in the folder: {new_entries(work, before)}")
        report(f"name_of_{length}_bytes{r.suffix}", problems)
        if length != limit:
            os.remove(path)
            continue
        # No room for the backup's name: the failure takes the new file with it.
        write(path, SOURCE)
        r.own(path)
        status, _, err = r.run(ORDERS + ["-i", "--backup", ".orig", name], work)
        problems = []
        if status != 1 or "cannot write the backup" not in err:
            problems.append(f"status {status}, {err!r}")
        if read(path) != SOURCE:
            problems.append("the original changed")
        if new_entries(work, before):
            problems.append(f"left in the folder: {new_entries(work, before)}")
        report(f"failed_backup_leaves_nothing{r.suffix}", problems)
        os.remove(path)


def check_hard_links(r, work):
    path, other = os.path.join(work, "linked.asm"), os.path.join(work, "other.asm")
    write(path, SOURCE)
    r.own(path)
    os.link(path, other)
    status, _, err = r.run(ORDERS + ["-i", "linked.asm"], work)
    problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
    if read(other) != SOURCE:
        problems.append("the other name does not keep the old content")
    report(f"hard_link_keeps_the_old_content{r.suffix}", problems)
    os.remove(other)

    # The backup's name is a hard link of the file already, from an earlier run.
    write(path, SOURCE)
    r.own(path)
    backup = path + ".orig"
    os.link(path, backup)
    before = os.listdir(work)
    status, _, err = r.run(ORDERS + ["-i", "--backup", ".orig", "linked.asm"], work)
    problems = [] if status == 0 and read(path) == EXPECTED else [f"status {status}, {err!r}"]
    if read(backup) != SOURCE:
        problems.append("the backup does not hold the old file")
    if new_entries(work, before):
        problems.append(f"left in the folder: {new_entries(work, before)}")
    report(f"backup_that_is_a_hard_link_of_the_file{r.suffix}", problems)
    os.remove(path)
    os.remove(backup)


def check_not_regular(r, work, check_in_place):
    if WINE:
        skip("fifo_refused", "Wine has no FIFOs")
        targets = [("device", "NUL")]
    else:
        fifo = os.path.join(work, "fifo.asm")
        os.mkfifo(fifo)
        r.own(fifo)
        os.symlink("fifo.asm", os.path.join(work, "to-fifo.asm"))
        targets = [("fifo", "fifo.asm"), ("symbolic_link_to_a_fifo", "to-fifo.asm"),
                   ("device", "/dev/null")]
    for what, name in targets:
        for check in ([False, True] if check_in_place else [False]):
            args = ORDERS + ["--lang", "asm"] + (["--check"] if check else []) + ["-i", name]
            label = f"{'check_' if check else ''}in_place_on_a_{what}_refused{r.suffix}"
            start = time.monotonic()
            try:
                status, out, err = r.run(args, work, timeout=10)
            except subprocess.TimeoutExpired:
                report(label, ["still running after 10 s"])
                continue
            problems = []
            # --check fails as diff does, with 2: 1 would say that the file would change.
            if status != (2 if check else 1) or out or \
                    f"cannot rewrite {name} in place: not a regular file" not in err:
                problems.append(f"status {status}, stdout {out!r}, stderr {err!r}")
            if time.monotonic() - start > 5:
                problems.append(f"took {time.monotonic() - start:.1f} s")
            report(label, problems)
    if not WINE:
        os.remove(os.path.join(work, "to-fifo.asm"))
        os.remove(os.path.join(work, "fifo.asm"))


def check_read_only(r, work):
    if not WINE:
        skip("read_only_file_refused", "on Linux the folder's permissions decide, as with "
             "sed -i: a read-only file in a writable folder is rewritten and keeps its mode")
        return
    path = os.path.join(work, "locked.asm")
    write(path, SOURCE)
    # Wine maps the missing write bits to FILE_ATTRIBUTE_READONLY.
    os.chmod(path, 0o444)
    before = os.listdir(work)
    status, _, err = r.run(ORDERS + ["-i", "locked.asm"], work)
    problems = []
    if status != 1 or "cannot rewrite locked.asm in place: the file is read-only" not in err:
        problems.append(f"status {status}, {err!r}")
    if read(path) != SOURCE:
        problems.append("the file changed")
    if os.stat(path).st_mode & 0o222:
        problems.append(f"the file became writable: {stat.S_IMODE(os.stat(path).st_mode):o}")
    if new_entries(work, before):
        problems.append(f"left in the folder: {new_entries(work, before)}")
    report("read_only_file_refused", problems)
    os.chmod(path, 0o644)
    os.remove(path)


# ~200 MB: a run of a few seconds, long enough to be stopped halfway.
LARGE_LINE = b"\tretlw b'00000111'\n"
LARGE_LINES = 10_500_000


def check_signals(r, work, signals):
    if WINE:
        skip("signal_leaves_nothing", "Wine passes no POSIX signal on to the program")
        return
    path = os.path.join(work, "large.asm")
    write(path, LARGE_LINE * LARGE_LINES)
    r.own(path)
    expected = digest(path)
    for s in signals:
        label = f"{signal.Signals(s).name}_halfway_leaves_nothing{r.suffix}"
        before = os.listdir(work)
        process = r.start(ORDERS + ["-i", "large.asm"], work)
        problems = []
        # Stopped once the new file is a few megabytes along.
        deadline = time.monotonic() + TIMEOUT
        sent = False
        while process.poll() is None and time.monotonic() < deadline:
            if any(size_of(os.path.join(work, n)) > (4 << 20) for n in new_entries(work, before)):
                process.send_signal(s)
                sent = True
                break
            time.sleep(0.002)
        if not sent:
            process.kill()
            problems.append("no new file grew before the run ended")
        try:
            _, err = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            problems.append("still running after the signal")
            err = b""
        if sent and process.returncode != -s:
            problems.append(f"exit status {process.returncode}, stderr {err!r}")
        if new_entries(work, before):
            problems.append(f"left in the folder: {new_entries(work, before)}")
        if digest(path) != expected:
            problems.append("the original changed")
        report(label, problems)
    os.remove(path)

    # A write past ulimit -f raises SIGXFSZ, which ends the process as the signals above do.
    path = os.path.join(work, "limited.asm")
    data = LARGE_LINE * 100_000
    write(path, data)
    r.own(path)
    before = os.listdir(work)
    status, _, err = r.run(ORDERS + ["-i", "limited.asm"], work, limit=len(data) // 2)
    problems = []
    if status != -signal.SIGXFSZ:
        problems.append(f"exit status {status}, stderr {err!r}")
    if new_entries(work, before):
        problems.append(f"left in the folder: {new_entries(work, before)}")
    if read(path) != data:
        problems.append("the original changed")
    report(f"file_size_limit_leaves_nothing{r.suffix}", problems)
    os.remove(path)


def run_all(r, work, acl_missing, xattr_missing, check_in_place, signals):
    check_owner_and_mode(r, work)
    check_acl(r, work, acl_missing)
    check_xattr(r, work, xattr_missing)
    check_long_names(r, work)
    check_hard_links(r, work)
    check_not_regular(r, work, check_in_place)
    check_signals(r, work, signals)
    leftovers = os.listdir(work)
    report(f"work_folder_empty{r.suffix}", [f"left: {leftovers}"] if leftovers else [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--check-in-place", action="store_true",
                        help="also run --check -i on a FIFO and a device")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    base = scratch_base(cli)

    with tempfile.TemporaryDirectory(dir=base) as work:
        acl_missing = None if WINE else supports_acl(work)
        xattr_missing = None if WINE else supports_xattr(work)
        r = Runner(cli)
        run_all(r, work, acl_missing, xattr_missing, args.check_in_place,
                [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
        check_read_only(r, work)

    if WINE:
        skip("as_nobody", "Wine's prefix belongs to the user who made it")
    elif os.geteuid() != 0:
        skip("as_nobody", "not running as root")
    elif shutil.which("setpriv") is None:
        skip("as_nobody", "setpriv is not installed (Debian package util-linux)")
    else:
        with tempfile.TemporaryDirectory(dir=base) as scratch:
            # The build tree need not be open to nobody; a copy of the program is.
            os.chmod(scratch, 0o755)
            copy = os.path.join(scratch, os.path.basename(cli))
            shutil.copy2(cli, copy)
            os.chmod(copy, 0o755)
            work = os.path.join(scratch, "work")
            os.mkdir(work)
            os.chmod(work, 0o777)
            if not nobody_can_write(work):
                skip("as_nobody", f"nobody cannot reach {work}")
            else:
                run_all(Runner(copy, as_nobody=True), work, acl_missing, xattr_missing,
                        args.check_in_place, [signal.SIGTERM])
    sys.exit(exit_status())


if __name__ == "__main__":
    main()
