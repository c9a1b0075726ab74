#include "server/export/DataExporter.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Le32(qint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((quint32(value) >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

const QList<Row> kRows = {
    {1, QStringLiteral("Zoë, \"the\" cat"), QVariant()},
    {qint64(2), QStringLiteral("plain"), QByteArray("\x01\xAB", 2)},
};

TEST(DataExporter, WritesEachFormat) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        int type;
        ExportFormat format;
        QByteArray expected;
    };
    const QList<Case> cases = {
        {"char, commas: quoted where needed, NULL empty", DataFileType::CommaDelimited,
         ExportFormat::Char,
         QStringLiteral("1,\"Zoë, \"\"the\"\" cat\",\r\n2,plain,01AB\r\n").toUtf8()},
        {"unicode, tabs: UTF-16LE with its delimiters", DataFileType::TabDelimited,
         ExportFormat::Unicode,
         Utf16Le(QStringLiteral("1\tZoë, \"the\" cat\t\r\n2\tplain\t01AB\r\n"))},
        {"native: length-prefixed binary values, no delimiters", DataFileType::CommaDelimited,
         ExportFormat::Native,
         Le32(4) + Le32(1) + Le32(28) + Utf16Le(QStringLiteral("Zoë, \"the\" cat")) + Le32(-1) +
             Le32(8) + Le32(2) + Le32(0) + Le32(10) + Utf16Le(QStringLiteral("plain")) + Le32(2) +
             QByteArray("\x01\xAB", 2)},
    };
    for (const Case& c : cases) {
        BulkCopyDef copy;
        copy.dataFilePath = dir.filePath(QStringLiteral("out.dat"));
        copy.dataFileType = c.type;
        copy.format = c.format;
        DataExporter exporter(copy);
        for (const Row& row : kRows)
            EXPECT_TRUE(exporter.add(row)) << c.what;
        EXPECT_EQ(exporter.commit(), 2) << c.what;
        EXPECT_EQ(ReadBytes(copy.dataFilePath).toHex(' '), c.expected.toHex(' ')) << c.what;
    }
}

TEST(DataExporter, CountsTheRowRangeAndReportsProgress) {
    QTemporaryDir dir;
    BulkCopyDef copy;
    copy.dataFilePath = dir.filePath(QStringLiteral("out.txt"));
    copy.dataFileType = DataFileType::SpecialDelimited;
    copy.columnDelimiter = QStringLiteral("|");
    copy.rowDelimiter = QStringLiteral("\n");
    copy.firstRow = 3;
    copy.lastRow = 4;
    QList<qint64> told;
    DataExporter exporter(copy, {[&](qint64 rows) { told.append(rows); }});
    int handed = 0;
    for (int i = 1; i <= 10 && exporter.add({i, QStringLiteral("r%1").arg(i)}); ++i)
        ++handed;
    EXPECT_EQ(handed, 3); // the fourth row was the last wanted: the source may stop there
    EXPECT_EQ(exporter.commit(), 2);
    EXPECT_EQ(ReadBytes(copy.dataFilePath), "3|r3\n4|r4\n");
    EXPECT_EQ(told.value(told.size() - 1), 2);
}

TEST(DataExporter, RefusesBadCopiesAndNeverHalfWritesTheTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kept.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    BulkCopyDef copy;
    copy.dataFilePath = target;
    {
        DataExporter abandoned(copy);
        abandoned.add({1});
    } // destroyed without commit, as when the source fails half way
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});

    BulkCopyDef bad = copy;
    bad.dataFileType = 9;
    EXPECT_THROW(DataExporter{bad}, EOleException);
    bad = copy;
    bad.dataFilePath = QStringLiteral("  ");
    EXPECT_THROW(DataExporter{bad}, EOleException);
    bad.dataFilePath = dir.filePath(QStringLiteral("missing/out.txt"));
    EXPECT_THROW(DataExporter{bad}, EInOutError);
}

} // namespace
} // namespace vorn::test
