#!/usr/bin/env python3
"""The host calls' one table (app/host-calls.json) into the places that need it.

Run by the build; each command reads the table, refuses a row it cannot trust with one
clear line (exit status 1) and writes its file:

  host_calls.py cpp  TABLE HEADER OUT.cpp
      the bridge's rows (app/HostCalls.h), AppActivityClassName and InterfaceJNI's
      operations; fails when HEADER (app/InterfaceJNI.h) declares other operations
  host_calls.py java TABLE TEMPLATE OUT.java [--each METHOD]
      the host's static methods in place of the template's "// @HOST_METHODS@" line:
      each calls the method of its desktop action (record / keepPhoto), or METHOD with
      the call's name (a stand-in host in the tests)
  host_calls.py js   TABLE TEMPLATE OUT.js
      the browser host's calls in place of the template's "/* @HOST_CALLS@ */"
  host_calls.py docs TABLE DOC [--write]
      checks (or, with --write, rewrites) the table in DOC between its markers
"""
import argparse
import json
import pathlib
import re
import sys

ACTIONS = {"record", "keep-photo"}  # what a host does when called (the table's about)
JAVA_ACTIONS = {"record": 'record("{name}", {request});', "keep-photo": 'keepPhoto("{name}");'}
LOG_SLOTS = {"opening": 2, "afterClass": 2}  # the lists, with their most lines
LOG_LINES = {"afterAttached", "beforeStatus", "afterMethodId", "closing"}
ROW_KEYS = {"name", "signature", "request", "desktop", "browser", "waitsForAnswer", "log"}
DOC_BEGIN = "<!-- the host calls: made by tools/host_calls.py docs from app/host-calls.json -->"
DOC_END = "<!-- end of the host calls -->"


class TableError(Exception):
    pass


def load(path):
    """The table's class and rows, each row checked; TableError names the first fault."""
    try:
        table = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        raise TableError(f"{path}: cannot read the table: {e}") from e
    if not isinstance(table, dict) or not isinstance(table.get("calls"), list) or not table["calls"]:
        raise TableError(f"{path}: no \"calls\" list")
    if not re.fullmatch(r"[A-Za-z_]\w*(/[A-Za-z_]\w*)+", str(table.get("class", ""))):
        raise TableError(f"{path}: \"class\" must be a JNI class path (a/b/Name), not {table.get('class')!r}")
    names = set()
    for number, row in enumerate(table["calls"], 1):
        where = f"{path}: call {number}"
        if not isinstance(row, dict):
            raise TableError(f"{where}: not an object")
        name = row.get("name")
        if not isinstance(name, str) or not re.fullmatch(r"[A-Za-z_]\w*", name):
            raise TableError(f"{where}: \"name\" must be a C++ and Java identifier, not {name!r}")
        where = f"{path}: {name}"
        if name in names:
            raise TableError(f"{where}: named twice")
        names.add(name)
        unknown = set(row) - ROW_KEYS
        if unknown:
            raise TableError(f"{where}: unknown {', '.join(sorted(unknown))} (known: {', '.join(sorted(ROW_KEYS))})")
        if row.get("signature") != "()V":
            raise TableError(f"{where}: signature {row.get('signature')!r}: the bridge makes \"()V\" calls only")
        if not isinstance(row.get("request"), str) or not row["request"]:
            raise TableError(f"{where}: no \"request\" text")
        for host in ("desktop", "browser"):
            if row.get(host) not in ACTIONS:
                raise TableError(f"{where}: {host} {row.get(host)!r} is none of {', '.join(sorted(ACTIONS))}")
        if not isinstance(row.get("waitsForAnswer", False), bool):
            raise TableError(f"{where}: waitsForAnswer must be true or false")
        log = row.get("log")
        if not isinstance(log, dict) or not isinstance(log.get("isAttached"), bool):
            raise TableError(f"{where}: \"log\" needs isAttached (true or false)")
        for key, value in log.items():
            if key in LOG_SLOTS:
                if not isinstance(value, list) or not 1 <= len(value) <= LOG_SLOTS[key] or \
                        not all(isinstance(line, str) for line in value):
                    raise TableError(f"{where}: log {key} takes 1 to {LOG_SLOTS[key]} lines")
            elif key in LOG_LINES:
                if not isinstance(value, str):
                    raise TableError(f"{where}: log {key} takes one line")
            elif key != "isAttached":
                raise TableError(f"{where}: unknown log slot {key!r}")
    return table["class"], table["calls"]


def write(path, text):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def c_string(value):
    return "nullptr" if value is None else json.dumps(value, ensure_ascii=True)


def c_lines(lines, count):
    lines = list(lines or [])
    return "{" + ", ".join(c_string(line) for line in lines + [None] * (count - len(lines))) + "}"


def cpp(table, header, out):
    class_path, calls = load(table)
    declared = re.findall(r"^\s*static void (\w+)\(\);", pathlib.Path(header).read_text(encoding="utf-8"), re.M)
    wanted = [row["name"] for row in calls]
    if declared != wanted:
        extra = [name for name in declared if name not in wanted]
        missing = [name for name in wanted if name not in declared]
        faults = ([f"declares {', '.join(extra)}, which {table} has no row for"] if extra else []) + \
            ([f"does not declare {', '.join(missing)} of {table}"] if missing else [])
        raise TableError(f"{header} {'; it '.join(faults) or 'declares the calls in another order than ' + table}: "
                         "one `static void Name();` per row, in the table's order")
    rows = []
    for row in calls:
        log = row["log"]
        rows.append("    {" + ", ".join([
            c_string(row["name"]), c_string(row["signature"]), "true" if row.get("waitsForAnswer") else "false",
            c_lines(log.get("opening"), 2), "true" if log["isAttached"] else "false",
            c_string(log.get("afterAttached")), c_string(log.get("beforeStatus")),
            c_lines(log.get("afterClass"), 2), c_string(log.get("afterMethodId")), c_string(log.get("closing"))]) + "},")
    operations = [f"void InterfaceJNI::{row['name']}() {{ app::callHost(kRows[{i}]); }}" for i, row in enumerate(calls)]
    write(out, "\n".join([
        f"// Made by tools/host_calls.py from {pathlib.Path(table).name}: change the table, not this file.",
        "#include \"app/HostCalls.h\"",
        "#include \"app/InterfaceJNI.h\"",
        "",
        f"const char* AppActivityClassName = {c_string(class_path)};",
        "",
        "namespace {",
        "// clang-format off",
        "constexpr app::HostCall kRows[] = {",
        *rows,
        "};",
        "// clang-format on",
        "}  // namespace",
        "",
        "std::span<const app::HostCall> app::hostCalls() { return kRows; }",
        "",
        *operations,
        ""]))


