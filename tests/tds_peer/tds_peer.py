#!/usr/bin/env python3
"""A scripted SQL Server peer speaking TDS 7.4, for the end-to-end tests of the data layer.

It lets the real ODBC driver run against something that answers like a server: pre-login
without encryption, LOGIN7 with a configured user and password (error 18456 otherwise), SQL
batches and RPC calls (sp_executesql, sp_prepare, sp_execute, sp_prepexec, sp_unprepare)
answered from a small script of statements, informational messages, errors and attention
(cancel).

Usage: tds_peer.py [--user NAME] [--password TEXT] [--catalog FILE]

Listens on 127.0.0.1 on a free port and prints that port on stdout as one line. Every request
it receives is logged to stderr, one line each, so a test can see what the driver sent. Exits
when stdin is closed (the parent test ended) or when killed. Python 3 standard library only.

The catalog file (default: catalog.json beside this script) scripts further statements as data:
each entry names a pattern, optionally the database it runs in and the values its parameters
must hold, and the result set it answers (see catalog.json). Entries are tried first, in order.

The script (case and spacing do not matter; statements of a batch may be separated by ';'):
  EXEC [<db>].sys.sp_executesql N'<text>'        runs <text> inside <db> (also .dbo.): its
    [, N'<declarations>', <values>]              values are literals, NULL or the request's
                                                 own parameters; error 911 for an unknown <db>
  SELECT * FROM dbo.Kinds [WHERE id = <n>|@Pn]   two rows, one column of every common type;
                                                 the second row NULL apart from its id
  SELECT * FROM dbo.Numbers                      5000 rows (n, label), many packets long
  SELECT @P1[, @P2 ...]                          one row echoing the parameters, types kept
  SELECT @@SPID | SELECT DB_NAME()               the session's id / current database
  SELECT name FROM master.dbo.sysdatabases ...   the database list
  SELECT CAST(SERVERPROPERTY('ProductVersion')   the server's properties: version 15.0.2000.5
    ..., @@SERVERNAME ..., SUSER_SNAME() ...     (2019), the server's name, the login's name
  SET @v = ISNULL(@Pn, N'')                      a variable for the statements after it
  SELECT d.name, ... FROM sys.databases AS d     the databases with their details, in name
    [... WHERE @v = N'' OR d.name = @v ...]      order (also FROM master.dbo.sysdatabases);
                                                 only the one named when @v is not ''
  SELECT ... FROM <anything else>                error 208, severity 16 (invalid object name)
  UPDATE|DELETE FROM|INSERT INTO dbo.Kinds ...   rows affected: 2 / 2 / 1
  PRINT '<text>'                                 informational message, number 0
  RAISERROR('<text>', <severity>, <state>)       message 50000: informational up to
                                                 severity 10, an error above
  USE <database>                                 database switch (error 911 if unknown)
  WAITFOR DELAY 'hh:mm:ss'                       waits; an attention ends it at once
  anything else (SET ..., ...)                   a plain DONE
"""

import argparse
import datetime
import decimal
import os
import re
import select
import socket
import struct
import sys
import threading
import time
import uuid

import tds_catalog

# Packet types.
PKT_BATCH = 0x01
PKT_RPC = 0x03
PKT_REPLY = 0x04
PKT_ATTENTION = 0x06
PKT_LOGIN7 = 0x10
PKT_PRELOGIN = 0x12

STATUS_EOM = 0x01

# Tokens.
TOK_COLMETADATA = 0x81
TOK_ROW = 0xD1
TOK_NBCROW = 0xD2
TOK_ERROR = 0xAA
TOK_INFO = 0xAB
TOK_RETURNVALUE = 0xAC
TOK_LOGINACK = 0xAD
TOK_ENVCHANGE = 0xE3
TOK_RETURNSTATUS = 0x79
TOK_DONE = 0xFD
TOK_DONEPROC = 0xFE
TOK_DONEINPROC = 0xFF

DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_COUNT = 0x10
DONE_ATTN = 0x20

CMD_SELECT = 0xC1
CMD_INSERT = 0xC3
CMD_DELETE = 0xC4
CMD_UPDATE = 0xC5

TDS74 = 0x74000004
SERVER_NAME = "TDSPEER"
# SQL_Latin1_General_CP1_CI_AS: LCID 0x0409, case-insensitive, sort id 52 (code page 1252).
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
DATABASES = ["master", "model", "msdb", "Sales", "tempdb"]
PRODUCT_VERSION = "15.0.2000.5"
SYSTEM_DATABASES = {"master", "model", "msdb", "tempdb"}

RPC_PROC_IDS = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
                15: "sp_unprepare"}

_log_lock = threading.Lock()


def log(text):
    with _log_lock:
        sys.stderr.write(text.replace("\r", " ").replace("\n", " ") + "\n")
        sys.stderr.flush()


class PeerClosed(Exception):
    pass


