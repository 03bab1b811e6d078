"""A socket in front of the test cluster that sends the program to a database of its own.

The program always asks for the database "Merovin". A scenario's program talks
to this proxy instead, which rewrites the database name of the start-up packet
and then passes bytes through unchanged, so authentication and every query
reach the real server.
"""

import os
import socket
import struct
import threading

PROTOCOL_3 = 196608
SSL_REQUEST = 80877103
GSSENC_REQUEST = 80877104


def _read_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise ConnectionError("client closed during start-up")
        data += chunk
    return data


def _read_packet(conn):
    length = struct.unpack("!I", _read_exactly(conn, 4))[0]
    if length < 8 or length > 10000:
        raise ConnectionError("not a start-up packet")
    return _read_exactly(conn, length - 4)


def _rewrite(body, database):
    fields = body[4:].split(b"\0")
    pairs = dict(zip(fields[0::2], fields[1::2]))
    pairs.pop(b"", None)
    pairs[b"database"] = database.encode()
    out = body[:4] + b"".join(k + b"\0" + v + b"\0" for k, v in pairs.items()) + b"\0"
    return struct.pack("!I", len(out) + 4) + out


def _pump(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    finally:
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class DatabaseProxy:
    """Listens on FOLDER/.s.PGSQL.PORT and forwards to the cluster socket UPSTREAM."""

    def __init__(self, folder, port, upstream, database):
        self.folder = folder
        self.port = port
        self.upstream = upstream
        self.database = database
        os.makedirs(folder, exist_ok=True)
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listener.bind(os.path.join(folder, ".s.PGSQL.%d" % port))
        self._listener.listen(16)
        self._open = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        try:
            body = _read_packet(client)
            while struct.unpack("!I", body[:4])[0] in (SSL_REQUEST, GSSENC_REQUEST):
                client.sendall(b"N")
                body = _read_packet(client)
            code = struct.unpack("!I", body[:4])[0]
            packet = (_rewrite(body, self.database) if code == PROTOCOL_3
                      else struct.pack("!I", len(body) + 4) + body)
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.upstream)
            server.sendall(packet)
        except (OSError, ConnectionError):
            client.close()
            return
        self._open += [client, server]
        threading.Thread(target=_pump, args=(server, client), daemon=True).start()
        _pump(client, server)

    def close(self):
        self._listener.close()
        for s in self._open:
            s.close()
