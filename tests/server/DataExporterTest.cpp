#include "server/export/DataExporter.h"
#include "core/Errors.h"

#include <QDate>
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

// ASCII text, numbers and dates are written straight into the buffer; they must come out quoted
// and encoded as any other text is.
TEST(DataExporter, WritesAsciiTextAndNumbersAsAnyOtherText) {
    QTemporaryDir dir;
    const Row row = {QStringLiteral("a,\"b\"\r\nc"), 2.5, QDate(2024, 3, 5), true, -7};
    const QString csv = QStringLiteral("\"a,\"\"b\"\"\r\nc\",2.5,2024-03-05,1,-7\r\n");
    struct Case {
        int type;
        ExportFormat format;
        QByteArray expected;
    } const cases[] = {
        {DataFileType::CommaDelimited, ExportFormat::Char, csv.toUtf8()},
        {DataFileType::CommaDelimited, ExportFormat::Unicode, Utf16Le(csv)},
        {DataFileType::TabDelimited, ExportFormat::Char,
         "a,\"b\"\r\nc\t2.5\t2024-03-05\t1\t-7\r\n"},
    };
    for (const Case& c : cases) {
        BulkCopyDef copy;
        copy.dataFilePath = dir.filePath(QStringLiteral("out.dat"));
        copy.dataFileType = c.type;
        copy.format = c.format;
        DataExporter exporter(copy, {});
        exporter.add(row);
        exporter.commit();
        EXPECT_EQ(ReadBytes(copy.dataFilePath).toHex(' '), c.expected.toHex(' '))
            << c.type << " " << int(c.format);
    }
}

// A statement of numbered rows that counts the rows read from it.
class NumberedRows final : public Statement {
public:
    explicit NumberedRows(int rows)
        : m_rows(rows) {}
    int read = 0;

    void execute(const QVariantList&) override {}
    bool hasRows() const override { return true; }
    const QList<ColumnInfo>& columns() const override { return m_columns; }
    std::optional<Row> next() override {
        if (read >= m_rows)
            return std::nullopt;
        return Row{++read};
    }
    bool atEnd() const override { return read >= m_rows; }
    bool nextResult() override { return false; }
    qint64 rowsAffected() const override { return -1; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override {}
    void close() override {}

private:
    int m_rows;
    QList<ColumnInfo> m_columns;
    QList<Diagnostic> m_messages;
};

TEST(DataExporter, ReadsAStatementNoFurtherThanTheRangeWants) {
    QTemporaryDir dir;
    struct Case {
        qint64 first;
        qint64 last;
        int rows;
        int read;
        qint64 written;
    } const cases[] = {
        {1500, 2600, 5000, 2600, 1101}, // a range across several chunks
        {1, 0, 3000, 3000, 3000},       // to the end
        {4000, 0, 3000, 3000, 0},       // the first row beyond the source
    };
    for (const Case& c : cases) {
        BulkCopyDef copy;
        copy.dataFilePath = dir.filePath(QStringLiteral("out.txt"));
        copy.firstRow = c.first;
        copy.lastRow = c.last;
        DataExporter exporter(copy);
        NumberedRows source(c.rows);
        EXPECT_EQ(ExportStatementRows(source, exporter), c.written) << c.first;
        EXPECT_EQ(source.read, c.read) << c.first;
        const QByteArray written = ReadBytes(copy.dataFilePath);
        EXPECT_EQ(written.left(written.indexOf('\r')),
                  c.written > 0 ? QByteArray::number(c.first) : QByteArray())
            << c.first;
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
