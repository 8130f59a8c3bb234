#!/usr/bin/env python3
"""Reads the JSON of the benchmark programs and prints each performance bar's figures and ratio."""
import json
import sys


def medians(path):
    with open(path) as source:
        report = json.load(source)
    figures = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name", "median") != "median":
            continue
        name = run.get("run_name", run["name"]).removesuffix("_median")
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
        figures[name] = {
            "real": run["real_time"] * scale,
            "cpu": run["cpu_time"] * scale,
            "items": run.get("items_per_second"),
            "syncs": run.get("syncs_per_event"),
        }
    return figures


def show(bar, label, ours, theirs, limit, unit="us", kind="real"):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}[unit]
    a, b = ours[kind], theirs[kind]
    ratio = a / b
    verdict = "ok" if ratio <= limit else "OVER"
    print(f"  {bar:<3} {label:<46} {a / scale:10.2f} {unit} vs {b / scale:10.2f} {unit}"
          f"  ratio {ratio:5.2f} (bar {limit})  {verdict}")
    return ratio <= limit


def main(program_json, files_json):
    program = medians(program_json)
    files = medians(files_json)
    results = []
    print("Bar 1: one event through the entry point vs the same file operations called directly")
    for event in ["LookUp", "Next", "Previous", "Update", "Delete"]:
        results.append(show("1a", event, program[f"BM_Entry{event}"], program[f"BM_Direct{event}"], 1.5))
    print("Bar 1: the file operations vs raw SQLite doing the same (one event each)")
    for operation in ["ReadByKey", "StartGreaterReadNext", "StartLessReadPrevious", "RewriteEvent"]:
        results.append(show("1b", operation, files[f"BM_{operation}_Ours"], files[f"BM_{operation}_Raw"], 1.2))
    print("Bar 2: read-side operations inside an event vs a std::map of the same records (CPU)")
    for operation in ["ReadByKey", "StartGreaterReadNext", "StartLessReadPrevious"]:
        results.append(show("2", operation, files[f"BM_{operation}InEvent_Ours"], files[f"BM_{operation}_Map"],
                            8, unit="ns", kind="cpu"))
    print("Bar 3: durable writes")
    results.append(show("3", "bulk creation of 300 vs raw inserts + history", program["BM_EntryBulkCreation"],
                        program["BM_RawBulkCreation"], 1.5, unit="ms"))
    # For reference, no bar: the inserts alone, without the history rows the program must write.
    show("(3)", "bulk creation of 300 vs 300 raw inserts only", program["BM_EntryBulkCreation"],
         program["BM_RawInserts"], float("inf"), unit="ms")
    # A WAL checkpoint now and then adds a sync to the event that triggers it.
    syncs = files["BM_RewriteEvent_Ours"]["syncs"]
    print(f"  3   syncs of one update event: {syncs:.3f} (bar 1)  {'ok' if syncs < 1.05 else 'OVER'}")
    results.append(syncs < 1.05)
    # For reference, no bar: what a window's first start waits for when it creates the master.
    creation = files["BM_CreateMaster_Ours"]
    print(f"  (3) creating an empty master: {creation['real'] / 1e6:.2f} ms, "
          f"{creation['syncs']:.3f} syncs")
    print("Bar 5: scale, per record: 10,000 records vs 300")
    walk_large, walk_small = program["BM_EntryWalkForwards/10000"], program["BM_EntryWalkForwards/300"]
    results.append(show("5", "full walk with next, time per record", {"real": 1e9 / walk_large["items"]},
                        {"real": 1e9 / walk_small["items"]}, 2))
    bulk_full, bulk_empty = program["BM_EntryBulkCreationBeside/1"], program["BM_EntryBulkCreationBeside/0"]
    results.append(show("5", "bulk creation, time per record written", {"real": 1e9 / bulk_full["items"]},
                        {"real": 1e9 / bulk_empty["items"]}, 2))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
