"""A second, independent reading of docs/remap.md: what `dispcode-cli remap` should write.

The program scans its input as a stream of bytes; this module works the other way round, so
that the two are unlikely to share a mistake: the whole text is cut into tokens by one master
regular expression (per language), the tokens are walked once to give every number a place
(a table item, part of an expression, outside any table, ...), and only then is each number
decided on and rewritten. Plain Python 3.11, no third-party modules.

    output, notes = remap(source, "pgfedcba", "abcdefgp", "c", hex=True)

`notes` holds (line, column, text) for the "left ... as it is" notes (which the program prints
with --verbose) and the partial-table warnings (which it always prints), in the order in which
they arise. `convert()` gives the same and more: every literal rewritten, with its span.
"""

import bisect
import re
from dataclasses import dataclass, field
from typing import Optional

MIB = 1 << 20
BOM = b"\xef\xbb\xbf"

C_EXTENSIONS = {".c", ".h", ".cpp", ".cc", ".cxx", ".hpp", ".hh", ".hxx", ".ino", ".pde"}
ASM_EXTENSIONS = {".asm", ".inc"}

TABLE_WORDS = {b"retlw", b"dt", b"db", b"data", b"de"}

REASON_EXPRESSION = "part of an expression"
REASON_FAR = "too far from the next item"
REASON_SEPARATOR = "a digit separator"
REASON_OCTAL = "octal"
REASON_WIDE = "wider than a byte"
REASON_HEX = "hexadecimal (--hex rewrites it)"
REASON_DEC = "decimal (--dec rewrites it)"


def language_of(name):
    """'c', 'asm' or None, from a file name's extension in either case."""
    dot = name.rfind(".")
    if dot < 0 or "/" in name[dot:]:
        return None
    ext = name[dot:].lower()
    return "c" if ext in C_EXTENSIONS else "asm" if ext in ASM_EXTENSIONS else None


# ---------------------------------------------------------------------------------------------
# Orders and values


def parse_order(text):
    """'DP-G-F-E-D-C-B-A' -> 'pgfedcba', 'a_b_c_d_e_f_g_h' -> 'abcdefgp'.

    A token "dp" between separators is the point. Without separators "dp" is read as the point
    only when reading it as the two segments d and p would name d twice ("dpgfedcba")."""
    tokens = [t for t in re.split(r"[-_, ]+", text.lower()) if t]

    def joined(dp_inside):
        out = ""
        for t in tokens:
            if t == "dp":
                out += "p"
            else:
                out += (t.replace("dp", "p") if dp_inside else t).replace("h", "p")
        return out

    problem = "names no segment"
    for letters in (joined(False), joined(True)):
        bad = [c for c in letters if c not in "abcdefgp"]
        if not letters:
            continue
        if bad:
            problem = f'"{bad[0]}" is no segment'
            continue
        twice = [c for c in letters if letters.count(c) > 1]
        if twice:
            problem = f"segment {twice[0]} is named twice"
            continue
        return letters
    raise ValueError(f'"{text}": {problem}')


def check_orders(frm, to):
    """Both orders parsed, or ValueError: they must name the same segments."""
    a, b = parse_order(frm), parse_order(to)
    if sorted(a) != sorted(b):
        raise ValueError(f'"{frm}" and "{to}" name different segments')
    return a, b


def move_bits(value, frm, to, invert=False):
    """The segment bits of `value` moved from order `frm` to order `to` (parsed orders, first
    letter the most significant bit); the bits above the order stay; `invert` flips the
    segment bits only."""
    n = len(frm)
    mask = (1 << n) - 1
    out = value & ~mask
    for k, segment in enumerate(frm):
        if value >> (n - 1 - k) & 1:
            out |= 1 << (n - 1 - to.index(segment))
    return out ^ mask if invert else out


# ---------------------------------------------------------------------------------------------
# Tokens

