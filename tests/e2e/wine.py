"""How the tests run korval.exe under Wine: the 32-bit Wine (korval.exe is
an i686 program), and the environment of a quiet 32-bit Wine prefix kept
beside the program."""

import os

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
