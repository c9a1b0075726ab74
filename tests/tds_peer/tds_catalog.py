"""Statements the TDS peer answers from a data file: a table of statement patterns and the
result sets they return, so catalog reads are scripted as data rather than as code.

The file is JSON: {"statements": [entry, ...]}, each entry
  "about":    what the entry stands for (free text, for the reader)
  "match":    a regular expression searched in the statement, lower-cased with its white
              space collapsed to single spaces
  "database": the database the statement must run in (any when absent)
  "values":   {"@name": value, ...}: values the statement's parameters must hold (exactly)
  "columns":  [[name, type], ...]: types "int", "bigint", "smallint", "tinyint", "bit",
              "nvarchar(<n>|max)", "varchar(<n>)", "sysname", "decimal(<p>,<s>)", "datetime",
              each with an optional " not null"
  "rows":     [[value, ...], ...]: JSON null is NULL; decimals and datetimes as text
Entries are tried in order; the first whose pattern, database and values agree answers.
Python 3 standard library only.
"""

import datetime
import decimal
import json
import re

_TYPE = re.compile(r"(\w+)(?:\((max|\d+)(?:,\s*(\d+))?\))?(\s+not null)?")


class CatalogError(Exception):
    pass


class Entry:
    def __init__(self, raw, make_column):
        try:
            self.about = raw.get("about", "")
            self.pattern = re.compile(raw["match"])
            self.database = raw.get("database")
            self.values = raw.get("values", {})
            self.columns = [make_column(name, spec) for name, spec in raw["columns"]]
            kinds = [_TYPE.fullmatch(spec.lower()).group(1) for _, spec in raw["columns"]]
            self.rows = [[_value(kind, v) for kind, v in zip(kinds, row)] for row in raw["rows"]]
        except (KeyError, AttributeError, TypeError, ValueError, re.error) as e:
            raise CatalogError("catalog entry %r: %r" % (raw.get("about", raw), e))
        for row in self.rows:
            if len(row) != len(self.columns):
                raise CatalogError("catalog entry %r: a row of %d values for %d columns"
                                   % (self.about, len(row), len(self.columns)))

    def answers(self, statement, database, params):
        if self.database is not None and self.database.lower() != (database or "").lower():
            return False
        if not self.pattern.search(statement):
            return False
        for name, wanted in self.values.items():
            value = params.get(name.lower())
            if value is None or value.value != wanted:
                return False
        return True


def _value(kind, value):
    if value is None:
        return None
    if kind in ("decimal", "numeric"):
        return decimal.Decimal(str(value))
    if kind == "datetime":
        return datetime.datetime.strptime(value, "%Y-%m-%d %H:%M:%S")
    return value


def column_type(spec):
    """(kind, size, scale, nullable) of a type as the file spells it."""
    m = _TYPE.fullmatch(spec.strip().lower())
    if not m:
        raise ValueError("unknown column type %r" % spec)
    return m.group(1), m.group(2), m.group(3), m.group(4) is None


class Catalog:
    def __init__(self, entries=()):
        self.entries = list(entries)

    @staticmethod
    def load(path, make_column):
        with open(path, encoding="utf-8") as f:
            raw = json.load(f)
        return Catalog(Entry(item, make_column) for item in raw.get("statements", []))

    def find(self, statement, database, params):
        """The first entry answering a statement (text as sent), or None."""
        low = " ".join(statement.split()).lower()
        for entry in self.entries:
            if entry.answers(low, database, params):
                return entry
        return None


def executesql_call(text):
    """(database, statement, declarations, arguments) of
    "EXEC <db>.<schema>.sp_executesql N'...'[, N'...'[, value ...]]", None for anything else.
    Arguments are ("text", s), ("number", n), ("null", None) or ("variable", "@name")."""
    m = re.match(r"\s*exec(?:ute)?\s+(\[(?:[^\]]|\]\])+\]|\w+)\s*\.\s*(?:\w+|\[\w+\])\s*\.\s*"
                 r"(?:sp_executesql|\[sp_executesql\])\s+", text, re.IGNORECASE)
    if not m:
        return None
    name = m.group(1)
    database = name[1:-1].replace("]]", "]") if name.startswith("[") else name
    arguments = []
    pos = m.end()
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        lit = re.compile(r"n?'((?:[^']|'')*)'", re.IGNORECASE | re.DOTALL).match(text, pos)
        other = re.compile(r"(@\w+|-?\d+|null)\b", re.IGNORECASE).match(text, pos)
        if lit:
            arguments.append(("text", lit.group(1).replace("''", "'")))
            pos = lit.end()
        elif other:
            token = other.group(1)
            arguments.append(("variable", token) if token.startswith("@") else
                             ("null", None) if token.lower() == "null" else
                             ("number", int(token)))
            pos = other.end()
        else:
            return None
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos >= len(text) or text[pos] == ";":
            break
        if text[pos] != ",":
            return None
        pos += 1
    if not arguments or arguments[0][0] != "text":
        return None
    declarations = arguments[1][1] if len(arguments) > 1 and arguments[1][0] == "text" else ""
    return database, arguments[0][1], declarations, arguments[2:]