# C: comments, strings and character constants are whole tokens, so that nothing inside them
# is ever looked at again. A "number" is C's preprocessing number; Arduino's B00111111 is an
# identifier and is picked out later. Bytes from 0x80 up are letters, as in UTF-8 identifiers.
C_TOKEN = re.compile(
    rb"(?P<nl>\r\n|\r|\n)"
    rb"|(?P<splice>\\(?:\r\n|\r|\n))"
    rb"|(?P<ws>[ \t\f\v]+)"
    rb"|(?P<comment>//(?:\\(?:\r\n|\r|\n)|[^\r\n])*|/\*[\s\S]*?(?:\*/|\Z))"
    rb'|(?P<string>"(?:\\(?:\r\n|[\s\S])|[^"\\\r\n])*"?)'
    rb"|(?P<char>'(?:\\(?:\r\n|[\s\S])|[^'\\\r\n])*'?)"
    rb"|(?P<number>\.?[0-9](?:[eEpP][+-]|'(?=[0-9A-Za-z_.\x80-\xff])|[0-9A-Za-z_.\x80-\xff])*)"
    rb"|(?P<ident>[A-Za-z_\x80-\xff][0-9A-Za-z_\x80-\xff]*)"
    rb"|(?P<punct><<=|>>=|\.\.\.|[-+*/%&|^!=<>]=|->|\+\+|--|&&|\|\||<<|>>|::|[\s\S])"
)

# PIC assembler: tokens never run over a line end. The quoted forms come before the
# identifiers, so that b'0101' is one token and not the name "b" and a stray quote.
ASM_TOKEN = re.compile(
    rb"(?P<nl>\r\n|\r|\n)"
    rb"|(?P<ws>[ \t\f\v]+)"
    rb"|(?P<comment>;[^\r\n]*)"
    rb'|(?P<string>"(?:\\[^\r\n]|[^"\\\r\n])*"?)'
    rb"|(?P<quoted>[bBhHdDoO]'[^'\r\n]*')"
    rb"|(?P<char>[aA]?'(?:\\[^\r\n]|[^'\\\r\n])'?)"
    rb"|(?P<number>(?:0[xX]|\$|\.(?=[0-9]))[0-9A-Za-z_]*|[0-9][0-9A-Za-z_]*)"
    rb"|(?P<ident>[A-Za-z_?@\x80-\xff][0-9A-Za-z_?@\x80-\xff]*)"
    rb"|(?P<punct>[\s\S])"
)


@dataclass
class Token:
    kind: str
    start: int
    end: int
    text: bytes


def tokens(pattern, data, start):
    return [Token(m.lastgroup, m.start(), m.end(), m.group()) for m in
            pattern.finditer(data, start)]


# ---------------------------------------------------------------------------------------------
# Literals: what a number's text means


@dataclass
class Literal:
    kind: Optional[str]  # "bin", "hex", "dec", "oct", or None for a number that is no literal
    value: int = 0
    digits_start: int = 0  # offsets of the digits in the token's text (after a padding zero)
    digits_end: int = 0
    pad: bool = False  # a suffix hexadecimal literal's leading 0 that only keeps it a number
    pad_rule: bool = False  # the result needs a digit first (suffix and bare assembler hex)
    separator: bool = False
    digits: bytes = b""  # the digits that count (without a padding zero)


SUFFIX = rb"(?:[uU](?:ll|LL|[lL])?|(?:ll|LL|[lL])[uU]?)?"
C_FORMS = [
    (re.compile(rb"0[bB]([01]+)" + SUFFIX), "bin", 2),
    (re.compile(rb"0[xX]([0-9A-Fa-f]+)" + SUFFIX), "hex", 16),
    (re.compile(rb"(0|[1-9][0-9]*)"), "dec", 10),
    (re.compile(rb"0([0-7]+)"), "oct", 8),
]
ARDUINO_B = re.compile(rb"B([01]{1,8})")


def literal_from(match, kind, base):
    digits = match.group(1)
    return Literal(kind, int(digits, base), match.start(1), match.end(1), digits=digits)


def c_literal(token):
    if token.kind == "ident":
        m = ARDUINO_B.fullmatch(token.text)
        return literal_from(m, "bin", 2) if m else None
    text = token.text
    separator = b"'" in text
    if separator:
        text = text.replace(b"'", b"")
    for form, kind, base in C_FORMS:
        m = form.fullmatch(text)
        if m:
            lit = literal_from(m, kind, base)
            lit.separator = separator
            return lit
    return Literal(None)


