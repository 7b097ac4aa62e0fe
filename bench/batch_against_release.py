#!/usr/bin/env python3
"""batch_against_release.py RELEASE CANDIDATE [PAIRS]: runs both builds of the
entry in batch mode on random pairs of every type under every option, and on a
few odd inputs, and reports every pair where standard output, standard error or
the exit status differ. RELEASE is the entry executable of the last release
(build it from that commit), CANDIDATE the one to check. Exit status 1 when any
pair differs."""
import itertools
import os
import random
import subprocess
import sys
import tempfile

LINES = ["", " ", "a", "b", " a", "a ", "b  ", "\tc", "c\r", "a\r", " a \r", "same line", "x" * 70]
FLAGS = ["--ignore-leading", "--ignore-trailing", "--ignore-blank-lines", "--show-all", "--minimal"]


def random_text(rng):
    lines = [rng.choice(LINES) for _ in range(rng.randrange(0, 14))]
    text = "\n".join(lines)
    if lines and rng.random() < 0.7:
        text += "\n"
    return text.encode()


def random_bytes(rng, base=None):
    if base is not None and rng.random() < 0.8:
        data = bytearray(base)
        for _ in range(rng.randrange(0, 4)):
            if data:
                data[rng.randrange(len(data))] = rng.randrange(256)
        return bytes(data[: rng.randrange(len(data) + 1)] if rng.random() < 0.3 else data)
    return bytes(rng.randrange(256) for _ in range(rng.randrange(0, 70)))


def run(binary, args):
    # A printout goes to standard output, to be compared too.
    env = dict(os.environ, VELDRIFT_PRINTER="-")
    done = subprocess.run([binary, "--batch", *args], capture_output=True, env=env)
    return done.returncode, done.stdout, done.stderr


def main():
    release, candidate = sys.argv[1], sys.argv[2]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    rng = random.Random(20261217)
    option_sets = [list(c) for n in range(len(FLAGS) + 1) for c in itertools.combinations(FLAGS, n)]
    differing = 0
    with tempfile.TemporaryDirectory() as folder:
        old, new = os.path.join(folder, "old.txt"), os.path.join(folder, "new.txt")
        cases = []
        for i in range(pairs):
            kind = ("text", "hex", "checksum")[i % 3]
            if kind == "text":
                a, b = random_text(rng), random_text(rng)
            else:
                a = random_bytes(rng)
                b = random_bytes(rng, a)
            cases.append((kind, a, b, rng.choice(option_sets)))
        odd = [[old, os.path.join(folder, "missing")], [os.path.join(folder, "missing"), new], [old, folder],
               [old], ["--unknown", old, new], [old, new, "hex", "extra"], ["/proc/self/mem", "/dev/null"]]
        for kind, a, b, flags in cases:
            with open(old, "wb") as f:
                f.write(a)
            with open(new, "wb") as f:
                f.write(b)
            printed = ["--print"] if rng.random() < 0.1 and kind != "checksum" else []
            args = printed + flags + [old, new] + ([] if kind == "text" else [kind])
            if run(release, args) != run(candidate, args):
                differing += 1
                print("differs:", kind, flags, repr(a), repr(b))
        for args in odd:
            # A usage error is followed by the usage text, which may have grown.
            first_line = lambda r: (r[0], r[1], r[2].split(b"\n")[0])
            if first_line(run(release, args)) != first_line(run(candidate, args)):
                differing += 1
                print("differs:", args)
    print(f"{len(cases) + len(odd)} runs, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
