#!/usr/bin/env python3
"""Writes the three localization documents from their key tables.

Each key table (<name>.keys.tsv) holds one key path and its English text per
line. The German, French, Spanish, Japanese, Italian and Korean texts come from
glossary.txt, one English text per line followed by its six translations
separated by "|" ("English|*" keeps the English text in every language), so a
label used by many filters is translated once. A key whose English text is not in
the glossary stops the run: a document never ships with a language missing.

Run from anywhere: python3 src/controls/loc/make_documents.py
With --check it writes nothing and fails when a committed document is stale.
"""
import pathlib
import sys
from xml.sax.saxutils import escape

HERE = pathlib.Path(__file__).resolve().parent
SRC = HERE.parent.parent
LANGUAGES = ["en:us", "de:de", "fr:fr", "es:es", "ja:jp", "it:it", "ko:kr"]
DOCUMENTS = [
    (HERE / "IPMHost.keys.tsv", HERE / "IPMHost.xml"),
    (HERE / "CommonCtrl.keys.tsv", HERE / "CommonCtrl.xml"),
    (SRC / "filter_interface/loc/qelTV.keys.tsv", SRC / "filter_interface/loc/qelTV.xml"),
]


def read_glossary():
    glossary = {}
    for number, line in enumerate((HERE / "glossary.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("|")
        if len(fields) == 2 and fields[1] == "*":
            fields = [fields[0]] * 7
        if len(fields) != 7 or any(not f.strip() for f in fields):
            sys.exit(f"glossary.txt:{number}: need the English text and six translations")
        if fields[0] in glossary:
            sys.exit(f"glossary.txt:{number}: {fields[0]!r} appears twice")
        glossary[fields[0]] = fields
    return glossary


def read_keys(path):
    keys = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        key, english = line.split("\t")
        keys.append((key, english, f"{path.name}:{number}"))
    return keys


def build_tree(keys, glossary, missing):
    # Paths are grouped without regard to case (the lookup ignores it); the
    # first spelling of a name is the one written.
    root = {"names": {}, "children": {}, "texts": None}
    seen = set()
    for key, english, where in keys:
        if key.lower() in seen:
            sys.exit(f"{where}: {key} appears twice")
        seen.add(key.lower())
        if english not in glossary:
            missing.append(f"{where}: {english!r}")
            continue
        node = root
        for part in key.split("."):
            lower = part.lower()
            if lower not in node["children"]:
                node["children"][lower] = {"name": part, "children": {}, "texts": None}
            node = node["children"][lower]
        node["texts"] = glossary[english]
    return root


def write_node(node, depth, out):
    pad = "  " * depth
    out.append(f'{pad}<key name="{escape(node["name"], {chr(34): "&quot;"})}">')
    if node["children"] and node["texts"]:
        sys.exit(f"key {node['name']} has both texts and sub-keys")
    for child in node["children"].values():
        write_node(child, depth + 1, out)
    if node["texts"]:
        for code, text in zip(LANGUAGES, node["texts"]):
            out.append(f'{pad}  <language regioncode="{code}">{escape(text)}</language>')
    out.append(f"{pad}</key>")


def main():
    glossary = read_glossary()
    missing = []
    trees = [(out, build_tree(read_keys(keys), glossary, missing)) for keys, out in DOCUMENTS]
    if missing:
        sys.exit("no translations for:\n" + "\n".join(missing))
    check = "--check" in sys.argv[1:]
    stale = []
    for out_path, tree in trees:
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<localization>"]
        for child in tree["children"].values():
            write_node(child, 1, lines)
        lines.append("</localization>")
        text = "\n".join(lines) + "\n"
        name = out_path.relative_to(SRC.parent)
        if check:
            if not out_path.exists() or out_path.read_text(encoding="utf-8") != text:
                stale.append(str(name))
        else:
            out_path.write_text(text, encoding="utf-8")
            print(f"wrote {name}")
    if stale:
        sys.exit("out of date, run make_documents.py: " + ", ".join(stale))


if __name__ == "__main__":
    main()