ASM_QUOTED = {
    b"b": (re.compile(rb"[bB]'([01]+)'"), "bin", 2),
    b"h": (re.compile(rb"[hH]'([0-9A-Fa-f]+)'"), "hex", 16),
    b"d": (re.compile(rb"[dD]'([0-9]+)'"), "dec", 10),
    b"o": (re.compile(rb"[oO]'([0-7]+)'"), "oct", 8),
}
ASM_FORMS = [
    (re.compile(rb"0[xX]([0-9A-Fa-f]+)"), "hex", 16),
    (re.compile(rb"\$([0-9A-Fa-f]+)"), "hex", 16),
    (re.compile(rb"\.([0-9]+)"), "dec", 10),
    (re.compile(rb"([0-9][0-9A-Fa-f]*)[hH]"), "hex-suffix", 16),
    (re.compile(rb"([0-7]+)[oOqQ]"), "oct", 8),
]
# 00111111b: binary, but in radix hex the b is a digit and the assembler reads a hexadecimal
# number, so there the bare reading below wins.
ASM_SUFFIX_BINARY = (re.compile(rb"([01]+)[bB]"), "bin", 2)
ASM_BARE = {
    "hex": (re.compile(rb"([0-9][0-9A-Fa-f]*)"), "hex-bare", 16),
    "dec": (re.compile(rb"([0-9]+)"), "dec", 10),
    "oct": (re.compile(rb"([0-7]+)"), "oct", 8),
}


def asm_literal(token, radix):
    if token.kind == "quoted":
        form, kind, base = ASM_QUOTED[token.text[:1].lower()]
        m = form.fullmatch(token.text)
        return literal_from(m, kind, base) if m else Literal(None)
    forms = ASM_FORMS + ([] if radix == "hex" else [ASM_SUFFIX_BINARY]) + [ASM_BARE[radix]]
    for form, kind, base in forms:
        m = form.fullmatch(token.text)
        if not m:
            continue
        lit = literal_from(m, kind, base)
        if kind in ("hex-suffix", "hex-bare"):
            lit.kind = "hex"
            lit.pad_rule = True
            digits = m.group(1)
            # "0E0h": the 0 is there because "E0h" would be a name; it is no digit.
            if len(digits) > 1 and digits[:1] == b"0" and digits[1:2].isalpha():
                lit.pad = True
                lit.digits_start += 1
                lit.digits = digits[1:]
        return lit
    return Literal(None)


# ---------------------------------------------------------------------------------------------
# Numbers with their place


@dataclass
class Number:
    start: int
    end: int
    text: bytes
    lit: Literal
    table: Optional[int]  # the index of the table it belongs to, None outside every table
    place: str  # "item", "expression", "far", "designator", "outside"


@dataclass
class Table:
    start: int
    rewritten: int = 0
    left: int = 0


@dataclass
class Rewrite:
    start: int  # the literal's whole text in the input
    end: int
    old: bytes
    new: bytes
    line: int
    table: Optional[int]
    recounted: bool  # written with another digit count than it had
    lossy: bool  # the way back cannot tell its letter case


@dataclass
class Result:
    output: bytes
    notes: list  # (line, column, text)
    rewrites: list  # Rewrite, in input order
    long_lines: list = field(default_factory=list)  # lines --match could not look at

    @property
    def changed(self):
        return [r for r in self.rewrites if r.new != r.old]

    @property
    def changed_lines(self):
        return len({r.line for r in self.changed})


@dataclass
class Frame:
    """An open bracket of C: "brace", "paren" or "bracket"."""
    kind: str
    in_table: bool
    designating: bool = False  # a brace in a table, between "[" or "." and the designator's "="
    designator: bool = False  # a bracket that holds a designator's index


