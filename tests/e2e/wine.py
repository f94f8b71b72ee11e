"""How the tests run korval.exe under Wine: the program, and the
environment of a quiet Wine prefix kept beside the program."""

import os

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def environment(program):
    """The environment for running PROGRAM: its own Wine prefix (made on the
    first run, or taken from KORVAL_WINEPREFIX), no debug output, and no
    Mono or Gecko installers."""
    prefix = os.environ.get("KORVAL_WINEPREFIX",
                            os.path.join(os.path.dirname(program), "wineprefix"))
    return dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                WINEDLLOVERRIDES="mscoree,mshtml=")
