#!/usr/bin/python3
"""Local HTTP(S) server for the network layer's tests.

  http_server.py [--cert FILE --key FILE]

Endpoints:
  ANY  /echo              200, JSON {method, path, headers: [[k, v]...], body_b64}
  GET  /status?code=N&reason=TEXT&body=TEXT
                          that status and reason phrase, header X-Test: yes, the body
  GET  /gzip              a gzip-encoded text body (Content-Encoding: gzip)
  GET  /hangup            promises 1000 bytes, sends 10, closes
  GET  /nothing           closes without replying
  GET  /slow?delay=S      waits S seconds, then 200 "late"
  GET  /redirect          302 to /echo
  GET  /bytes?size=N      N bytes, byte i = i % 251
  GET  /big?size=N        N bytes streamed in blocks (never held whole by the server)
  GET  /bomb?encoding=E&size=N
                          N zero bytes compressed with E (gzip or deflate): a few KiB on the
                          wire that inflate to N
  POST /multipart         parses a multipart/form-data body with the e-mail parser and answers
                          JSON [[name, filename, content_type, data_b64], ...]
"""
import base64
import gzip
import json
import ssl
import sys
import time
import urllib.parse
import zlib
from email.parser import BytesParser
from email import policy
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, __import__("os").path.dirname(__file__))
import common  # noqa: E402


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def reply(self, code, body, content_type="text/plain", reason=None, extra=()):
        self.send_response(code, reason)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        body = self.read_body()
        p = url.path
        if p == "/echo":
            data = {"method": self.command, "path": self.path,
                    "headers": [[k, v] for k, v in self.headers.items()],
                    "body_b64": base64.b64encode(body).decode()}
            self.reply(200, json.dumps(data).encode(), "application/json")
        elif p == "/status":
            self.reply(int(q.get("code", "200")), q.get("body", "").encode(),
                       reason=q.get("reason"), extra=[("X-Test", "yes")])
        elif p == "/gzip":
            text = ("compressed reply " * 50).encode()
            packed = gzip.compress(text)
            self.reply(200, packed, extra=[("Content-Encoding", "gzip"),
                                           ("X-Accept-Encoding-Seen",
                                            self.headers.get("Accept-Encoding", ""))])
        elif p == "/hangup":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif p == "/nothing":
            self.close_connection = True
        elif p == "/slow":
            time.sleep(float(q.get("delay", "3")))
            self.reply(200, b"late")
        elif p == "/redirect":
            self.reply(302, b"", extra=[("Location", "/echo")])
        elif p == "/bytes":
            n = int(q.get("size", "0"))
            self.reply(200, bytes(i % 251 for i in range(n)), "application/octet-stream")
        elif p == "/big":
            n = int(q.get("size", "0"))
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            block = b"x" * 65536
            try:
                while n > 0:
                    self.wfile.write(block[:min(n, len(block))])
                    n -= len(block)
            except OSError:
                pass  # the client stopped reading
            self.close_connection = True
        elif p == "/bomb":
            n = int(q.get("size", "0"))
            enc = q.get("encoding", "gzip")
            packer = zlib.compressobj(9, zlib.DEFLATED, 31 if enc == "gzip" else 15)
            block = bytes(1 << 20)
            packed = b"".join(packer.compress(block[:min(len(block), n - i)])
                              for i in range(0, n, len(block))) + packer.flush()
            try:
                self.reply(200, packed, "application/json", extra=[("Content-Encoding", enc)])
            except OSError:
                pass
            self.close_connection = True
        elif p == "/multipart":
            head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type")).encode()
            msg = BytesParser(policy=policy.HTTP).parsebytes(head + body)
            parts = []
            if msg.is_multipart():
                for part in msg.iter_parts():
                    parts.append([part.get_param("name", header="content-disposition"),
                                  part.get_filename(),
                                  part.get_content_type() if part.get("Content-Type") else None,
                                  base64.b64encode(part.get_payload(decode=True) or b"").decode()])
            self.reply(200, json.dumps(parts).encode(), "application/json")
        else:
            self.reply(404, b"no such path", reason="Not Found")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    args = sys.argv[1:]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if "--cert" in args:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args[args.index("--cert") + 1], args[args.index("--key") + 1])
        if "--tls-1.1-only" in args:
            # an old server; clients must be configured to allow it to get this far
            ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
            ctx.minimum_version = ssl.TLSVersion.TLSv1_1
            ctx.maximum_version = ssl.TLSVersion.TLSv1_1
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    common.exit_with_parent()
    common.announce_port(server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
