"""Shared start-up for the local test servers: report the port on stdout, exit with the parent.

Every server binds 127.0.0.1 on a free port chosen by the system and prints "PORT <n>" once it
accepts connections. The parent keeps our stdin open; when it closes (the test process ended, even
by a crash) the server exits.
"""
import os
import sys
import threading


def announce_port(port):
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()


def exit_with_parent():
    def watch():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except Exception:
            pass
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
