"""Splitting documents into partitions of balanced total size."""

import heapq
import math


def balanced_partitions(documents, workers, target_bytes=256 << 20, max_documents=2000):
    """Splits (path, size) pairs into lists of paths.

    There are enough partitions that none exceeds about `target_bytes` or
    any exceeds `max_documents`, and at least four per worker so that a slow partition
    does not leave the others idle at the end. Each document goes to the
    partition with the least bytes so far, largest documents first; every
    partition is then sorted by path so that a run can be repeated exactly.
    """
    if not documents:
        return []
    total = sum(size for _, size in documents)
    count = max(workers * 4,
                math.ceil(total / max(target_bytes, 1)),
                math.ceil(len(documents) / max(max_documents, 1)))
    count = min(count, len(documents))
    heap = [(0, 0, index) for index in range(count)]  # (bytes, documents, partition)
    parts = [[] for _ in range(count)]
    for path, size in sorted(documents, key=lambda d: (-d[1], d[0])):
        load, docs, index = heapq.heappop(heap)
        while docs >= max_documents and heap:  # full: it takes no more
            load, docs, index = heapq.heappop(heap)
        parts[index].append(path)
        # Empty documents still cost a start-up each: count them as one byte.
        heapq.heappush(heap, (load + max(size, 1), docs + 1, index))
    return [sorted(part) for part in parts if part]
