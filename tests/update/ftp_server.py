#!/usr/bin/python3
"""A throwaway FTP server on 127.0.0.1 for the update tests.

Prints "PORT <n>" once it listens and serves until it is terminated.
  --root DIR --user U --password P   the account and its folder (read-only)
  --tls CERT KEY                     offers explicit TLS (AUTH TLS); a missing certificate is made first
                                     (self-signed, for 127.0.0.1)
  --require-tls                      refuses logins on a plain connection
  --rate BYTES                       sends file data at most this fast (bytes per second)
  --cut-after BYTES                  breaks every transfer of a larger file after this many bytes
  --size-offset N                    SIZE answers the real size plus N
  --refuse-list                      answers LIST with 550
  --refuse-size                      answers SIZE with 550
  --record FILE                      appends the name of every command received to FILE, one a line
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(cert_path, key_path):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = '127.0.0.1'
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b'subjectAltName', False, b'IP:127.0.0.1'),
        crypto.X509Extension(b'basicConstraints', True, b'CA:TRUE'),
    ])
    cert.sign(key, 'sha256')
    with open(cert_path, 'wb') as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(key_path, 'wb') as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--root', required=True)
    p.add_argument('--user', required=True)
    p.add_argument('--password', required=True)
    p.add_argument('--tls', nargs=2)
    p.add_argument('--require-tls', action='store_true')
    p.add_argument('--rate', type=int, default=0)
    p.add_argument('--cut-after', type=int, default=0)
    p.add_argument('--size-offset', type=int, default=0)
    p.add_argument('--refuse-list', action='store_true')
    p.add_argument('--refuse-size', action='store_true')
    p.add_argument('--record')
    a = p.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(a.user, a.password, a.root, perm='elr')

    base = FTPHandler
    if a.tls:
        import os
        if not os.path.exists(a.tls[0]):
            make_certificate(a.tls[0], a.tls[1])
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataChannel(TLS_DTPHandler):
            # A client may secure the data connection before it sends LIST or RETR; the stock handler
            # takes that early readiness for a hang-up and drops the connection.
            def readable(self):
                if not self.receive and not self._initialized:
                    return self._ssl_requested and (self._ssl_accepting or self._ssl_want_read)
                return super().readable()

        base = TLS_FTPHandler

    class Handler(base):
        pass

    if a.tls:
        Handler.certfile = a.tls[0]
        Handler.keyfile = a.tls[1]
        Handler.tls_control_required = a.require_tls
        Handler.tls_data_required = a.require_tls
        Handler.dtp_handler = DataChannel

    Handler.authorizer = authorizer
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    if a.rate:
        class Slow(Handler.dtp_handler if a.tls else ThrottledDTPHandler):
            write_limit = a.rate
        Handler.dtp_handler = Slow

    if a.refuse_list:
        def ftp_LIST(self, path):
            self.respond('550 Listing not allowed.')
        Handler.ftp_LIST = ftp_LIST

    if a.refuse_size:
        def ftp_SIZE(self, path):
            self.respond('550 SIZE not allowed.')
        Handler.ftp_SIZE = ftp_SIZE

    if a.record:
        original_pre = Handler.pre_process_command

        def pre_process_command(self, line, cmd, arg):
            with open(a.record, 'a') as f:
                f.write(cmd + '\n')
            return original_pre(self, line, cmd, arg)
        Handler.pre_process_command = pre_process_command

    if a.size_offset:
        # Only installers: their signatures keep their true size.
        original_size = Handler.ftp_SIZE

        def ftp_SIZE(self, path):
            real = self.respond

            def respond(line, *args, **kw):
                if line.startswith('213 ') and not path.endswith('.sig'):
                    line = '213 %d' % (int(line[4:]) + a.size_offset)
                return real(line, *args, **kw)
            self.respond = respond
            try:
                original_size(self, path)
            finally:
                self.respond = real
        Handler.ftp_SIZE = ftp_SIZE

    if a.cut_after:
        original_retr = Handler.ftp_RETR

        class Cut(object):
            def __init__(self, f):
                self.f = f
                self.sent = 0
                self.name = f.name
                self.closed = False

            def read(self, n):
                if self.sent >= a.cut_after:
                    raise OSError('the line went dead')
                data = self.f.read(min(n, a.cut_after - self.sent))
                self.sent += len(data)
                return data

            def close(self):
                self.closed = True
                self.f.close()

        def ftp_RETR(self, file):
            opener = self.fs.open

            def open_cut(path, mode):
                return Cut(opener(path, mode))
            self.fs.open = open_cut
            try:
                return original_retr(self, file)
            finally:
                self.fs.open = opener
        Handler.ftp_RETR = ftp_RETR

    # Only warnings and errors reach the standard error stream, so a long test never fills its pipe.
    import logging
    from pyftpdlib.log import config_logging
    config_logging(level=logging.WARNING)

    server = FTPServer(('127.0.0.1', 0), Handler)
    port = server.socket.getsockname()[1]
    sys.stdout.write('PORT %d\n' % port)
    sys.stdout.flush()
    server.serve_forever(handle_exit=True)


if __name__ == '__main__':
    main()
