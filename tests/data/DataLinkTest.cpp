#include "data/DataLink.h"

#include "core/Errors.h"
#include "data/Session.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Utf16LeWithBom(const QString& text) {
    auto encode = QStringEncoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
}

} // namespace

TEST(DataLink, ReadsTheLastConnectionLineInEveryEncoding) {
    test::ScopedVornHome home;
    const QString expected = QStringLiteral("Provider=SQLOLEDB.1;Data Source=Sérvér;User ID=sa");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QString body = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB "
                                        "initstring\r\n") +
                         expected + QStringLiteral("\r\n\r\n; trailing comment\r\n");
    const Case cases[] = {
        {"utf16.udl", Utf16LeWithBom(body)},
        {"utf8.udl", body.toUtf8()},
        {"utf8bom.udl", QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
        {"lf.udl", QString(body).replace(QLatin1String("\r\n"), QLatin1String("\n")).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.file(QString::fromLatin1(c.name));
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadDataLinkFile(path), expected);
    }
}

TEST(DataLink, WriteThenReadAndListTheFolder) {
    test::ScopedVornHome home;
    EXPECT_EQ(DataLinkFolder(), home.file(QStringLiteral("Data Links")));
    EXPECT_TRUE(ListDataLinkFiles().isEmpty());
    ASSERT_TRUE(QDir().mkpath(DataLinkFolder()));
    const QString conn = QStringLiteral("Provider=SQLOLEDB.1;Data Source=a;Password=\"x;y\"");
    WriteDataLinkFile(DataLinkFolder() + QStringLiteral("/b.udl"), conn);
    WriteDataLinkFile(DataLinkFolder() + QStringLiteral("/A.udl"), conn);
    test::WriteTextFile(DataLinkFolder() + QStringLiteral("/notes.txt"), QStringLiteral("x"));
    EXPECT_EQ(ListDataLinkFiles(), (QStringList{QStringLiteral("A.udl"), QStringLiteral("b.udl")}));

    QFile file(DataLinkFolder() + QStringLiteral("/b.udl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xFF\xFE[\0o\0"));
    EXPECT_EQ(ReadDataLinkFile(file.fileName()), conn);
}

TEST(DataLink, FileNameStringsResolveThroughTheirFile) {
    test::ScopedVornHome home;
    const QString path = home.file(QStringLiteral("x.udl"));
    WriteDataLinkFile(path, QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;User ID=sa"));
    EXPECT_EQ(DataLinkPath(QStringLiteral("FILE NAME=") + path), path);
    EXPECT_EQ(DataLinkPath(QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv")), QString());
    EXPECT_EQ(ResolveDataLink(QStringLiteral("FILE NAME=") + path),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;User ID=sa"));
    // Keys beside FILE NAME lay over the file's string.
    EXPECT_EQ(ResolveDataLink(QStringLiteral("File Name=") + path + QStringLiteral(";User ID=me")),
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;User ID=me"));
    const QString plain = QStringLiteral("Driver=SQLite3;Database=x");
    EXPECT_EQ(ResolveDataLink(plain), plain);
}

TEST(DataLink, MissingOrEmptyFilesFail) {
    test::ScopedVornHome home;
    EXPECT_THROW(ReadDataLinkFile(home.file(QStringLiteral("missing.udl"))), EInOutError);
    const QString empty = home.file(QStringLiteral("empty.udl"));
    test::WriteTextFile(empty, QStringLiteral("[oledb]\n; only a comment\n"));
    EXPECT_THROW(ReadDataLinkFile(empty), ESessionError);
}
