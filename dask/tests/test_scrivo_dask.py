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
from scrivo_dask.convert import scrivo_environment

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


def run_runner(out, paths, timeout, extra_env=None, wait=True):
    env = dict(os.environ, SCRIVO_TEST_FAULTS=FAULTS, **(extra_env or {}))
    command = [sys.executable, "-m", "scrivo_dask", "--workers", "2", "--out", out,
               "--timeout", str(timeout), "--partition-documents", "3"] + paths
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


if __name__ == "__main__":
    unittest.main()
