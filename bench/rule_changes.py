"""The differences bench/compare --expect-rule-changes accepts, checked one by one.

A build from before rewrites kept each line's own end differs from today's in
these ways only, and each is checked rather than ignored:

- The old build is run on a copy of the tree where every file with a lone CR
  or bytes after its first Ctrl-Z is written as the DOS text it reads as (the
  same records): it refused to rewrite such files, today's build rewrites them.
- A rewritten file, read as DOS text, must be what the old build wrote; every
  record the old build kept must be kept byte for byte, each changed record
  must keep its own line end, and a Ctrl-Z with what follows it stays.
- " Line N of X is longer than 584 characters: ..." is dropped once X is found
  to have its first line longer than 584 characters at line N.
- In a rewriting run the old build's bare " Unable to update X" for a file
  with such a line is matched against today's block for X: the records the old
  build lists for X in a listing run, the two problem lines, a summary that
  counts 0 and the blank line; the file must be left as it was.
- A read-only file: the old build's bare line becomes ": it is read-only",
  and is left out when the file does not match.
- Exit status 2 when today's build listed one of these problem lines.
"""
import difflib
import os
import re

CTRL_Z = b"\x1a"
LIMIT = 584
LONG = re.compile(rb"^ Line (\d+) of (.+) is longer than 584 characters: the rest of the file was not searched$")
UNABLE = re.compile(rb"^ Unable to update (.+?)(?:: (.*))?$")
INFO = b"1\t-1\t0\t-1\t0\t"


def split_at_ctrl_z(data):
    at = data.find(CTRL_Z)
    return (data, b"") if at < 0 else (data[:at], data[at:])


def raw_records(data):
    """Records as they are on disk, each with its own line end (the last may have none)."""
    text, _ = split_at_ctrl_z(data)
    records = text.split(b"\n")
    out = [r + b"\n" for r in records[:-1]]
    if records[-1]:
        out.append(records[-1])
    return out


def dos_record(raw):
    """A record as the old build wrote it: CRs dropped, CR LF at its end."""
    return raw.replace(b"\r", b"").rstrip(b"\n") + b"\r\n"


def dos_text(data):
    return b"".join(dos_record(r) for r in raw_records(data))


def needs_cleaning(data):
    text, tail = split_at_ctrl_z(data)
    return len(tail) > 1 or re.search(rb"\r(?!\n)", text) is not None


def first_long_line(data):
    for n, r in enumerate(raw_records(data), 1):
        if len(r.replace(b"\r", b"").rstrip(b"\n")) > LIMIT:
            return n
    return None


def line_end(raw):
    return raw[len(raw.rstrip(b"\r\n")):]


def matches(data, needle, ignore_case):
    """Does a record before the first line too long contain the search string?"""
    fold = (lambda b: b.upper()) if ignore_case else (lambda b: b)
    for r in raw_records(data):
        text = r.replace(b"\r", b"")
        if len(text.rstrip(b"\n")) > LIMIT:
            return False
        if fold(needle) in fold(text):
            return True
    return False


def text_of(line):
    return line.split(b"\t", 5)[-1]


def same_file(shown, rel):
    """A DOS name as shown (C:\\D1\\LONGER~1.TEX) against a path in the tree."""
    shown = shown.decode("latin-1").split(":", 1)[-1].strip("\\").split("\\")
    real = rel.split("/")
    if len(shown) != len(real):
        return False
    for s, r in zip(shown, real):
        r = r.upper()
        if "~" in s:
            if not r.replace(".", "").startswith(s.split("~")[0]):
                return False
        elif s != r:
            return False
    return True


def files_named(shown, files):
    """The files a shown name may be; of those sharing an 8.3 alias's stem, ~N is the Nth by name."""
    found = sorted(rel for rel in files if same_file(shown, rel))
    alias = re.search(rb"~(\d+)", shown.rsplit(b"\\", 1)[-1])
    if alias and len(found) > 1 and len({os.path.dirname(rel) for rel in found}) == 1:
        n = int(alias.group(1))
        return found[n - 1:n]
    return found


def check_file(rel, base, cleaned, old, new, deleting):
    """Problems with today's bytes of one file, given what the old build made of its DOS text."""
    if old == cleaned:
        return [] if new == base else ["%s changed where the old build left it as it was" % rel]
    problems = []
    if dos_text(new) != old:
        problems.append("%s read as DOS text is not what the old build wrote" % rel)
    if split_at_ctrl_z(new)[1] != split_at_ctrl_z(base)[1]:
        problems.append("%s lost or changed its Ctrl-Z and what follows" % rel)
    rb, rn = raw_records(base), raw_records(new)
    ro = [r + b"\r\n" for r in old.split(b"\r\n")[:-1]]
    if not deleting:
        if not len(rb) == len(rn) == len(ro):
            return problems + ["%s: %d records, old build %d, today %d" % (rel, len(rb), len(ro), len(rn))]
        for i, (b, n, o) in enumerate(zip(rb, rn, ro), 1):
            if o == dos_record(b) and n != b:
                problems.append("%s record %d kept by the old build changed: %r -> %r" % (rel, i, b, n))
            elif o != dos_record(b) and line_end(n) != line_end(b):
                problems.append("%s record %d changed its line end: %r -> %r" % (rel, i, b, n))
        return problems
    j = k = 0
    for i, b in enumerate(rb, 1):
        if j < len(ro) and ro[j] == dos_record(b):
            if k >= len(rn) or rn[k] != b:
                problems.append("%s record %d kept by the old build is %r today" % (rel, i, rn[k] if k < len(rn) else None))
            j, k = j + 1, k + 1
    if j != len(ro) or k != len(rn):
        problems.append("%s: records left over after alignment (old %d/%d, today %d/%d)" % (rel, j, len(ro), k, len(rn)))
    return problems


