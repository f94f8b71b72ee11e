"""Runs a batch file in a headless DOSBox with a folder mounted as drive C:."""

import os
import subprocess

TIMEOUT_SECONDS = 600

CONFIG = """[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "%s"
c:
call RUN.BAT
exit
"""


def errorlevel_lines(tag, status_file):
    """Batch lines that write the last program's ERRORLEVEL (0, 1, 2, or 130 for 130
    and more) to a file."""
    return ["IF ERRORLEVEL 130 GOTO B" + tag,
            "IF ERRORLEVEL 2 GOTO X" + tag,
            "IF ERRORLEVEL 1 GOTO E" + tag,
            "ECHO 0>" + status_file,
            "GOTO N" + tag,
            ":E" + tag,
            "ECHO 1>" + status_file,
            "GOTO N" + tag,
            ":X" + tag,
            "ECHO 2>" + status_file,
            "GOTO N" + tag,
            ":B" + tag,
            "ECHO 130>" + status_file,
            ":N" + tag]


def run_batch(drive_c, lines):
    """Writes LINES as C:\\RUN.BAT, runs it to its end in DOSBox, and checks that it got there."""
    finished = drive_c / "FINISHED"
    lines = ["@ECHO OFF"] + lines + ["CD C:\\", "ECHO done>C:\\FINISHED"]
    (drive_c / "RUN.BAT").write_bytes("\r\n".join(lines).encode("latin-1") + b"\r\n")
    config = drive_c.parent / "dosbox.conf"
    config.write_text(CONFIG % drive_c)
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                       HOME=str(drive_c.parent))
    subprocess.run(["dosbox", "-conf", str(config), "-noconsole"], env=environment,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=TIMEOUT_SECONDS, check=True)
    if not finished.exists():
        raise RuntimeError("DOSBox did not finish the batch file")
    finished.unlink()


def read_status(path):
    return int(path.read_text().strip()) if path.exists() else "no status"
