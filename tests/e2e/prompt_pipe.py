"""A program's prompt read through a pipe, as a script around it reads it."""

import os
import select
import subprocess
import time

PROMPT = b"Do you wish to continue? (Y/N)"


def answer_after_prompt(command, folder, key, environment=None, seconds=10.0):
    """Runs COMMAND in FOLDER with its output to a pipe and its input from
    one, and sends KEY only once the prompt has come through the pipe.
    Answers what came before the key, what came after, and the status; a
    prompt that never comes within SECONDS fails the test."""
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, env=environment, start_new_session=True)
    before = b""
    end = time.monotonic() + seconds
    try:
        while PROMPT not in before and time.monotonic() < end:
            ready, _, _ = select.select([process.stdout], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                break
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                break
            before += chunk
        if PROMPT not in before:
            raise AssertionError("the prompt never came through the pipe: %r" % before[-200:])
        process.stdin.write(key)
        process.stdin.close()
        after = process.stdout.read()
        return before, after, process.wait(timeout=seconds)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdout.close()
