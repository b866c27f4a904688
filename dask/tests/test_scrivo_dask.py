"""The Dask runner on a local cluster of two worker processes, against scrivo
on one machine. Needs $SCRIVO (a test build of scrivo, which answers
SCRIVO_TEST_FAULTS) and scrivo_dask on PYTHONPATH."""

import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from scrivo_dask import balanced_partitions, list_documents
from scrivo_dask.convert import convert_partition, scrivo_environment

SCRIVO = os.environ.get("SCRIVO", "scrivo")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FAULTS = "crash=crash-me,hang=hang-me"


def make_corpus(root):
    samples = os.path.join(SOURCE, "samples")
    os.makedirs(os.path.join(root, "a", "deeper"))
    os.makedirs(os.path.join(root, "b"))
    for index, name in enumerate(sorted(os.listdir(samples))):
        folder = ("a", "a/deeper", "b")[index % 3]
        shutil.copy(os.path.join(samples, name), os.path.join(root, folder, name))
    for name in ("crash-me.txt", "hang-me.txt"):
        with open(os.path.join(root, "b", name), "w") as handle:
            handle.write("never read\n")
    with open(os.path.join(root, "b", ".hidden.txt"), "w") as handle:
        handle.write("left out\n")
    with open(os.fsdecode(os.path.join(os.fsencode(root), b"b", b"caf\xe9.txt")), "wb") as handle:
        handle.write(b"Latin-1 name\n")
    # A container: its members' records come with its own.
    shutil.copy(os.path.join(SOURCE, "tests", "readers", "archive", "fixtures", "nested.zip"), os.path.join(root, "a"))


def run_runner(out, paths, timeout, extra_env=None, wait=True, options=()):
    env = dict(os.environ, SCRIVO_TEST_FAULTS=FAULTS, **(extra_env or {}))
    command = [sys.executable, "-m", "scrivo_dask", "--workers", "2", "--out", out,
               "--timeout", str(timeout), "--partition-documents", "3"] + list(options) + paths
    if not wait:
        return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return subprocess.run(command, env=env, capture_output=True, timeout=240)


def records_of(out_dir):
    records = []
    for name in sorted(os.listdir(out_dir)):
        if name.startswith("part-") and name.endswith(".jsonl"):
            with open(os.path.join(out_dir, name), "rb") as handle:
                records += [json.loads(line) for line in handle]
    return records


def comparable(records):
    """The records as a set, timing left out."""
    return sorted(json.dumps({k: v for k, v in r.items() if k != "seconds"}, sort_keys=True) for r in records)


class ScrivoEnvironment(unittest.TestCase):
    def test_drops_only_the_allocator_setting_dask_gives_its_workers(self):
        saved = os.environ.get("MALLOC_TRIM_THRESHOLD_")
        try:
            for value, kept in (("65536", False), ("131072", True)):
                os.environ["MALLOC_TRIM_THRESHOLD_"] = value
                environment = scrivo_environment()
                self.assertEqual("MALLOC_TRIM_THRESHOLD_" in environment, kept, value)
                self.assertEqual(environment.get("PATH"), os.environ.get("PATH"))
        finally:
            if saved is None:
                os.environ.pop("MALLOC_TRIM_THRESHOLD_", None)
            else:
                os.environ["MALLOC_TRIM_THRESHOLD_"] = saved


class Partitions(unittest.TestCase):
    def test_balanced_by_size_and_bounded_in_documents(self):
        documents = [("/d/%03d" % i, size) for i, size in enumerate([1000, 900, 10, 10, 10, 10, 500, 400, 0, 0])]
        parts = balanced_partitions(documents, workers=1, target_bytes=10 ** 9, max_documents=3)
        self.assertEqual(sorted(p for part in parts for p in part), sorted(d for d, _ in documents))
        self.assertTrue(all(len(part) <= 3 for part in parts), parts)
        sizes = dict(documents)
        loads = [sum(sizes[p] for p in part) for part in parts]
        self.assertLessEqual(max(loads) - min(loads), 1000)
        self.assertEqual(balanced_partitions([], workers=2), [])


