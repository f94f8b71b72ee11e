#!/usr/bin/env python3
"""The README's pictures of the screens match what KORVAL.COM shows now:
makes them anew under DOSBox and compares them byte for byte."""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCREENS = ROOT / "doc" / "screens"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--programs", required=True)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="korval-screens-") as out:
        subprocess.run([sys.executable, str(SCREENS / "make_screens.py"),
                        "--programs", options.programs, "--out", out], check=True)
        passed = failed = 0
        for name in ("confirm.png", "walk.png"):
            if (Path(out) / name).read_bytes() == (SCREENS / name).read_bytes():
                passed += 1
                print("ok   - doc/screens/%s is up to date" % name)
            else:
                failed += 1
                print("FAIL - doc/screens/%s differs from the program's screen; "
                      "remake it with: cmake --build --preset release --target screens" % name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
