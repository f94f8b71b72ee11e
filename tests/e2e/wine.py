"""How the tests run korval.exe under Wine: the 32-bit Wine (korval.exe is
an i686 program), and the environment of a quiet 32-bit Wine prefix kept
beside the program.

Run as a script, it makes that prefix once, before the Windows tests start:
tests that ran in parallel on a prefix not yet made would each start to
make it, and one could copy or use it half made."""

import argparse
import os
import subprocess
import sys

WINE = "/usr/lib/wine/wine"
WINESERVER = "/usr/lib/wine/wineserver32"


def environment(program):
    """The environment for running PROGRAM: its own 32-bit Wine prefix (made
    on the first run, or taken from KORVAL_WINEPREFIX), no debug output, and
    no Mono or Gecko installers."""
    prefix = os.environ.get("KORVAL_WINEPREFIX",
                            os.path.join(os.path.dirname(program), "wineprefix32"))
    return dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=")


def wait_for_server(environment):
    """Wait until the Wine server of ENVIRONMENT's prefix has ended: it goes
    on writing the prefix for a while after the last Wine program ends, so
    a test that removes a prefix of its own waits for it first."""
    subprocess.run([WINESERVER, "-w"], env=environment, check=True, timeout=300)


def make_prefix(program):
    """Make (or bring up to date) PROGRAM's Wine prefix, and wait until its
    Wine server has written everything and ended."""
    env = environment(program)
    subprocess.run([WINE, "wineboot", "--init"], env=env, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)
    wait_for_server(env)
    if not os.path.isfile(os.path.join(env["WINEPREFIX"], "system.reg")):
        sys.exit("no Wine prefix was made in " + env["WINEPREFIX"])


def main():
    parser = argparse.ArgumentParser(description="Make the Wine prefix of a program.")
    parser.add_argument("--program", required=True)
    make_prefix(os.path.abspath(parser.parse_args().program))


if __name__ == "__main__":
    main()