class Runner(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="scrivo-dask-")
        self.corpus = os.path.join(self.work, "corpus")
        make_corpus(self.corpus)
        self.out = os.path.join(self.work, "out")

    def tearDown(self):
        for folder, _, _ in os.walk(self.work):
            os.chmod(folder, 0o755)
        shutil.rmtree(self.work)

    def single_machine(self, timeout):
        documents, _ = list_documents([self.corpus])
        names = b"".join(os.fsencode(path) + b"\0" for path, _ in documents)
        result = subprocess.run([SCRIVO, "--json", "--isolate", "--null", "--files-from=-", "--timeout=%d" % timeout],
                                input=names, capture_output=True, check=True,
                                env=dict(os.environ, SCRIVO_TEST_FAULTS=FAULTS))
        return [json.loads(line) for line in result.stdout.splitlines()]

    def test_records_equal_those_of_one_machine(self):
        locked = os.path.join(self.corpus, "locked")
        os.makedirs(locked)
        with open(os.path.join(locked, "inside.txt"), "w") as handle:
            handle.write("behind a lock\n")
        os.chmod(locked, 0)
        run = run_runner(self.out, [self.corpus], timeout=3)
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        records = records_of(self.out)
        self.assertEqual(comparable(records), comparable(self.single_machine(timeout=3)))

        by_name = {os.path.basename(r["path"]): r for r in records}
        self.assertEqual(by_name["crash-me.txt"]["error"], "crashed: signal 11")
        self.assertEqual(by_name["hang-me.txt"]["error"], "timed out after 3 s")
        self.assertNotIn(".hidden.txt", by_name)
        latin = by_name["caf\ufffd.txt"]
        self.assertTrue(base64.b64decode(latin["path_b64"]).endswith(b"/caf\xe9.txt"), latin)
        self.assertTrue(latin["ok"])

        with open(os.path.join(self.out, "_SUMMARY.json")) as handle:
            summary = json.load(handle)
        members = [r for r in records if "container" in r]
        self.assertEqual(len(members), 5)
        self.assertTrue(all(r["container"].endswith("nested.zip") or r["container"].endswith("inner.zip")
                            for r in members))
        records = [r for r in records if "container" not in r]
        self.assertEqual(summary["embedded"], len(members))
        failures = {"crashed: signal 11": 1, "timed out after 3 s": 1}
        documents = len(records)
        if os.geteuid() != 0:  # root reads every folder
            failures["cannot list folder: Permission denied"] = 1
            documents += 1
            with open(os.path.join(self.out, "listing-errors.jsonl")) as handle:
                self.assertEqual(json.loads(handle.readline())["path"], locked)
        self.assertEqual(summary["failures"], failures)
        self.assertEqual(summary["documents"], documents)
        self.assertEqual(summary["bytes"], sum(r["bytes"] for r in records))
        self.assertEqual(summary["lost_partitions"], [])

    def test_partition_of_a_killed_worker_is_run_again(self):
        runner = run_runner(self.out, [self.corpus], timeout=6, wait=False)
        try:
            # The partition with the hanging document is the one still running
            # after a while: kill the Dask worker process that runs it.
            killed = self.kill_worker_of_slow_partition(runner, after=1.5, within=60)
            self.assertTrue(killed, "no long-running partition was seen")
            stdout, stderr = runner.communicate(timeout=240)
        finally:
            if runner.poll() is None:
                runner.kill()
        self.assertEqual(runner.returncode, 0, stderr.decode(errors="replace"))
        records = records_of(self.out)
        self.assertEqual(comparable(records), comparable(self.single_machine(timeout=6)))
        self.assertEqual([n for n in os.listdir(self.out) if n.endswith(".tmp")], [])

    def test_interrupted_runner_ends_its_scrivo_processes_and_leaves_no_files(self):
        runner = run_runner(self.out, [self.corpus], timeout=120, wait=False)
        try:
            # The partition with the hanging document: its scrivo and that
            # scrivo's isolated workers, all to be ended with the run.
            slow = self.slow_partition_scrivo(runner, after=1.5, within=60)
            self.assertIsNotNone(slow, "no long-running partition was seen")
            processes = [slow] + self.children_of(slow)
            self.assertGreater(len(processes), 1)
            runner.send_signal(signal.SIGTERM)
            stdout, stderr = runner.communicate(timeout=120)
        finally:
            if runner.poll() is None:
                runner.kill()
        self.assertEqual(runner.returncode, 128 + signal.SIGTERM, stderr.decode(errors="replace"))
        self.assertIn(b"scrivo_dask: interrupted (SIGTERM)", stderr)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and any(map(self.running, processes)):
            time.sleep(0.1)
        self.assertEqual([pid for pid in processes if self.running(pid)], [])
        self.assertEqual([n for n in os.listdir(self.out) if n.endswith(".tmp")], [])

    @staticmethod
    def running(pid):
        try:
            with open("/proc/%s/stat" % pid) as handle:
                return handle.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    @classmethod
    def children_of(cls, pid):
        children = []
        for other in os.listdir("/proc"):
            try:
                if other.isdigit() and cls.parent_of(other) == int(pid):
                    children.append(other)
            except OSError:
                continue
        return children

    @classmethod
    def slow_partition_scrivo(cls, runner, after, within):
        """The scrivo of this runner that has run for `after` seconds."""
        first_seen = {}
        deadline = time.monotonic() + within
        while time.monotonic() < deadline and runner.poll() is None:
            for pid in os.listdir("/proc"):
                if not pid.isdigit():
                    continue
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as handle:
                        words = handle.read().split(b"\0")
                    if b"--files-from=-" not in words or b"--isolate" not in words \
                            or not cls.descends_from(cls.parent_of(pid), runner.pid):
                        continue
                except OSError:
                    continue
                if time.monotonic() - first_seen.setdefault(pid, time.monotonic()) >= after:
                    return pid
            time.sleep(0.1)
        return None

    @staticmethod
    def parent_of(pid):
        with open("/proc/%s/stat" % pid) as handle:
            return int(handle.read().rsplit(")", 1)[1].split()[1])

    @classmethod
    def descends_from(cls, pid, ancestor):
        # Other tests run scrivo --isolate at the same time: only this
        # runner's workers are candidates.
        for _ in range(8):
            if pid == ancestor:
                return True
            if pid <= 1:
                return False
            pid = cls.parent_of(pid)
        return False

    @classmethod
    def kill_worker_of_slow_partition(cls, runner, after, within):
        first_seen = {}
        deadline = time.monotonic() + within
        while time.monotonic() < deadline and runner.poll() is None:
            for pid in os.listdir("/proc"):
                if not pid.isdigit():
                    continue
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as handle:
                        words = handle.read().split(b"\0")
                    parent = cls.parent_of(pid)
                    if b"--files-from=-" not in words or b"--isolate" not in words \
                            or not cls.descends_from(parent, runner.pid):
                        continue
                except OSError:
                    continue
                seen = first_seen.setdefault(pid, time.monotonic())
                if time.monotonic() - seen >= after:
                    os.kill(parent, signal.SIGKILL)
                    return True
            time.sleep(0.1)
        return False


