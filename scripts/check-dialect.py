#!/usr/bin/env python3
"""Fails when a tracked C++ file writes a standard integer typedef without std:: (uint32_t for
std::uint32_t, size_t for std::size_t) or converts with a functional cast of a built-in or
standard integer type (int(x), std::size_t(n)) instead of a named cast, and lists the places.

clang-tidy (scripts/check-tidy.sh) has no check for the first and sees the second only in the
files the Linux build compiles; this one reads every tracked file, the Windows test host too.
Comments, string and character literals and #include lines are not code and are not read.

    python3 scripts/check-dialect.py [FILE...]   (default: every tracked .h and .cpp file)
"""
import re
import subprocess
import sys

STD_TYPEDEFS = ("int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t uint64_t intptr_t "
                "uintptr_t intmax_t uintmax_t size_t ptrdiff_t").split()
BUILTIN_TYPES = "int unsigned float double char bool long short".split()

BARE_TYPEDEF = re.compile(r"(?<![\w:.>])\b(" + "|".join(STD_TYPEDEFS) + r")\b")
FUNCTIONAL_CAST = re.compile(r"(?<![\w:.>])(std::(?:" + "|".join(STD_TYPEDEFS) + r")|(?:" +
                             "|".join(BUILTIN_TYPES) + r"))\s*\(")
# The words after which an expression, and so a cast, may start.
EXPRESSION_KEYWORDS = {"return", "case", "throw", "else", "do", "co_return", "co_yield"}
TYPE_START = re.compile(r"(?:const|volatile|void|auto|struct|class|enum|unsigned|signed|" +
                        "|".join(BUILTIN_TYPES) + r"|std::\w+|[A-Z]\w*)\b")


def code_only(text):
    """The text with comments, literals and #include lines blanked, positions kept."""
    out = list(text)
    i, n = 0, len(text)

    def blank(start, end):
        for k in range(start, min(end, n)):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or
                                                          text[i - 1] == "_")):
            paren = text.find("(", i + 2)
            delimiter = text[i + 2:paren]
            end = text.find(")" + delimiter + '"', paren)
            end = n if end < 0 else end + len(delimiter) + 2
        elif text[i] == '"' or (text[i] == "'" and not (i > 0 and text[i - 1].isalnum())):
            k = i + 1
            while k < n and text[k] != text[i]:
                k += 2 if text[k] == "\\" else 1
            end = k + 1
        elif text[i] == "#" and re.match(r"#\s*include\b", text[i:i + 20]):
            end = text.find("\n", i)
            end = n if end < 0 else end
        else:
            i += 1
            continue
        blank(i, end)
        i = end
    return "".join(out)


def closing_paren(code, start):
    depth = 0
    for k in range(start, len(code)):
        depth += {"(": 1, ")": -1}.get(code[k], 0)
        if depth == 0:
            return k
    return -1


def holds_types(content):
    """True for a parameter list or function type (int(int, const char*)), not an expression."""
    stripped = content.strip()
    if stripped in ("", "void", "..."):
        return True
    if stripped.startswith(("*", "&")):
        return True  # a declarator: int (*f)(int), a reference to an array
    for part in stripped.split(","):
        m = TYPE_START.match(part.strip())
        if not m:
            return False
        rest = part.strip()[m.end():].strip()
        if rest.startswith(("(", "::", ".", "->", "[")) or not re.fullmatch(r"[\w\s:<>*&]*", rest):
            return False
    return True


def findings(path):
    with open(path, encoding="utf-8") as f:
        code = code_only(f.read())
    line_of = lambda index: code.count("\n", 0, index) + 1
    for m in BARE_TYPEDEF.finditer(code):
        if not code[:m.start()].rstrip().endswith(("::", ".", "->")):
            yield line_of(m.start()), f"{m.group(1)} without std::"
    for m in FUNCTIONAL_CAST.finditer(code):
        before = code[:m.start()].rstrip()
        word = re.search(r"(\w+)$", before)
        # After any other word (new int(3), operator int(), unsigned long) the parentheses belong
        # to a declaration or a longer type name.
        if word and word.group(1) not in EXPRESSION_KEYWORDS:
            continue
        close = closing_paren(code, m.end() - 1)
        if close < 0 or holds_types(code[m.end():close]):
            continue
        yield line_of(m.start()), f"functional cast {m.group(1)}(...): write static_cast"


def main(paths):
    if not paths:
        paths = subprocess.run(["git", "ls-files", "--", "*.h", "*.cpp"], check=True,
                               capture_output=True, text=True).stdout.split()
    found = [f"{path}:{line}: {message}" for path in paths for line, message in findings(path)]
    if found:
        print("check-dialect: write std:: integer types and named casts:", file=sys.stderr)
        print("\n".join("  " + entry for entry in found), file=sys.stderr)
        return 1
    print(f"check-dialect: {len(paths)} files use std:: integer types and named casts")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