class ProtocolError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Encoding helpers


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    data = ucs2(text)
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = ucs2(text)
    return struct.pack("<H", len(data) // 2) + data


def done_token(token, status, curcmd=0, count=0):
    return struct.pack("<BHHQ", token, status, curcmd, count)


def message_token(token, number, severity, text, state=1, line=1, proc=""):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) +
            b_varchar(SERVER_NAME) + b_varchar(proc) + struct.pack("<i", line))
    return bytes([token]) + struct.pack("<H", len(body)) + body


def error_token(number, severity, text, state=1, line=1):
    return message_token(TOK_ERROR, number, severity, text, state, line)


def info_token(number, severity, text, state=1, line=1):
    return message_token(TOK_INFO, number, severity, text, state, line)


def envchange_token(kind, new, old):
    if isinstance(new, str):
        body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    else:
        body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    return bytes([TOK_ENVCHANGE]) + struct.pack("<H", len(body)) + body


# ---------------------------------------------------------------------------------------------
# Column types: each knows its TYPE_INFO and how to write a value (None is NULL).


class Column:
    def __init__(self, name, type_info, encoder, nullable=True):
        self.name = name
        self.type_info = type_info
        self.encoder = encoder
        self.nullable = nullable

    def metadata(self):
        flags = 0x0001 if self.nullable else 0x0000
        return struct.pack("<IH", 0, flags) + self.type_info + b_varchar(self.name)

    def encode(self, value):
        return self.encoder(value)


def _bytelen(size, pack):
    def enc(value):
        if value is None:
            return b"\x00"
        data = pack(value)
        return bytes([len(data)]) + data
    return enc


def intn(name, size, nullable=True):
    return Column(name, bytes([0x26, size]),
                  _bytelen(size, lambda v: int(v).to_bytes(size, "little", signed=size > 1)),
                  nullable)


def floatn(name):
    return Column(name, bytes([0x6D, 8]), _bytelen(8, lambda v: struct.pack("<d", v)))


def bitn(name):
    return Column(name, bytes([0x68, 1]), _bytelen(1, lambda v: b"\x01" if v else b"\x00"))


def moneyn(name):
    def pack(v):
        units = int(decimal.Decimal(v).scaleb(4).to_integral_value())
        return struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)
    return Column(name, bytes([0x6E, 8]), _bytelen(8, pack))


def decimaln(name, precision, scale):
    size = 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17

    def pack(v):
        v = decimal.Decimal(v)
        magnitude = int(abs(v).scaleb(scale).to_integral_value())
        return bytes([0 if v < 0 else 1]) + magnitude.to_bytes(size - 1, "little")
    return Column(name, bytes([0x6A, size, precision, scale]), _bytelen(size, pack))


def datetimen(name):
    def pack(v):
        days = (v.date() - datetime.date(1900, 1, 1)).days
        seconds = v.hour * 3600 + v.minute * 60 + v.second + v.microsecond / 1e6
        return struct.pack("<iI", days, round(seconds * 300))
    return Column(name, bytes([0x6F, 8]), _bytelen(8, pack))


def _date3(d):
    return (d.toordinal() - 1).to_bytes(3, "little")


def daten(name):
    return Column(name, bytes([0x28]), _bytelen(3, _date3))


def datetime2n(name, scale):
    tlen = 3 if scale <= 2 else 4 if scale <= 4 else 5

    def pack(v):
        dt, fraction = v  # fraction: the digits below the second, as an integer of `scale` digits
        units = (dt.hour * 3600 + dt.minute * 60 + dt.second) * 10 ** scale + fraction
        return units.to_bytes(tlen, "little") + _date3(dt.date())
    return Column(name, bytes([0x2A, scale]), _bytelen(tlen + 3, pack))


def guidn(name):
    return Column(name, bytes([0x24, 16]), _bytelen(16, lambda v: uuid.UUID(v).bytes_le))


def _ushortlen(pack):
    def enc(value):
        if value is None:
            return b"\xff\xff"
        data = pack(value)
        return struct.pack("<H", len(data)) + data
    return enc


def nvarchar(name, length):
    return Column(name, bytes([0xE7]) + struct.pack("<H", length * 2) + COLLATION,
                  _ushortlen(ucs2))


def nvarchar_max(name, nullable=True):
    """nvarchar(max): the value goes as partially length-prefixed data, in one chunk."""
    def enc(value):
        if value is None:
            return b"\xff" * 8
        data = ucs2(value)
        return (struct.pack("<Q", len(data)) + (struct.pack("<I", len(data)) + data if data
                                                 else b"") + struct.pack("<I", 0))
    return Column(name, bytes([0xE7]) + struct.pack("<H", 0xFFFF) + COLLATION, enc, nullable)


def varchar(name, length):
    return Column(name, bytes([0xA7]) + struct.pack("<H", length) + COLLATION,
                  _ushortlen(lambda v: v.encode("cp1252")))


def varbinary(name, length):
    return Column(name, bytes([0xA5]) + struct.pack("<H", length), _ushortlen(bytes))


