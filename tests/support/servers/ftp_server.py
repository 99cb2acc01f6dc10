#!/usr/bin/python3
"""Local FTP server (pyftpdlib) for tests.

  ftp_server.py --root DIR --user NAME --password SECRET

One user whose home is DIR, with full rights; passive and active data connections on loopback.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

sys.path.insert(0, os.path.dirname(__file__))
import common  # noqa: E402


def option(args, name):
    return args[args.index(name) + 1]


def main():
    args = sys.argv[1:]
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(option(args, "--user"), option(args, "--password"),
                        option(args, "--root"), perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = None
    handler.permit_foreign_addresses = False
    handler.auth_failed_timeout = 0.1
    server = FTPServer(("127.0.0.1", 0), handler)
    common.exit_with_parent()
    common.announce_port(server.address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
