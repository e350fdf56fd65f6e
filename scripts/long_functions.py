#!/usr/bin/env python3
"""Lists the functions in src/ longer than a limit (60 lines by default), from the first line of
the signature to the closing brace. Exits 1 when there is one, so that the test command keeps
it true. Reads the C++ files as text: comments, strings and character literals are blanked,
then each brace that opens at namespace or class scope after a parameter list is a body."""
import pathlib
import re
import sys

LIMIT = int(sys.argv[1]) if len(sys.argv) > 1 else 60
ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                   re.S)
SCOPE = re.compile(r'\b(namespace|class|struct|union|enum)\b[^()]*$|extern\s*"C"\s*$')


def blank(text):
    """The text with comments and literals replaced by spaces, line ends kept."""
    return TOKEN.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def functions(text):
    """(name, first line, line count) of each function body outside a function."""
    code = blank(text)
    stack = []  # per open brace: True when it opens a function body
    head_start = 0  # where the declaration before the next brace begins
    for i, c in enumerate(code):
        if c == "{":
            inside = any(stack)
            head = code[head_start:i]
            is_body = (not inside and "(" in head and not SCOPE.search(head.strip())
                       and not re.search(r"=\s*$", head))
            stack.append((head_start, i) if is_body else False)
            if not inside:
                head_start = i + 1
        elif c == "}":
            opened = stack.pop() if stack else False
            if opened and not any(stack):
                start, brace = opened
                head = code[start:brace]
                first = start + len(head) - len(head.lstrip())
                name = re.findall(r"([~\w:]+)\s*\(", head)
                line = code.count("\n", 0, first) + 1
                yield (name[0] if name else "?", line, code.count("\n", first, i) + 1)
            if not any(stack):
                head_start = i + 1
        elif c == ";" and not any(stack):
            head_start = i + 1


def main():
    found = []
    for path in sorted(ROOT.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for name, line, count in functions(path.read_text(encoding="utf-8", errors="replace")):
            if count > LIMIT:
                found.append(f"{path.relative_to(ROOT.parent)}:{line}: {name} has {count} lines")
    for row in found:
        print(row)
    if found:
        print(f"{len(found)} function(s) over {LIMIT} lines")
        return 1
    print(f"No function in src/ is over {LIMIT} lines.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