def replace_marker(template, marker, lines):
    """The template with the line holding `marker` replaced by `lines` at its indent."""
    text = pathlib.Path(template).read_text(encoding="utf-8")
    found = [line for line in text.split("\n") if marker in line]
    if len(found) != 1:
        raise TableError(f"{template}: needs the line {marker} once, has it {len(found)} times")
    indent = re.match(r"\s*", found[0]).group(0)
    return text.replace(found[0], "\n".join(indent + line for line in lines))


def java(table, template, out, each):
    class_path, calls = load(table)
    if each is None:
        source = pathlib.Path(template).read_text(encoding="utf-8")
        package, _, name = class_path.rpartition("/")
        if f"package {package.replace('/', '.')};" not in source or f"class {name} " not in source:
            raise TableError(f"{template} is not the class {class_path} the table names")
    methods = []
    for row in calls:
        body = f'{each}("{{name}}");' if each is not None else JAVA_ACTIONS[row["desktop"]]
        body = body.replace("{name}", row["name"]).replace("{request}", json.dumps(row["request"]))
        methods.append(f"public static void {row['name']}() {{ {body} }}")
    write(out, replace_marker(template, "// @HOST_METHODS@", methods))


def js(table, template, out):
    _, calls = load(table)
    entries = [f"{row['name']}: {{ does: {json.dumps(row['browser'])}, request: {json.dumps(row['request'])} }},"
               for row in calls]
    text = pathlib.Path(template).read_text(encoding="utf-8")
    if text.count("/* @HOST_CALLS@ */") != 1:
        raise TableError(f"{template}: needs /* @HOST_CALLS@ */ once")
    indent = re.search(r"^( *).*/\* @HOST_CALLS@ \*/", text, re.M).group(1)
    inner = "\n" + "".join(f"{indent}  {entry}\n" for entry in entries) + indent
    write(out, text.replace("/* @HOST_CALLS@ */", inner))


def log_lines(log):
    """The call's own lines in the order of a call on a thread the VM knows."""
    lines = list(log.get("opening", [])) + [log[k] for k in ("beforeStatus",) if k in log]
    lines += log.get("afterClass", []) + [log[k] for k in ("afterMethodId", "closing") if k in log]
    text = ", ".join(f"`{line}`" if line.strip() == line else f"`{line}` (with its blank)" for line in lines)
    extra = []
    if not log["isAttached"]:
        extra.append("no `Status isAttached`")
    if "afterAttached" in log:
        extra.append(f"`{log['afterAttached']}` after an attach")
    return text + ("; " + ", ".join(extra) if extra else "")


DOES = {"desktop": {"record": "records the request", "keep-photo": "copies the capture to the pictures folder"},
        "browser": {"record": "records the request", "keep-photo": "keeps the capture in IndexedDB"}}


def docs(table, doc, rewrite):
    _, calls = load(table)
    rows = ["| call `()V` | asks for | desktop (Java) | browser (host.js) | its own log lines |", "|---|---|---|---|---|"]
    for row in calls:
        answer = ", answers" if row.get("waitsForAnswer") else ""
        rows.append(f"| `{row['name']}` | {row['request']} | {DOES['desktop'][row['desktop']]}{answer} | "
                    f"{DOES['browser'][row['browser']]}{answer} | {log_lines(row['log'])} |")
    text = pathlib.Path(doc).read_text(encoding="utf-8")
    begin, end = text.find(DOC_BEGIN), text.find(DOC_END)
    if begin < 0 or end < begin:
        raise TableError(f"{doc}: no place for the host calls (the lines {DOC_BEGIN} ... {DOC_END})")
    made = text[:begin] + "\n".join([DOC_BEGIN, *rows, DOC_END]) + text[end + len(DOC_END):]
    if made == text:
        return
    if not rewrite:
        raise TableError(f"{doc}: its host calls are not those of {table} (python3 tools/host_calls.py docs "
                         f"{table} {doc} --write rewrites them)")
    write(doc, made)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    for name, args in {"cpp": ["header", "out"], "java": ["template", "out"], "js": ["template", "out"],
                       "docs": ["doc"]}.items():
        command = commands.add_parser(name)
        command.add_argument("table")
        for arg in args:
            command.add_argument(arg)
    commands.choices["java"].add_argument("--each", metavar="METHOD", help="what every method calls, with its name")
    commands.choices["docs"].add_argument("--write", action="store_true")
    a = parser.parse_args()
    try:
        if a.command == "cpp":
            cpp(a.table, a.header, a.out)
        elif a.command == "java":
            java(a.table, a.template, a.out, a.each)
        elif a.command == "js":
            js(a.table, a.template, a.out)
        else:
            docs(a.table, a.doc, a.write)
    except (TableError, OSError) as e:
        print(f"host calls: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