class Run:
    """One tree's run by both builds and what the check needs to know about it."""

    def __init__(self, base, cleaned, old, new, needle, args, rewriting, deleting, list_one):
        self.base, self.cleaned, self.old, self.new = base, cleaned, old, new
        self.needle, self.ignore_case = needle, "-i" in args
        self.rewriting, self.deleting = rewriting, deleting
        self.list_one = list_one  # (shown name) -> the old build's listing of that file alone
        self.problems = []

    def file(self, shown, fits, what):
        """The file of a shown name must be one of which `fits` holds."""
        found = files_named(shown, self.base)
        if not any(fits(rel) for rel in found):
            self.problems.append("%r: %s (the name may be %s)" % (shown, what, found))

    def matches(self, rel):
        return matches(self.base[rel], self.needle, self.ignore_case)

    def normalise_new(self, lines, read_only):
        self.read_only = read_only
        out, problem_lines, i = [], 0, 0
        while i < len(lines):
            text = text_of(lines[i])
            long = LONG.match(text)
            unable = UNABLE.match(text)
            if long:
                problem_lines += 1
                self.file(long.group(2), lambda rel: first_long_line(self.base[rel]) == int(long.group(1)),
                          "its first line too long is not line %s" % long.group(1).decode())
                i += 1
                continue
            if unable and unable.group(2) == b"it is read-only":
                problem_lines += 1
                self.file(unable.group(1), lambda rel: rel in read_only and self.matches(rel),
                          "not a read-only file that matches")
                out.append(lines[i])
                i += 1
                continue
            if unable and unable.group(2) == b"it has a line longer than 584 characters":
                problem_lines += 1
                # The summary that counts 0 and its blank line go with it.
                i += self.long_line_block(out, lines, i, unable.group(1))
                continue
            if unable:
                problem_lines += 1
                self.problems.append("unexpected refusal %r" % text)
            out.append(lines[i])
            i += 1
        return out, problem_lines

    def long_line_block(self, out, lines, at, shown):
        """Today's block for a file with a line too long in a rewriting run, against the old listing of it."""
        self.file(shown, lambda rel: first_long_line(self.base[rel]) is not None and rel not in self.read_only,
                  "has no line longer than 584 characters")
        listing = self.list_one(shown.decode("latin-1"))
        records = [l for l in listing if not text_of(l).startswith((b"-- ", b"No more files.")) and not text_of(l).endswith(b"file(s) examined.")]
        summary = [l for l in listing if text_of(l).startswith(b"-- ")]
        start = len(out) - len(records)
        shown_records = out[start:] if records else []
        zero = b"--    0 records deleted. --" if self.deleting else b"--    0 strings replaced. --"
        expected_tail = summary + [INFO + zero, INFO + b" "] if summary else []
        if shown_records != records or lines[at + 1:at + 1 + len(expected_tail)] != expected_tail:
            self.problems.append("block of %s (line too long) is not the old listing of it:\n%s"
                                 % (shown, "\n".join(l.decode("latin-1") for l in shown_records + lines[at:at + 4])))
        if records:
            del out[start:]
        out.append(INFO + b" Unable to update " + shown)
        return 1 + len(expected_tail)

    def normalise_old(self, lines, read_only):
        """The old build's bare refusals of read-only files and of files with a line too long."""
        out = []
        for l in lines:
            unable = UNABLE.match(text_of(l))
            if unable and unable.group(2) is None:
                found = files_named(unable.group(1), self.base)
                if found and all(rel in read_only for rel in found):
                    if any(self.matches(rel) for rel in found):
                        out.append(l + b": it is read-only")
                    continue
            out.append(l)
        return out


def check(base, cleaned, old, new, needle, args, rewriting, deleting, read_only, list_one):
    """Every difference between the builds that is none of the accepted kinds."""
    run = Run(base, cleaned, old[3], new[3], needle, args, rewriting, deleting, list_one)
    old_lines = old[1].splitlines()
    new_lines, problem_lines = run.normalise_new(new[1].splitlines(), read_only)
    old_lines = run.normalise_old(old_lines, read_only)
    report = list(run.problems)
    if old_lines != new_lines:
        report.append("output differs:\n" + "\n".join(difflib.unified_diff(
            [l.decode("latin-1") for l in old_lines], [l.decode("latin-1") for l in new_lines],
            "old", "new", lineterm="", n=2)))
    expected_rc = 2 if problem_lines else old[0]
    if new[0] != expected_rc:
        report.append("exit status %d, expected %d (old build %d)" % (new[0], expected_rc, old[0]))
    if old[2] != new[2]:
        report.append("standard error differs: old %r, today %r" % (old[2][:300], new[2][:300]))
    for rel in sorted(set(base) | set(new[3])):
        if rel not in new[3] or rel not in old[3]:
            report.append("%s is missing after the run (old build: %s)" % (rel, rel in old[3]))
            continue
        report += check_file(rel, base[rel], cleaned[rel], old[3][rel], new[3][rel], deleting)
    return report