def c_numbers(data, start):
    """Every number of a C source with its place, and the tables."""
    numbers, tables = [], []
    significant = []  # tokens outside preprocessor lines, comments and white space
    pp_numbers = []
    at_line_start, in_pp = True, False
    for t in tokens(C_TOKEN, data, start):
        if t.kind == "nl":
            at_line_start, in_pp = True, False
            continue
        if t.kind in ("ws", "comment", "splice"):
            continue
        if t.kind == "punct" and t.text == b"#" and at_line_start:
            in_pp = True
        at_line_start = False
        if in_pp:
            if t.kind in ("number", "ident"):
                pp_numbers.append(t)
        else:
            significant.append(t)

    for t in pp_numbers:
        lit = c_literal(t)
        if lit is not None:
            numbers.append(Number(t.start, t.end, t.text, lit, None, "outside"))

    stack = []
    table = None
    item_starts = set()  # indices of the "=" that end a designator
    for i, t in enumerate(significant):
        top = stack[-1] if stack else None
        prev = significant[i - 1] if i else None
        if t.kind == "punct":
            s = t.text
            if s == b"{":
                if table is None and prev is not None and prev.text == b"=" \
                        and prev.kind == "punct":
                    table = len(tables)
                    tables.append(Table(t.start))
                stack.append(Frame("brace", table is not None))
            elif s in (b"(", b"["):
                designator = False
                if s == b"[" and top and top.kind == "brace" and top.in_table:
                    if prev.text in (b"{", b",") or top.designating:
                        top.designating = designator = True
                stack.append(Frame("paren" if s == b"(" else "bracket", table is not None,
                                   designator=designator))
            elif s in (b")", b"]", b"}"):
                want = {b")": "paren", b"]": "bracket", b"}": "brace"}[s]
                # A stray closer is skipped; a missing one is taken as there.
                for k in range(len(stack) - 1, -1, -1):
                    if stack[k].kind == want:
                        del stack[k:]
                        break
                if table is not None and not any(f.in_table for f in stack):
                    table = None
            elif top and top.kind == "brace" and top.in_table:
                if s == b",":
                    top.designating = False
                elif s == b"=" and top.designating:
                    top.designating = False
                    item_starts.add(i)
                elif s == b"." and (prev.text in (b"{", b",") or top.designating):
                    top.designating = True
            continue
        if t.kind not in ("number", "ident"):
            continue
        lit = c_literal(t)
        if lit is None:
            continue
        if table is None:
            numbers.append(Number(t.start, t.end, t.text, lit, None, "outside"))
            continue
        nxt = significant[i + 1] if i + 1 < len(significant) else None
        if top.kind == "bracket":
            place = "designator" if top.designator else "expression"
        elif top.kind == "paren":
            place = "expression"
        elif not (prev.text in (b"{", b",") and prev.kind == "punct" or i - 1 in item_starts):
            place = "expression"
        elif nxt is None or nxt.start - t.end > MIB:
            # The next item is further than the program looks ahead.
            place = "far" if nxt is not None else "expression"
        elif nxt.kind == "punct" and nxt.text in (b",", b"}"):
            place = "item"
        else:
            place = "expression"
        numbers.append(Number(t.start, t.end, t.text, lit, table, place))
    numbers.sort(key=lambda n: n.start)
    return numbers, tables


# gpasm takes the long names too.
RADIX_WORDS = {b"hex": "hex", b"hexadecimal": "hex", b"dec": "dec", b"decimal": "dec",
               b"oct": "oct", b"octal": "oct"}


def asm_numbers(data, start):
    """Every number of an assembler source with its place, and the tables (runs of lines)."""
    numbers, tables = [], []
    radix = "hex"
    run = None  # the table of the current run of table lines
    line = []
    line_start = start

    def finish_line(line, line_start):
        nonlocal radix, run
        sig = [t for t in line if t.kind not in ("ws", "comment")]
        if not sig:
            return  # blank and comment lines do not end a run
        i = 0
        first = sig[0]
        if first.kind == "ident" and first.text.lower() not in TABLE_WORDS and (
                first.start == line_start or len(sig) > 1 and sig[1].text == b":"):
            i = 1  # a label
            if i < len(sig) and sig[i].text == b":":
                i += 1
        word = sig[i] if i < len(sig) and sig[i].kind == "ident" else None
        name = word.text.lower() if word else b""
        operands = sig[i + 1:] if word else sig
        if name == b"radix" and operands and operands[0].text.lower() in RADIX_WORDS:
            radix = RADIX_WORDS[operands[0].text.lower()]
        if name == b"list":
            for k in range(len(operands) - 2):
                if operands[k].text.lower() == b"r" and operands[k + 1].text == b"=" and \
                        operands[k + 2].text.lower() in RADIX_WORDS:
                    radix = RADIX_WORDS[operands[k + 2].text.lower()]
        is_table = name in TABLE_WORDS
        if is_table:
            if run is None:
                run = len(tables)
                tables.append(Table(word.start))
        else:
            run = None
        for k, t in enumerate(sig):
            if t.kind not in ("number", "quoted"):
                continue
            lit = asm_literal(t, radix)
            if not is_table or k <= i:
                numbers.append(Number(t.start, t.end, t.text, lit, None, "outside"))
                continue
            before = sig[k - 1]
            after = sig[k + 1] if k + 1 < len(sig) else None
            whole = (before is word or before.text == b",") and (after is None or
                                                                  after.text == b",")
            numbers.append(Number(t.start, t.end, t.text, lit, run,
                                  "item" if whole else "expression"))

    for t in tokens(ASM_TOKEN, data, start):
        if t.kind == "nl":
            finish_line(line, line_start)
            line, line_start = [], t.end
        else:
            line.append(t)
    finish_line(line, line_start)
    return numbers, tables


