"""python3 -m scrivo_dask [--scheduler ADDRESS] --out DIR [--files-from FILE] PATH..."""

import argparse
import json
import os
import shutil
import sys
import time

from .convert import convert_partition
from .listing import list_documents, read_file_list
from .partitions import balanced_partitions


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m scrivo_dask",
        description="Convert a large collection of documents with scrivo on a Dask cluster "
                    "into JSON Lines files (part-NNNNN.jsonl) and a _SUMMARY.json.")
    parser.add_argument("paths", nargs="*", metavar="PATH", help="documents and folders (searched recursively)")
    parser.add_argument("--out", required=True, metavar="DIR", help="folder for the results (shared by all workers)")
    parser.add_argument("--files-from", metavar="FILE", help="more documents, one per line ('-': standard input)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler (tcp://host:8786); default: a local cluster")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--scrivo", default=os.environ.get("SCRIVO") or shutil.which("scrivo") or "scrivo",
                        help="the scrivo program on the workers (default: $SCRIVO, else scrivo on PATH)")
    parser.add_argument("--timeout", type=int, default=60, help="seconds per document (default 60)")
    parser.add_argument("--max-memory", type=int, default=2048, help="MB per document worker (default 2048)")
    parser.add_argument("--partition-bytes", type=int, default=256 << 20, help="about this many bytes per partition")
    parser.add_argument("--partition-documents", type=int, default=2000, help="at most this many documents per partition")
    parser.add_argument("--retries", type=int, default=2, help="new attempts for a failed partition (default 2)")
    arguments = parser.parse_args(argv)
    if not arguments.paths and not arguments.files_from:
        parser.error("no documents: give PATH arguments or --files-from")
    return arguments


def start_client(arguments):
    from distributed import Client, LocalCluster

    if arguments.scheduler:
        return Client(arguments.scheduler), None
    import dask

    # One single-threaded worker process per processor: each runs one
    # partition at a time. The workers are forked from this process, which has
    # imported Dask already: spawning fresh interpreters that import it again
    # cost about a second of every run. Set for the whole run, so that a
    # worker that died is replaced the same way.
    dask.config.set({"distributed.worker.multiprocessing-method": "fork"})
    cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                           dashboard_address=None)
    return Client(cluster), cluster


def run(arguments):
    from distributed import as_completed, progress

    started = time.monotonic()
    paths = list(arguments.paths)
    if arguments.files_from:
        paths += read_file_list(arguments.files_from)
    documents, problems = list_documents(paths)
    os.makedirs(arguments.out, exist_ok=True)
    for stale in os.listdir(arguments.out):
        if stale.startswith("part-") or stale in ("_SUMMARY.json", "listing-errors.jsonl"):
            os.unlink(os.path.join(arguments.out, stale))
    if problems:
        with open(os.path.join(arguments.out, "listing-errors.jsonl"), "w", encoding="utf-8") as handle:
            for record in problems:
                handle.write(json.dumps(record, ensure_ascii=False) + "\n")

    client, cluster = start_client(arguments)
    try:
        workers = max(len(client.scheduler_info().get("workers", {})), 1)
        partitions = balanced_partitions(documents, workers, arguments.partition_bytes,
                                         arguments.partition_documents)
        out_dir = os.path.abspath(arguments.out)
        futures = [client.submit(convert_partition, index, part, arguments.scrivo, out_dir,
                                 arguments.timeout, arguments.max_memory,
                                 key="scrivo-partition-%05d" % index, retries=arguments.retries, pure=False)
                   for index, part in enumerate(partitions)]
        if sys.stderr.isatty() and futures:
            progress(futures)
            sys.stderr.write("\n")
        results, lost = [], []
        for future in as_completed(futures):
            try:
                results.append(future.result())
            except Exception as error:  # the partition failed after all its attempts
                index = futures.index(future)
                lost.append({"partition": index, "error": str(error)})
                with open(os.path.join(out_dir, "lost-partition-%05d.txt" % index), "wb") as handle:
                    handle.write(b"".join(os.fsencode(p) + b"\n" for p in partitions[index]))
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    # Attempts cut short by a lost worker leave their temporary files behind.
    for name in os.listdir(out_dir):
        if name.startswith("part-") and name.endswith(".tmp"):
            os.unlink(os.path.join(out_dir, name))

    summary = summarise(results, problems, lost, len(partitions), time.monotonic() - started)
    with open(os.path.join(arguments.out, "_SUMMARY.json"), "w", encoding="utf-8") as handle:
        json.dump(summary, handle, indent=2, ensure_ascii=False, sort_keys=True)
        handle.write("\n")
    print("%d documents, %d converted, %d failed, %d partitions (%d lost) in %.1f s; results in %s"
          % (summary["documents"], summary["ok"], summary["documents"] - summary["ok"], summary["partitions"],
             len(lost), summary["wall_seconds"], arguments.out))
    return 1 if lost else 0


def summarise(results, problems, lost, partitions, wall_seconds):
    failures = {}
    for stats in results:
        for reason, count in stats["failures"].items():
            failures[reason] = failures.get(reason, 0) + count
    for record in problems:
        failures[record["error"]] = failures.get(record["error"], 0) + 1
    return {
        "documents": sum(s["documents"] for s in results) + len(problems),
        "ok": sum(s["ok"] for s in results),
        "failures": failures,
        "bytes": sum(s["bytes"] for s in results),
        "embedded": sum(s.get("embedded", 0) for s in results),
        "embedded_failed": sum(s.get("embedded_failed", 0) for s in results),
        "seconds": round(sum(s["seconds"] for s in results), 3),
        "wall_seconds": round(wall_seconds, 3),
        "partitions": partitions,
        # The slowest partitions first: where a run's tail went.
        "partition_seconds": sorted((round(s["wall_seconds"], 3) for s in results), reverse=True)[:20],
        "lost_partitions": lost,
    }


def main(argv=None):
    return run(parse_arguments(sys.argv[1:] if argv is None else argv))


if __name__ == "__main__":
    sys.exit(main())