class Listing(unittest.TestCase):
    def test_links_in_folders_are_skipped_unless_followed_and_named_ones_are_read(self):
        with tempfile.TemporaryDirectory() as work:
            shared = os.path.join(work, "shared")
            os.makedirs(os.path.join(shared, "sub"))
            private = os.path.join(work, "private.txt")
            for path in (private, os.path.join(shared, "own.txt"), os.path.join(shared, "sub", "deep.txt")):
                with open(path, "w") as handle:
                    handle.write("x\n")
            os.symlink(private, os.path.join(shared, "planted.txt"))
            os.symlink(os.path.join(work, "nowhere"), os.path.join(shared, "dangling.txt"))
            os.symlink(shared, os.path.join(shared, "sub", "loop"))
            os.mkfifo(os.path.join(shared, "fifo"))

            def names(documents):
                return sorted(os.path.relpath(path, work) for path, _ in documents)

            walked, _ = list_documents([shared])
            self.assertEqual(names(walked), ["shared/own.txt", "shared/sub/deep.txt"])
            followed, _ = list_documents([shared], follow_links=True)
            self.assertEqual(names(followed), ["shared/own.txt", "shared/planted.txt", "shared/sub/deep.txt"])
            named, _ = list_documents([os.path.join(shared, "planted.txt")])
            self.assertEqual(names(named), ["shared/planted.txt"])