# ---------------------------------------------------------------------------------------------
# Deciding and writing


def letter_case(text):
    """'lower', 'upper' or None: the case of the first letter among hexadecimal digits."""
    for c in text:
        if 0x41 <= c <= 0x46:
            return "upper"
        if 0x61 <= c <= 0x66:
            return "lower"
    return None


def partly_converted(rewritten, left):
    """The warning on a table that is half done; "left" agrees with its number."""
    return (f"warning: table partly converted: {rewritten} rewritten, {left} left as "
            + ("it is" if left == 1 else "they are"))


def convert(source: bytes, frm: str, to: str, lang: str, hex=False, dec=False, invert=False,
            everywhere=False, match: Optional[str] = None) -> Result:
    frm, to = check_orders(frm, to)
    pattern = re.compile(match.encode("utf-8")) if match is not None else None
    start = len(BOM) if source.startswith(BOM) else 0

    # Lines: where each begins, and the bytes of each without its line end.
    line_starts = [0]
    line_ends = []
    for m in re.finditer(rb"\r\n|\r|\n", source):
        line_ends.append(m.start())
        line_starts.append(m.end())
    line_ends.append(len(source))

    def line_of(pos):
        return bisect.bisect_right(line_starts, pos)  # counted from 1

    def column_of(pos):
        k = line_of(pos)
        return pos - line_starts[k - 1] + 1 - (start if k == 1 else 0)

    long_lines = []
    matched = {}

    def in_scope_line(pos):
        if pattern is None:
            return True
        k = line_of(pos)
        if k not in matched:
            text = source[max(line_starts[k - 1], start if k == 1 else 0):line_ends[k - 1]]
            if len(text) > MIB:
                matched[k] = False
                long_lines.append(k)
            else:
                matched[k] = pattern.search(text) is not None
        return matched[k]

    numbers, tables = (c_numbers if lang == "c" else asm_numbers)(source, start)

    # The hexadecimal literals with letters, by table (None: outside the tables), for the
    # case of results that have no letters of their own.
    cased = {}
    for n in numbers:
        if n.lit.kind == "hex":
            case = letter_case(n.lit.digits)
            if case:
                positions, cases = cased.setdefault(n.table, ([], []))
                positions.append(n.start)
                cases.append(case)

    def neighbour_case(n):
        positions, cases = cased.get(n.table, ([], []))
        k = bisect.bisect_left(positions, n.start)
        if k > 0:
            return cases[k - 1]
        return cases[k] if k < len(cases) else "upper"

    chosen = {"bin": True, "hex": hex, "dec": dec}
    notes, rewrites, replacements = [], [], []
    rewritten_numbers, result_digits = [], {}
    open_tables = {}  # table -> index of its last number, to warn when its last one is done
    for k, n in enumerate(numbers):
        if n.table is not None:
            open_tables[n.table] = k

    def leave(n, reason):
        # Numbers in a designator's brackets are no items: never named.
        if n.table is not None and n.place != "designator":
            tables[n.table].left += 1
            notes.append((line_of(n.start), column_of(n.start),
                          f"left {n.text.decode('latin-1')} as it is: {reason}"))

    def decide(n):
        lit = n.lit
        if lit.kind is None:
            return  # a number that is no literal of any kind (1.5, 10UL, 09): no pattern
        if n.table is None and not everywhere:
            return
        if not in_scope_line(n.start):
            return
        if not everywhere:
            if n.place == "designator":
                return
            if n.place == "expression":
                return leave(n, REASON_EXPRESSION)
            if n.place == "far":
                return leave(n, REASON_FAR)
        if lit.separator:
            return leave(n, REASON_SEPARATOR)
        if lit.kind == "oct":
            return leave(n, REASON_OCTAL)
        if lit.value > 255:
            return leave(n, REASON_WIDE)
        if not chosen[lit.kind]:
            return leave(n, REASON_HEX if lit.kind == "hex" else REASON_DEC)
        rewrite(n)

    def rewrite(n):
        lit = n.lit
        value = move_bits(lit.value, frm, to, invert)
        old_digits = lit.digits
        width = len(old_digits)
        lossy = False
        if lit.kind == "bin":
            digits = format(value, "b")
            digits = digits.zfill(width if len(digits) <= width else len(frm))
        elif lit.kind == "hex":
            digits = format(value, "X")
            digits = digits.zfill(width if len(digits) <= width else 2)
            case = letter_case(old_digits) or neighbour_case(n)
            if case == "lower":
                digits = digits.lower()
            # A result without letters takes its case from its neighbours on the way back;
            # whether that is its own again is known once the whole table is written.
            lossy = letter_case(old_digits) is not None and letter_case(digits.encode()) is None
            if lit.pad_rule and digits[0].isalpha():
                digits = "0" + digits
        else:
            digits = str(value)
            # D'007': a literal padded with zeros keeps its digit count where the value fits.
            if len(old_digits) > 1 and old_digits[:1] == b"0":
                digits = digits.zfill(width)
        digits = digits.encode()
        lead = lit.digits_start - (1 if lit.pad else 0)
        new = n.text[:lead] + digits + n.text[lit.digits_end:]
        shown = digits[1:] if lit.pad_rule and digits[:1] == b"0" and digits[1:2].isalpha() \
            else digits
        replacements.append((n.start, n.end, new))
        rewritten_numbers.append(n)
        result_digits[n.start] = shown
        # "07" -> "0B" in assembler: the 0 is now only there to make a number of it, so the
        # literal reads back with one digit.
        # A decimal literal has no digit count to keep unless it was padded with zeros, and
        # loses it only where the new value fills the padding.
        if lit.kind == "dec":
            recounted = old_digits[:1] == b"0" and width > 1 and not (
                digits[:1] == b"0" and len(digits) > 1)
        else:
            recounted = len(shown) != width
        rewrites.append(Rewrite(n.start, n.end, n.text, new, line_of(n.start), n.table,
                                recounted, lossy))
        if n.table is not None:
            tables[n.table].rewritten += 1

    for k, n in enumerate(numbers):
        decide(n)
        if n.table is not None and open_tables[n.table] == k:
            table = tables[n.table]
            if table.rewritten and table.left:
                notes.append((line_of(table.start), column_of(table.start),
                              partly_converted(table.rewritten, table.left)))

    # The way back reads the letter case from the literals as written now: a result that lost
    # its letters gets its old case back only if its new neighbours have it.
    written = {}
    for n in numbers:
        if n.lit.kind == "hex":
            case = letter_case(result_digits.get(n.start, n.lit.digits))
            if case:
                positions, cases = written.setdefault(n.table, ([], []))
                positions.append(n.start)
                cases.append(case)
    for r, n in zip(rewrites, rewritten_numbers):
        if r.lossy and n.lit.kind == "hex":
            positions, cases = written.get(n.table, ([], []))
            k = bisect.bisect_left(positions, n.start)
            back = cases[k - 1] if k > 0 else cases[k] if k < len(cases) else "upper"
            r.lossy = back != letter_case(n.lit.digits)

    out, at = [], 0
    for s, e, new in replacements:
        out.append(source[at:s])
        out.append(new)
        at = e
    out.append(source[at:])
    return Result(b"".join(out), notes, rewrites, sorted(long_lines))


def remap(source: bytes, frm: str, to: str, lang: str, hex=False, dec=False, invert=False,
          everywhere=False, match: Optional[str] = None):
    """(output, notes): the bytes `remap` writes, and its notes and warnings as (line,
    column, text)."""
    result = convert(source, frm, to, lang, hex=hex, dec=dec, invert=invert,
                     everywhere=everywhere, match=match)
    return result.output, result.notes
