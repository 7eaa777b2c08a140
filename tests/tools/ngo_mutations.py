#!/usr/bin/env python3
"""zemlyar-ngo over mutated exchange files: right or refused.

Mutates the generated exchange files of tests/data/exchange (texts replaced by hostile values, elements
deleted or doubled, the boundary squeezed onto a point or a line, characters XML forbids) with a fixed seed,
values every mutation with --write --store --json in one run of the tool, and checks each file's outcome:

- status 0: the file was written, the structure check (testerxml) passes it, and it was stored; the amount
  printed, the row's amount and the coefficients printed, written and stored agree;
- any other status: the line says why (an error or the options missing), nothing was stored, and a file was
  left only with status 3 (written with structure findings) or 1 (saved without some contour);
- every file of the run gets exactly one line.

Usage: ngo_mutations.py PROGRAM_DIR DATA_DIR [--count N] [--seed S] [--jobs J] [--keep DIR]
Exit status 0 when every mutation held, 1 otherwise (the failures are listed).
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BASES = ["parcel-6-vertices.xml", "parcel-with-hole-cp1251.xml", "three-neighbours.xml"]
PROGRAM_FILES = ["zemlyar-ngo", "testerxml", "IN4XMLSchema.xml", "IN4XMLSchema.xsd", "NGO.dat", "YEARS.dat",
                 "YEARS_SH.dat"]
HOSTILE = ["", " ", "NaN", "nan", "inf", "-inf", "1e308", "-1e308", "1e-300", "0", "-1", "abc", "999", "0200",
           "2000", "200.5", "2.01", "12.01", "0,5", "1 000", "\x07", "a\x07b", "x" * 300, "<>&\"'",
           "\u0661\u0662", "\ufffe", "\x0b\x0c"]
# Elements whose values the valuation reads: mutated more often than the rest.
READ = ["Category", "Purpose", "Size", "Region", "District", "Settlement", "QualificationNumber", "X", "Y",
        "ULID", "UIDP", "P", "CadastralZoneNumber", "KOATUU", "ApprovalDate"]
# What the valuation block of a written file and the plot row hold for each coefficient of the JSON.
COEFFICIENTS = {"Nrd": ("Nrd", "оцінка_нрд"), "Km1": ("Km1", "оцінка_км1"), "Km2": ("Km2", "оцінка_км2"),
                "Km3": ("Km3", "оцінка_км3"), "Kcp": (None, "оцінка_кцп")}


def parse(path):
    tree = ET.parse(path)
    return tree.getroot()


def elements(root):
    return [e for e in root.iter() if e is not root]


def parent_map(root):
    return {c: p for p in root.iter() for c in p}


def mutate(root, rng):
    """One mutation of the tree; returns its description."""
    everything = elements(root)
    leaves = [e for e in everything if len(e) == 0]
    parents = parent_map(root)
    kind = rng.choices(["text", "read", "delete", "double", "boundary", "control"], [4, 4, 2, 2, 1, 1])[0]
    if kind in ("text", "read"):
        pool = [e for e in leaves if e.tag in READ] if kind == "read" else leaves
        e = rng.choice(pool or leaves)
        value = rng.choice(HOSTILE)
        e.text = value
        return "%s=%r" % (e.tag, value)
    if kind == "delete":
        e = rng.choice([e for e in everything if e.tag in READ] if rng.random() < 0.5 else everything)
        parents[e].remove(e)
        return "delete %s" % e.tag
    if kind == "double":
        e = rng.choice([e for e in everything if e.tag in READ] if rng.random() < 0.5 else everything)
        p = parents[e]
        p.insert(list(p).index(e) + 1, ET.fromstring(ET.tostring(e)))
        return "double %s" % e.tag
    if kind == "boundary":
        xs = [e for e in leaves if e.tag == "X"]
        ys = [e for e in leaves if e.tag == "Y"]
        how = rng.choice(["point", "line", "nan"])
        if how == "point":
            for e in xs:
                e.text = xs[0].text
            for e in ys:
                e.text = ys[0].text
        elif how == "line":
            for e in xs:
                e.text = xs[0].text
        else:
            rng.choice(xs + ys).text = rng.choice(["NaN", "-inf", "inf", "1e308"])
        return "boundary %s" % how
    e = rng.choice([e for e in leaves if e.text and e.text.strip()] or leaves)
    text = e.text or ""
    at = rng.randrange(len(text) + 1)
    e.text = text[:at] + rng.choice(["\x07", "\x01", "\x1f", "\x0b"]) + text[at:]
    return "control in %s" % e.tag


def write_mutations(data_dir, folder, count, seed):
    rng = random.Random(seed)
    bases = {name: open(os.path.join(data_dir, name), "rb").read() for name in BASES}
    made = []
    for i in range(count):
        name = rng.choice(BASES)
        root = ET.fromstring(bases[name])
        changes = [mutate(root, rng) for _ in range(rng.choice([1, 1, 2]))]
        path = os.path.join(folder, "m%04d-%s" % (i, name))
        with open(path, "wb") as f:
            f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n')
            f.write(ET.tostring(root, encoding="utf-8", xml_declaration=False))
        made.append((path, "; ".join(changes)))
    return made


def number(text):
    try:
        return float(str(text).replace(",", ".").split(", ")[0])
    except ValueError:
        return None


def structure_findings(program, path):
    run = subprocess.run([os.path.join(program, "testerxml"), path], capture_output=True)
    if run.returncode == 0:
        return None
    return (run.stdout + run.stderr).decode("utf-8", "replace").strip() or "exit %d" % run.returncode


def written_values(path):
    root = parse(path)
    block = root.find(".//NormativValuation")
    values = {}
    if block is not None:
        for key, (element, _) in COEFFICIENTS.items():
            if element and block.find(element) is not None:
                values[key] = block.find(element).text
    return values


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("data")
    ap.add_argument("--count", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=41)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--keep")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="ngo-mutations-")
    try:
        program = os.path.join(work, "program")
        inputs = os.path.join(work, "in")
        out = os.path.join(work, "out")
        for d in (program, inputs):
            os.makedirs(d)
        for name in PROGRAM_FILES:
            shutil.copy2(os.path.join(args.program, name), program)
        open(os.path.join(program, "ref.db"), "wb").close()
        made = write_mutations(args.data, inputs, args.count, args.seed)
        what = dict(made)

        run = subprocess.run([os.path.join(program, "zemlyar-ngo"), "--population", "2400", "--zone-id", "123456",
                              "--agro-group", "53", "--json", "--write", "--store", "--out-dir", out, "--jobs", str(args.jobs), "--"]
                             + [p for p, _ in made], capture_output=True, cwd=work)
        failures = []
        lines = [l for l in run.stdout.decode("utf-8").splitlines() if l.strip()]
        outcomes = {}
        for line in lines:
            o = json.loads(line)
            outcomes[o["file"]] = o
        if len(outcomes) != len(made):
            failures.append("%d lines for %d files" % (len(outcomes), len(made)))
        if run.returncode not in (0, 1, 2, 3):
            failures.append("exit status %d: %s" % (run.returncode, run.stderr.decode("utf-8", "replace")[-2000:]))

        db = sqlite3.connect(os.path.join(program, "data.db")) if os.path.exists(
            os.path.join(program, "data.db")) else None
        to_check = []
        counts = {}
        for path, o in outcomes.items():
            status = o["status"]
            counts[status] = counts.get(status, 0) + 1

            def fail(text):
                failures.append("%s [%s]: %s" % (os.path.basename(path), what.get(path, "?"), text))

            written = o.get("written")
            if status == 0:
                if not written or not os.path.exists(written):
                    fail("status 0 without a written file")
                    continue
                if "id" not in o:
                    fail("status 0 without a stored row")
                    continue
                to_check.append((path, written))
                # Printed, written and stored agree.
                printed = {k: number(v["value"]) for k, v in o["coefficients"].items()}
                in_file = {k: number(v) for k, v in written_values(written).items()}
                for key, value in in_file.items():
                    if value is None or printed.get(key) is None or abs(value - printed[key]) > 1e-9 * max(1, abs(value)):
                        fail("%s printed %s, written %s" % (key, printed.get(key), value))
                if db is not None:
                    columns = ["оцінка_значення"] + [c for _, c in COEFFICIENTS.values()]
                    row = db.execute('SELECT %s FROM dilanky WHERE id=?' % ", ".join('"%s"' % c for c in columns),
                                     (o["id"],)).fetchone()
                    if row is None:
                        fail("row %s not found" % o["id"])
                        continue
                    stored_amount = number(str(row[0]).replace(" ", ""))
                    if stored_amount is None or abs(stored_amount - o["amount"]) > 0.005:
                        fail("amount printed %s, stored %r" % (o["amount"], row[0]))
                    for (key, _), stored in zip(COEFFICIENTS.items(), row[1:]):
                        if printed.get(key) is not None and number(stored) is not None and \
                                abs(number(stored) - printed[key]) > 1e-9 * max(1, abs(printed[key])):
                            fail("%s printed %s, stored %r" % (key, printed[key], stored))
            else:
                if not o.get("error") and not o.get("missing"):
                    fail("status %d without a reason" % status)
                if "id" in o:
                    fail("status %d but stored as id %s" % (status, o["id"]))
                if written and status not in (1, 3):
                    fail("status %d left a file" % status)
                if status == 3 and not o.get("error", "").startswith("Записано з помилками структури: "):
                    fail("status 3 without the findings: %r" % o.get("error"))

        # The structure check of every file the run called good.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            found = list(pool.map(lambda pw: (pw[0], structure_findings(program, pw[1])), to_check))
        for path, findings in found:
            if findings:
                failures.append("%s [%s]: written with status 0 but the structure check says: %s"
                                % (os.path.basename(path), what.get(path, "?"), findings[:500]))
        # No English system text reached the user.
        errors = run.stderr.decode("utf-8", "replace") + "\n".join(o.get("error", "") for o in outcomes.values())
        for phrase in ("No such file", "Permission denied", "Is a directory", "Unknown error"):
            if phrase in errors:
                failures.append("English system text in the output: %s" % phrase)

        print("mutations: %d; by exit status: %s" % (len(made), ", ".join(
            "%s: %d" % (k, v) for k, v in sorted(counts.items()))))
        if failures:
            print("%d failures:" % len(failures))
            for f in failures[:50]:
                print("  " + f)
            return 1
        return 0
    finally:
        if args.keep:
            shutil.rmtree(args.keep, ignore_errors=True)
            shutil.copytree(work, args.keep)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
