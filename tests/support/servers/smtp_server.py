#!/usr/bin/python3
"""Local SMTP server (aiosmtpd) for tests; every message received is written to a directory.

  smtp_server.py --out DIR [--cert FILE --key FILE] [--require-starttls]
                 [--user NAME --password SECRET]

With --cert the server offers STARTTLS; --require-starttls refuses every command but EHLO, NOOP,
QUIT and STARTTLS before TLS. With --user, AUTH (PLAIN, LOGIN) is offered, and required before
MAIL; with a certificate, AUTH is offered only after STARTTLS.
Each message becomes DIR/<n>.eml (the data as received) and DIR/<n>.json
({"mail_from": ..., "rcpt_tos": [...], "auth_user": ..., "tls": bool, "parsed": {...}}), the JSON
written last. "parsed" is Python's reading of the MIME message: "subject", "from", "to" (decoded
header texts, null when absent), "defects" (count), "body" (the text part, decoded) and
"attachments" ([[file name, content type, data in base64, Content-Type name parameter], ...] in
order).
"""
import asyncio
import base64
import json
import os
import ssl
import sys

from email import policy
from email.parser import BytesParser

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

sys.path.insert(0, os.path.dirname(__file__))
import common  # noqa: E402


def option(args, name, default=None):
    return args[args.index(name) + 1] if name in args else default


def parse(data):
    msg = BytesParser(policy=policy.default).parsebytes(data)
    out = {"subject": msg["Subject"] and str(msg["Subject"]),
           "from": msg["From"] and str(msg["From"]),
           "to": msg["To"] and str(msg["To"]),
           "defects": len(msg.defects), "body": None, "attachments": []}
    for part in msg.walk():
        if part.is_multipart():
            continue
        out["defects"] += len(part.defects)
        if part.get_content_disposition() == "attachment":
            out["attachments"].append([part.get_filename(), part.get_content_type(),
                                       base64.b64encode(part.get_payload(decode=True)).decode(),
                                       part["Content-Type"].params.get("name")])
        elif part.get_content_type() == "text/plain" and out["body"] is None:
            out["body"] = part.get_content()
    return out


class Handler:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, "%d" % self.count)
        data = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(data)
        info = {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                "auth_user": (session.auth_data.login.decode()
                              if isinstance(session.auth_data, LoginPassword) else None),
                "tls": session.ssl is not None, "parsed": parse(data)}
        with open(base + ".json.tmp", "w") as f:
            json.dump(info, f)
        os.rename(base + ".json.tmp", base + ".json")
        return "250 Message accepted for delivery"


def main():
    args = sys.argv[1:]
    out = option(args, "--out")
    cert, key = option(args, "--cert"), option(args, "--key")
    user, password = option(args, "--user"), option(args, "--password")
    tls_context = None
    if cert:
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(cert, key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user and auth_data.password.decode() == password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    handler = Handler(out)

    def factory():
        kwargs = dict(hostname="wqiv-test-smtp", tls_context=tls_context,
                      require_starttls="--require-starttls" in args)
        if user:
            kwargs.update(authenticator=authenticator, auth_required=True,
                          auth_require_tls=tls_context is not None)
        return SMTP(handler, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    common.exit_with_parent()
    common.announce_port(server.sockets[0].getsockname()[1])
    loop.run_forever()


if __name__ == "__main__":
    main()