class SharedOutputFolder(unittest.TestCase):
    """--out shared with other users: nothing is written through their links,
    and nothing of theirs is removed."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="scrivo-dask-out-")
        self.out = os.path.join(self.work, "out")
        os.makedirs(self.out)
        self.victim = os.path.join(self.work, "victim")
        with open(self.victim, "w") as handle:
            handle.write("the other user's file\n")

    def tearDown(self):
        subprocess.run(["umount", self.out], capture_output=True)
        os.chmod(self.out, 0o755)
        shutil.rmtree(self.work)

    def victim_text(self):
        with open(self.victim) as handle:
            return handle.read()

    def test_partition_file_is_never_written_through_a_planted_link(self):
        document = os.path.join(self.work, "doc.txt")
        with open(document, "w") as handle:
            handle.write("text\n")
        # The temporary name an attempt used to take: node name and process id.
        guessed = os.path.join(self.out, "part-00000.jsonl.%s.%d.tmp" % (os.uname().nodename, os.getpid()))
        os.symlink(self.victim, guessed)
        stats = convert_partition(0, [document], SCRIVO, self.out, 10, 0)
        self.assertEqual((stats["documents"], stats["ok"]), (1, 1))
        self.assertEqual(self.victim_text(), "the other user's file\n")
        with open(os.path.join(self.out, "part-00000.jsonl")) as handle:
            self.assertEqual(json.loads(handle.readline())["text"], "text\r\n")
        self.assertFalse(os.path.islink(os.path.join(self.out, "part-00000.jsonl")))
        mode = os.stat(os.path.join(self.out, "part-00000.jsonl")).st_mode & 0o777
        self.assertEqual(mode, 0o666 & ~_umask())

    def test_lost_partition_counts_its_documents_and_only_own_names_are_removed(self):
        corpus = os.path.join(self.work, "corpus")
        os.makedirs(corpus)
        for index in range(7):
            with open(os.path.join(corpus, "doc%d.txt" % index), "w") as handle:
                handle.write("document %d\n" % index)
        with open(os.path.join(corpus, "always-fails.txt"), "w") as handle:
            handle.write("its partition never gets its records\n")
        # A scrivo that fails every partition holding that document.
        wrapper = os.path.join(self.work, "scrivo-wrapper")
        with open(wrapper, "w") as handle:
            handle.write("#!%s\nimport subprocess, sys\ndata = sys.stdin.buffer.read()\n"
                         "if b'always-fails' in data: sys.exit(3)\n"
                         "sys.exit(subprocess.run([%r] + sys.argv[1:], input=data).returncode)\n"
                         % (sys.executable, SCRIVO))
        os.chmod(wrapper, 0o755)
        # Other users' things in --out, and links planted at the runner's names.
        kept = {"part-1-thesis.docx": "file", "part-archive": "folder", "notes.txt": "file"}
        for name, kind in kept.items():
            if kind == "folder":
                os.makedirs(os.path.join(self.out, name, "inside"))
            else:
                with open(os.path.join(self.out, name), "w") as handle:
                    handle.write("mine\n")
        for index in range(4):
            os.symlink(self.victim, os.path.join(self.out, "lost-partition-%05d.txt" % index))
        os.symlink(self.victim, os.path.join(self.out, "_SUMMARY.json"))
        with open(os.path.join(self.out, "lost-partition-00042.txt"), "w") as handle:
            handle.write("left by an earlier run\n")

        run = run_runner(self.out, [corpus], timeout=10, options=["--scrivo", wrapper, "--retries", "1"])
        self.assertEqual(run.returncode, 1, run.stderr.decode(errors="replace"))
        self.assertNotIn(b"Traceback", run.stderr)
        self.assertEqual(self.victim_text(), "the other user's file\n")
        for name, kind in kept.items():
            self.assertTrue(os.path.isdir(os.path.join(self.out, name)) if kind == "folder"
                            else os.path.isfile(os.path.join(self.out, name)), name)
        self.assertFalse(os.path.exists(os.path.join(self.out, "lost-partition-00042.txt")))
        self.assertEqual([n for n in os.listdir(self.out) if os.path.islink(os.path.join(self.out, n))], [])

        with open(os.path.join(self.out, "_SUMMARY.json")) as handle:
            summary = json.load(handle)
        [lost] = summary["lost_partitions"]
        with open(os.path.join(self.out, "lost-partition-%05d.txt" % lost["partition"]), "rb") as handle:
            listed = handle.read().splitlines()
        self.assertIn(os.fsencode(os.path.join(corpus, "always-fails.txt")), listed)
        self.assertEqual(lost["documents"], len(listed))
        self.assertEqual(summary["documents"], 8)
        self.assertEqual(summary["lost_documents"], len(listed))
        self.assertEqual(summary["ok"], 8 - len(listed))
        self.assertEqual(len(records_of(self.out)), 8 - len(listed))
        self.assertIn(b"8 documents, %d converted, 0 failed, %d lost" % (8 - len(listed), len(listed)), run.stdout)

    def test_read_only_out_is_refused_before_any_work(self):
        if os.geteuid() == 0:
            # Permission bits do not stop root: a read-only file system does.
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", self.out],
                                     capture_output=True)
            if mounted.returncode != 0:
                self.skipTest("cannot mount a read-only folder: " + mounted.stderr.decode(errors="replace"))
        else:
            os.chmod(self.out, 0o555)
        document = os.path.join(self.work, "doc.txt")
        with open(document, "w") as handle:
            handle.write("text\n")
        started = time.monotonic()
        run = run_runner(self.out, [document], timeout=10)
        self.assertEqual(run.returncode, 2)
        self.assertNotIn(b"Traceback", run.stderr)
        self.assertIn(b"scrivo_dask: cannot write the results to " + os.fsencode(self.out), run.stderr)
        self.assertLess(time.monotonic() - started, 30)


def _umask():
    with open("/proc/self/status") as handle:
        for line in handle:
            if line.startswith("Umask:"):
                return int(line.split()[1], 8)
    return 0o022


if __name__ == "__main__":
    unittest.main()