def result_set(columns, rows):
    """COLMETADATA and one ROW per row; rows holding a NULL go as NBCROW, as servers do."""
    out = bytearray([TOK_COLMETADATA]) + struct.pack("<H", len(columns))
    for column in columns:
        out += column.metadata()
    for row in rows:
        if any(value is None for value in row):
            bitmap = bytearray((len(columns) + 7) // 8)
            values = bytearray()
            for i, (column, value) in enumerate(zip(columns, row)):
                if value is None:
                    bitmap[i // 8] |= 1 << (i % 8)
                else:
                    values += column.encode(value)
            out += bytes([TOK_NBCROW]) + bitmap + values
        else:
            out += bytes([TOK_ROW])
            for column, value in zip(columns, row):
                out += column.encode(value)
    return bytes(out)


KINDS_COLUMNS = [
    intn("id", 4, nullable=False),
    intn("big", 8),
    intn("small", 2),
    intn("tiny", 1),
    nvarchar("name", 50),
    varchar("code", 10),
    floatn("ratio"),
    decimaln("amount", 10, 2),
    moneyn("price"),
    bitn("flag"),
    datetimen("created"),
    datetime2n("stamp", 7),
    daten("day"),
    guidn("guid"),
    varbinary("data", 16),
]

KINDS_ROWS = [
    [1, 9007199254740993, -32768, 255, "Grüße, 世界", "abc", 2.5, decimal.Decimal("-12345.67"),
     decimal.Decimal("19.99"), True, datetime.datetime(2024, 2, 29, 13, 45, 30, 500000),
     (datetime.datetime(2024, 2, 29, 13, 45, 30), 1234567), datetime.date(2024, 2, 29),
     "6f9619ff-8b86-d011-b42d-00c04fc964ff", b"\xde\xad\xbe\xef"],
    [2] + [None] * (len(KINDS_COLUMNS) - 1),
]

# Enough rows to span many packets, so results arrive in pieces as from a real server.
NUMBERS_COLUMNS = [intn("n", 4, nullable=False), nvarchar("label", 40)]
NUMBERS_ROWS = [[n, "row %d" % n] for n in range(1, 5001)]

# The details of each database as the database list with details reports them: name, owner,
# is_system, status, compatibility level, create date, full-text flag, primary file, the login's
# user name there, its fixed role bits and its statement privilege bits (the login is sysadmin).
DATABASE_DETAIL_COLUMNS = [
    nvarchar("name", 128), nvarchar("owner", 128), intn("is_system", 4, nullable=False),
    intn("status", 4), intn("compatibility_level", 1), nvarchar("create_date", 19),
    bitn("fulltext_enabled"), nvarchar("primary_file", 260), nvarchar("user_name", 128),
    intn("role_bits", 4, nullable=False), intn("privilege_bits", 4, nullable=False)]


def database_detail_rows(only):
    rows = []
    for name in sorted(DATABASES, key=str.lower):
        if only and name.lower() != only.lower():
            continue
        system = name in SYSTEM_DATABASES
        rows.append([name, "sa", 1 if system else 0, 0, 150, "2024-02-29 13:45:30",
                     not system, "/var/opt/mssql/data/%s.mdf" % name, "dbo", 128, 98176])
    return rows


def catalog_column(name, spec):
    """A result column of a catalog entry, from its type as the catalog file spells it."""
    kind, size, scale, nullable = tds_catalog.column_type(spec)
    if kind in ("int", "bigint", "smallint", "tinyint"):
        column = intn(name, {"int": 4, "bigint": 8, "smallint": 2, "tinyint": 1}[kind])
    elif kind == "bit":
        column = bitn(name)
    elif kind == "sysname":
        column = nvarchar(name, 128)
    elif kind == "nvarchar":
        column = nvarchar_max(name) if size == "max" else nvarchar(name, int(size))
    elif kind == "varchar":
        column = varchar(name, int(size))
    elif kind in ("decimal", "numeric"):
        column = decimaln(name, int(size), int(scale or 0))
    elif kind == "datetime":
        column = datetimen(name)
    else:
        raise ValueError("column type %r is not scripted" % spec)
    column.nullable = nullable
    return column


def text_value(text):
    """A value as an nvarchar literal would give it."""
    data = ucs2(text)
    return Value(bytes([0xE7]) + struct.pack("<H", 8000) + COLLATION,
                 struct.pack("<H", len(data)) + data, text)


def int_value(number):
    return Value(bytes([0x26, 4]), bytes([4]) + struct.pack("<i", number), number)


# ---------------------------------------------------------------------------------------------
# Reading TYPE_INFO and values of RPC parameters


class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ProtocolError("request ends early")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")


FIXED_SIZES = {0x1F: 0, 0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x3A: 4, 0x3B: 4, 0x3C: 8,
               0x3D: 8, 0x3E: 8, 0x7A: 4, 0x7F: 8}
BYTELEN_TYPES = {0x24, 0x26, 0x68, 0x6D, 0x6E, 0x6F}
DECIMAL_TYPES = {0x6A, 0x6C}
SCALED_TYPES = {0x29, 0x2A, 0x2B}
USHORT_TYPES = {0xA5, 0xAD}
USHORT_COLLATED_TYPES = {0xA7, 0xAF, 0xE7, 0xEF}
LONG_TYPES = {0x22, 0x23, 0x63}


class Value:
    """One parameter: its TYPE_INFO and value exactly as sent, and the value decoded."""

    def __init__(self, type_info, raw, value):
        self.type_info = type_info
        self.raw = raw
        self.value = value

    def describe(self):
        return "NULL" if self.value is None else repr(self.value)


def read_plp(reader):
    total = reader.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None, struct.pack("<Q", total)
    raw = bytearray(struct.pack("<Q", total))
    data = bytearray()
    while True:
        length = reader.u32()
        raw += struct.pack("<I", length)
        if length == 0:
            break
        chunk = reader.take(length)
        raw += chunk
        data += chunk
    return bytes(data), bytes(raw)


def decode_value(kind, type_info, data):
    if data is None:
        return None
    if kind in (0x26, 0x30, 0x34, 0x38, 0x7F):
        return int.from_bytes(data, "little", signed=kind != 0x30)
    if kind in (0x32, 0x68):
        return bool(data[0])
    if kind in (0x3B, 0x3E, 0x6D):
        return struct.unpack("<f" if len(data) == 4 else "<d", data)[0]
    if kind in (0xE7, 0xEF, 0x63):
        return data.decode("utf-16-le")
    if kind in (0xA7, 0xAF, 0x23):
        return data.decode("cp1252")
    if kind in DECIMAL_TYPES:
        magnitude = int.from_bytes(data[1:], "little")
        value = decimal.Decimal(magnitude).scaleb(-type_info[3])
        return value if data[0] else -value
    if kind == 0x24:
        return str(uuid.UUID(bytes_le=bytes(data)))
    if kind == 0x28:
        return datetime.date.fromordinal(int.from_bytes(data, "little") + 1)
    return bytes(data)


def read_typed_value(reader):
    start = reader.pos
    kind = reader.u8()
    plp = False
    if kind in FIXED_SIZES:
        size_prefix = None
    elif kind in BYTELEN_TYPES:
        reader.u8()
        size_prefix = 1
    elif kind in DECIMAL_TYPES:
        reader.take(3)
        size_prefix = 1
    elif kind == 0x28:
        size_prefix = 1
    elif kind in SCALED_TYPES:
        reader.u8()
        size_prefix = 1
    elif kind in USHORT_TYPES or kind in USHORT_COLLATED_TYPES:
        plp = reader.u16() == 0xFFFF
        if kind in USHORT_COLLATED_TYPES:
            reader.take(5)
        size_prefix = 2
    elif kind in LONG_TYPES:
        reader.u32()
        if kind != 0x22:
            reader.take(5)
        size_prefix = 4
    else:
        raise ProtocolError("parameter type 0x%02X is not scripted" % kind)
    type_info = reader.data[start:reader.pos]

    value_start = reader.pos
    if plp:
        data, raw = read_plp(reader)
        return Value(type_info, raw, decode_value(kind, type_info, data))
    if size_prefix is None:
        data = reader.take(FIXED_SIZES[kind])
        if kind == 0x1F:
            data = None
    elif size_prefix == 1:
        length = reader.u8()
        data = reader.take(length) if length else None
    elif size_prefix == 2:
        length = reader.u16()
        data = None if length == 0xFFFF else reader.take(length)
    else:
        length = reader.u32()
        data = None if length == 0xFFFFFFFF else reader.take(length)
    raw = reader.data[value_start:reader.pos]
    return Value(type_info, raw, decode_value(kind, type_info, data))


def skip_all_headers(data):
    if len(data) < 4:
        return 0
    total = struct.unpack("<I", data[:4])[0]
    # Without the headers a batch starts with text, whose first four bytes never make a
    # plausible length.
    if 4 <= total <= len(data):
        return total
    return 0


# ---------------------------------------------------------------------------------------------
# One client connection


class Cancelled(Exception):
    pass


class Connection:
    next_spid = 51
    spid_lock = threading.Lock()

    def __init__(self, sock, config):
        self.sock = sock
        self.config = config
        self.packet_size = 4096
        self.database = "master"
        self.user = ""
        self.prepared = {}
        self.next_handle = 1
        with Connection.spid_lock:
            self.spid = Connection.next_spid
            Connection.next_spid += 1

    # -- framing -----------------------------------------------------------------------------

    def recv_exact(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise PeerClosed()
            buf += chunk
        return bytes(buf)

    def read_message(self):
        """One whole message (all packets up to end-of-message): (type, payload)."""
        payload = bytearray()
        while True:
            header = self.recv_exact(8)
            kind, status, length = struct.unpack(">BBH", header[:4])
            if length < 8:
                raise ProtocolError("packet length %d" % length)
            payload += self.recv_exact(length - 8)
            if status & STATUS_EOM:
                return kind, bytes(payload)

    def send_message(self, payload, kind=PKT_REPLY):
        chunk_size = self.packet_size - 8
        packet_id = 1
        offset = 0
        while True:
            chunk = payload[offset:offset + chunk_size]
            offset += chunk_size
            last = offset >= len(payload)
            header = struct.pack(">BBHHBB", kind, STATUS_EOM if last else 0, len(chunk) + 8,
                                 self.spid, packet_id & 0xFF, 0)
            self.sock.sendall(header + chunk)
            packet_id += 1
            if last:
                return

    # -- main loop ---------------------------------------------------------------------------

    def serve(self):
        try:
            while True:
                kind, payload = self.read_message()
                if kind == PKT_PRELOGIN:
                    self.prelogin(payload)
                elif kind == PKT_LOGIN7:
                    if not self.login(payload):
                        return
                elif kind == PKT_BATCH:
                    self.batch(payload)
                elif kind == PKT_RPC:
                    self.rpc(payload)
                elif kind == PKT_ATTENTION:
                    # The request had already been answered: acknowledge all the same.
                    log("ATTENTION (idle)")
                    self.send_message(done_token(TOK_DONE, DONE_ATTN))
                else:
                    log("UNSUPPORTED packet type 0x%02X" % kind)
                    self.send_message(error_token(
                        0, 20, "Unsupported request type 0x%02X." % kind) +
                        done_token(TOK_DONE, DONE_ERROR))
        except (PeerClosed, ConnectionError):
            pass
        except ProtocolError as e:
            log("PROTOCOL ERROR %s" % e)
        finally:
            log("CLOSED spid=%d" % self.spid)
            self.sock.close()

    # -- pre-login and login -----------------------------------------------------------------

    def prelogin(self, payload):
        options = {}
        pos = 0
        while pos < len(payload) and payload[pos] != 0xFF:
            token, offset, length = struct.unpack(">BHH", payload[pos:pos + 5])
            options[token] = payload[offset:offset + length]
            pos += 5
        log("PRELOGIN encryption=%s" % (options.get(1, b"").hex() or "-"))
        answer = [
            (0x00, bytes([16, 0]) + struct.pack(">H", 1000) + struct.pack(">H", 0)),  # VERSION
            (0x01, bytes([0x02])),  # ENCRYPTION: not supported, so no TLS at all
            (0x02, b"\x00"),  # INSTOPT
            (0x03, struct.pack(">I", self.spid)),  # THREADID
            (0x04, b"\x00"),  # MARS off
        ]
        head = bytearray()
        body = bytearray()
        offset = 5 * len(answer) + 1
        for token, data in answer:
            head += struct.pack(">BHH", token, offset + len(body), len(data))
            body += data
        self.send_message(bytes(head) + b"\xff" + bytes(body))

    def login(self, payload):
        r = Reader(payload)
        r.take(4)
        tds_version = r.u32()
        packet_size = r.u32()
        r.take(4 + 4 + 4 + 4 + 4 + 4)  # prog ver, pid, connection id, flags, time zone, lcid

        def field(index):
            offset, length = struct.unpack("<HH", payload[36 + 4 * index:40 + 4 * index])
            return payload[offset:offset + 2 * length]

        user = field(1).decode("utf-16-le")
        password = bytes(((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4)
                         for b in field(2)).decode("utf-16-le")
        app = field(3).decode("utf-16-le")
        database = field(8).decode("utf-16-le")
        log("LOGIN user=%s app=%s database=%s tds=%08x packetsize=%d" %
            (user, app, database or "-", tds_version, packet_size))
        if 512 <= packet_size <= 32767:
            self.packet_size = packet_size

        if user.lower() != self.config.user.lower() or password != self.config.password:
            log("LOGIN REFUSED user=%s" % user)
            self.send_message(
                error_token(18456, 14, "Login failed for user '%s'." % user, state=1) +
                done_token(TOK_DONE, DONE_ERROR))
            return False
        wanted = self.known_database(database) if database else "master"
        if wanted is None:
            log("LOGIN REFUSED database=%s" % database)
            self.send_message(
                error_token(4060, 11, 'Cannot open database "%s" requested by the login. '
                            "The login failed." % database) +
                error_token(18456, 14, "Login failed for user '%s'." % user, state=1) +
                done_token(TOK_DONE, DONE_ERROR))
            return False

        self.database = wanted
        self.user = user
        prog = b_varchar("Microsoft SQL Server")
        loginack_body = bytes([1]) + struct.pack(">I", TDS74) + prog + bytes([16, 0, 0x03, 0xE8])
        out = (envchange_token(1, wanted, "master") +
               info_token(5701, 0, "Changed database context to '%s'." % wanted, state=2) +
               envchange_token(7, COLLATION, b"") +
               envchange_token(2, "us_english", "") +
               info_token(5703, 0, "Changed language setting to us_english.", state=1) +
               bytes([TOK_LOGINACK]) + struct.pack("<H", len(loginack_body)) + loginack_body +
               envchange_token(4, str(self.packet_size), "4096") +
               done_token(TOK_DONE, DONE_FINAL))
        self.send_message(out)
        log("LOGIN OK spid=%d" % self.spid)
        return True

    @staticmethod
    def known_database(name):
        for known in DATABASES:
            if known.lower() == name.lower():
                return known
        return None

    # -- requests ----------------------------------------------------------------------------

    def batch(self, payload):
        text = payload[skip_all_headers(payload):].decode("utf-16-le", errors="replace")
        log("BATCH %s" % text)
        self.run_text(text, {}, in_proc=False)

    def rpc(self, payload):
        r = Reader(payload, skip_all_headers(payload))
        length = r.u16()
        if length == 0xFFFF:
            proc_id = r.u16()
            name = RPC_PROC_IDS.get(proc_id, "proc#%d" % proc_id)
        else:
            name = r.take(length * 2).decode("utf-16-le")
        r.u16()  # option flags
        params = []
        while r.pos < len(r.data) and r.data[r.pos] not in (0x80, 0xFF):
            pname = r.b_varchar()
            status = r.u8()
            value = read_typed_value(r)
            params.append((pname, status, value))
        log("RPC %s %s" % (name, ", ".join("%s=%s" % (p or "?", v.describe())
                                              for p, _, v in params)))
        self.run_rpc(name.lower().split(".")[-1], params)

    def run_rpc(self, name, params):
        values = [v for _, _, v in params]
        out = bytearray()
        handle_out = None
        if name == "sp_executesql":
            # @stmt, @params, then the values: named, or unnamed in declaration order.
            text = values[0].value
            bound = self.bind(values[1].value if len(values) > 1 else "", params[2:])
        elif name in ("sp_prepare", "sp_prepexec"):
            # @handle OUTPUT, @params, @stmt, then (sp_prepexec only) the values.
            handle_out = self.next_handle
            self.next_handle += 1
            self.prepared[handle_out] = (values[2].value, values[1].value)
            text = values[2].value if name == "sp_prepexec" else None
            bound = self.bind(values[1].value, params[3:])
        elif name == "sp_execute":
            text, declaration = self.prepared.get(values[0].value, (None, ""))
            if text is None:
                self.send_message(
                    error_token(8179, 16, "Could not find prepared statement with handle %s."
                                % values[0].value) + done_token(TOK_DONEPROC, DONE_ERROR))
                return
            bound = self.bind(declaration, params[1:])
        elif name == "sp_unprepare":
            self.prepared.pop(values[0].value, None)
            text, bound = None, {}
        else:
            self.send_message(
                error_token(2812, 16, "Could not find stored procedure '%s'." % name) +
                done_token(TOK_DONEPROC, DONE_ERROR))
            return
        status = 0
        if text is not None:
            status = self.run_text(text, bound, in_proc=True, out=out)
            if status is None:
                return  # cancelled, the attention acknowledgement has been sent
        out += bytes([TOK_RETURNSTATUS]) + struct.pack("<i", 0 if not status else 1)
        if handle_out is not None:
            # The handle goes back in the @handle OUTPUT parameter.
            out += (bytes([TOK_RETURNVALUE]) + struct.pack("<H", 0) + b_varchar(params[0][0]) +
                    b"\x01" + struct.pack("<IH", 0, 1) + bytes([0x26, 4]) +
                    bytes([4]) + struct.pack("<i", handle_out))
        out += done_token(TOK_DONEPROC, status)
        self.send_message(bytes(out))

    @staticmethod
    def bind(declaration, params):
        """Values by parameter name; unnamed ones take the names of the declaration list
        (N'@P1 int,@P2 nvarchar(20)') in order."""
        names = re.findall(r"(@\w+)\s", (declaration or "") + " ")
        bound = {}
        for i, (pname, _, value) in enumerate(params):
            name = pname or (names[i] if i < len(names) else "@P%d" % (i + 1))
            bound[name.lower()] = value
        return bound

    def run_text(self, text, params, in_proc, out=None):
        """Runs every statement of a batch or procedure; DONE (batch) or DONEINPROC (RPC)
        after each. Returns the error status of the last statement, None when cancelled."""
        statements = split_statements(text) or [""]
        reply = bytearray() if out is None else out
        done = TOK_DONEINPROC if in_proc else TOK_DONE
        status = 0
        for i, statement in enumerate(statements):
            try:
                tokens, status, curcmd, count = self.statement(statement, params)
            except Cancelled:
                # Whatever was produced before the attention is dropped, as the client
                # discards it anyway; only the acknowledgement goes out.
                self.send_message(done_token(TOK_DONE, DONE_ATTN))
                return None
            except (PeerClosed, ConnectionError, ProtocolError):
                raise
            except Exception as e:  # a fault of the script itself: report it, keep serving
                log("SCRIPT FAULT %r" % e)
                tokens, status, curcmd, count = (
                    error_token(50000, 16, "Scripted peer fault: %r" % e), DONE_ERROR, 0, 0)
            more = DONE_MORE if in_proc or i + 1 < len(statements) else 0
            reply += tokens + done_token(done, status | more, curcmd, count)
        if out is None:
            self.send_message(bytes(reply))
        return status & DONE_ERROR

    def statement(self, sql, params, database=None):
        database = database or self.database
        call = tds_catalog.executesql_call(sql)
        if call:
            return self.executesql_in(call, params)
        entry = self.config.catalog.find(sql, database, params)
        if entry:
            return (result_set(entry.columns, entry.rows), DONE_COUNT, CMD_SELECT,
                    len(entry.rows))

        s = " ".join(sql.split())
        low = s.lower()

        m = re.fullmatch(r"select \* from (?:dbo\.)?kinds(?: where id = (@\w+|-?\d+))?", low)
        if m:
            rows = KINDS_ROWS
            if m.group(1):
                key = m.group(1)
                wanted = params[key].value if key.startswith("@") and key in params else \
                    int(key) if not key.startswith("@") else None
                rows = [row for row in rows if row[0] == wanted]
            return result_set(KINDS_COLUMNS, rows), DONE_COUNT, CMD_SELECT, len(rows)

        m = re.fullmatch(r"select (@\w+(?: ?, ?@\w+)*)", low)
        if m and not m.group(1).startswith("@@"):
            names = [n.strip() for n in m.group(1).split(",")]
            spelled = [n.strip() for n in s[m.start(1):m.end(1)].split(",")]
            missing = [shown for n, shown in zip(names, spelled) if n not in params]
            if missing:
                return (error_token(137, 15, 'Must declare the scalar variable "%s".' %
                                    missing[0]), DONE_ERROR, CMD_SELECT, 0)
            columns = [Column("", params[n].type_info, None) for n in names]
            out = bytearray([TOK_COLMETADATA]) + struct.pack("<H", len(columns))
            for column in columns:
                out += column.metadata()
            out += bytes([TOK_ROW]) + b"".join(params[n].raw for n in names)
            return bytes(out), DONE_COUNT, CMD_SELECT, 1

        if re.fullmatch(r"select \* from (?:dbo\.)?numbers", low):
            return result_set(NUMBERS_COLUMNS, NUMBERS_ROWS), DONE_COUNT, CMD_SELECT, \
                len(NUMBERS_ROWS)

        if low == "select @@spid":
            return (result_set([intn("", 2, nullable=False)], [[self.spid]]), DONE_COUNT,
                    CMD_SELECT, 1)
        if low == "select db_name()":
            return (result_set([nvarchar("", 128)], [[self.database]]), DONE_COUNT,
                    CMD_SELECT, 1)
        if re.fullmatch(r"select name from master\.dbo\.sysdatabases where has_dbaccess\(name\)"
                        r" ?= ?1 order by name", low):
            rows = [[name] for name in sorted(DATABASES, key=str.lower)]
            return result_set([nvarchar("name", 128)], rows), DONE_COUNT, CMD_SELECT, len(rows)
        if re.fullmatch(r"select cast\(serverproperty\('productversion'\) as nvarchar\(128\)\)"
                        r".*@@servername.*suser_sname\(\).*", low):
            columns = [nvarchar("product_version", 128), nvarchar("server_name", 128),
                       nvarchar("login_name", 128)]
            return (result_set(columns, [[PRODUCT_VERSION, SERVER_NAME, self.user]]),
                    DONE_COUNT, CMD_SELECT, 1)
        m = re.fullmatch(r"set (@\w+) ?= ?isnull ?\( ?(@\w+) ?, ?n?'' ?\)", low)
        if m:
            source = params.get(m.group(2))
            if source is None or source.value is None:
                source = Value(bytes([0xE7]) + struct.pack("<H", 8000) + COLLATION,
                               struct.pack("<H", 0), "")
            params[m.group(1)] = source
            return b"", 0, 0, 0
        m = re.fullmatch(r"select d\.name, .* from (?:sys\.databases|master\.dbo\.sysdatabases)"
                         r" as d .*", low)
        if m:
            where = re.search(r"where (@\w+) = n'' or d\.name = (@\w+)", low)
            only = None
            if where and where.group(1) == where.group(2) and where.group(1) in params:
                only = params[where.group(1)].value
            rows = database_detail_rows(only)
            return (result_set(DATABASE_DETAIL_COLUMNS, rows), DONE_COUNT, CMD_SELECT,
                    len(rows))
        m = re.fullmatch(r"select .+? from ([^\s;]+).*", s, re.IGNORECASE)
        if m:
            log("UNSCRIPTED in %s: %s" % (database, s[:300]))
            return (error_token(208, 16, "Invalid object name '%s'." % m.group(1)), DONE_ERROR,
                    CMD_SELECT, 0)

        m = re.fullmatch(r"(update|delete from|insert into) (?:dbo\.)?kinds\b.*", low)
        if m:
            verb = m.group(1)
            cmd, count = {"update": (CMD_UPDATE, 2), "delete from": (CMD_DELETE, 2),
                          "insert into": (CMD_INSERT, 1)}[verb]
            return b"", DONE_COUNT, cmd, count

        m = re.fullmatch(r"print n?'((?:[^']|'')*)'", s, re.IGNORECASE)
        if m:
            return info_token(0, 0, m.group(1).replace("''", "'")), 0, 0, 0

        m = re.fullmatch(r"raiserror ?\( ?n?'((?:[^']|'')*)' ?, ?(\d+) ?, ?(\d+) ?\)", s,
                         re.IGNORECASE)
        if m:
            text, severity, state = m.group(1).replace("''", "'"), int(m.group(2)), \
                int(m.group(3))
            if severity <= 10:
                return info_token(50000, severity, text, state), 0, 0, 0
            return error_token(50000, severity, text, state), DONE_ERROR, 0, 0

        m = re.fullmatch(r"use (?:\[((?:[^\]]|\]\])+)\]|(\S+))", s, re.IGNORECASE)
        if m:
            name = (m.group(1) or "").replace("]]", "]") or m.group(2)
            known = self.known_database(name)
            if known is None:
                return (error_token(911, 16, "Database '%s' does not exist. Make sure that the "
                                    "name is entered correctly." % name), DONE_ERROR, 0, 0)
            old, self.database = self.database, known
            return (envchange_token(1, known, old) +
                    info_token(5701, 0, "Changed database context to '%s'." % known)), 0, 0, 0

        m = re.fullmatch(r"waitfor delay '(\d+):(\d+):(\d+)(?:\.\d+)?'", low)
        if m:
            seconds = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
            self.wait(seconds)
            return b"", 0, 0, 0

        return b"", 0, 0, 0

    def executesql_in(self, call, params):
        """EXEC <db>.sys.sp_executesql: the statement's values bound to the names it declares,
        its statements run inside <db>, each ending in DONEINPROC as in a procedure."""
        database, text, declarations, arguments = call
        known = self.known_database(database)
        if known is None:
            return (error_token(911, 16, "Database '%s' does not exist. Make sure that the name "
                                "is entered correctly." % database), DONE_ERROR, 0, 0)
        names = re.findall(r"(@\w+)\s", declarations + " ")
        bound = {}
        for name, (kind, value) in zip(names, arguments):
            if kind == "variable":
                if value.lower() not in params:
                    return (error_token(137, 15, 'Must declare the scalar variable "%s".'
                                        % value), DONE_ERROR, 0, 0)
                bound[name.lower()] = params[value.lower()]
            elif kind == "text":
                bound[name.lower()] = text_value(value)
            elif kind == "number":
                bound[name.lower()] = int_value(value)
            else:
                bound[name.lower()] = Value(bytes([0x26, 4]), b"\x00", None)
        log("IN %s %s" % (known, ", ".join("%s=%s" % (n, v.describe())
                                           for n, v in bound.items())))
        out = bytearray()
        status = 0
        statements = split_statements(text)
        for i, statement in enumerate(statements):
            tokens, status, curcmd, count = self.statement(statement, bound, database=known)
            out += tokens
            if i + 1 < len(statements):
                out += done_token(TOK_DONEINPROC, status | DONE_MORE, curcmd, count)
        return bytes(out), status, (curcmd if statements else 0), (count if statements else 0)

    def wait(self, seconds):
        """Sleeps like WAITFOR, but an attention from the client ends the wait at once."""
        log("WAITING %ds" % seconds)
        deadline = time.monotonic() + seconds
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                log("WAITED")
                return
            readable, _, _ = select.select([self.sock], [], [], remaining)
            if readable:
                kind, _ = self.read_message()
                if kind == PKT_ATTENTION:
                    log("ATTENTION")
                    raise Cancelled()
                raise ProtocolError("request 0x%02X while another runs" % kind)


def split_statements(text):
    """Splits on ';' outside quotes, brackets and comments."""
    statements = []
    current = []
    i = 0
    closer = None
    while i < len(text):
        c = text[i]
        if closer:
            current.append(c)
            if c == closer and closer == "]" and text.startswith("]]", i):
                current.append(c)  # a doubled ] is part of the name
                i += 2
                continue
            if c == closer:
                closer = None
        elif c in "'\"[":
            closer = "]" if c == "[" else c
            current.append(c)
        elif text.startswith("--", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            continue
        elif c == ";":
            statements.append("".join(current))
            current = []
        else:
            current.append(c)
        i += 1
    statements.append("".join(current))
    return [s.strip() for s in statements if s.strip()]


# ---------------------------------------------------------------------------------------------


class Config:
    def __init__(self, user, password, catalog):
        self.user = user
        self.password = password
        self.catalog = catalog


def main():
    parser = argparse.ArgumentParser(description="Scripted TDS 7.4 peer for tests")
    parser.add_argument("--user", default="sa")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--catalog", default=os.path.join(os.path.dirname(
        os.path.abspath(__file__)), "catalog.json"))
    args = parser.parse_args()
    catalog = tds_catalog.Catalog()
    if os.path.exists(args.catalog):
        catalog = tds_catalog.Catalog.load(args.catalog, catalog_column)
    config = Config(args.user, args.password, catalog)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def accept_loop():
        while True:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Connection(sock, config).serve, daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    sys.stdout.write("%d\n" % listener.getsockname()[1])
    sys.stdout.flush()
    # The parent closing our stdin (or dying) ends the peer.
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
