#include "server/Datatypes.h"
#include "server/UserDefinedDatatype.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(Datatypes, IndexLookups) {
    EXPECT_EQ(DatatypeIndex("nvarchar"), 14);
    EXPECT_EQ(DatatypeIndexExact("nvarchar"), 0);
    EXPECT_EQ(DatatypeIndexExact("NVARCHAR"), 14);
    EXPECT_EQ(DatatypeIndex("<user defined>"), 0);
    EXPECT_EQ(DatatypeIndex("<USER DEFINED>"), 0);
    EXPECT_EQ(DatatypeIndex("Varchar"), 26);
    EXPECT_EQ(DatatypeIndex("bigint"), 1);
    EXPECT_EQ(DatatypeIndex("postal_code"), 0);
    EXPECT_EQ(DatatypeIndex(""), 0);
}

TEST(Datatypes, UserDatatypeBaseIndexTakesTheBaseTypeOfTheExactName) {
    const auto type = [](const char* name, const char* base) {
        UserDatatypeDef def;
        def.name = QString::fromLatin1(name);
        def.baseType = QString::fromLatin1(base);
        return std::make_shared<UserDefinedDatatype>(def);
    };
    const QList<std::shared_ptr<UserDefinedDatatype>> types = {
        type("postal_code", "varchar"), type("amount", "money"), type("Amount", "int")};
    EXPECT_EQ(UserDatatypeBaseIndex(types, "postal_code"), 26);
    EXPECT_EQ(UserDatatypeBaseIndex(types, "Amount"), 9); // the exact name, not the first match
    EXPECT_EQ(UserDatatypeBaseIndex(types, "POSTAL_CODE"), 0);
    EXPECT_EQ(UserDatatypeBaseIndex(types, "varchar"), 0); // a base type is not a user datatype
    EXPECT_EQ(UserDatatypeBaseIndex({}, "postal_code"), 0);
}

TEST(Datatypes, FormatDatatype) {
    struct Case {
        const char* name;
        int length, precision, scale;
        const char* expected;
    };
    const Case cases[] = {
        {"numeric", 10, 18, 2, "numeric(18,2)"},
        {"Varchar", 50, 0, 0, "Varchar(50)"},
        {"int", 4, 10, 0, "int"},
        {"postal_code", 10, 0, 0, "postal_code"},
        {"DECIMAL", 9, 10, 4, "DECIMAL(10,4)"},
        {"nchar", 1, 0, 0, "nchar(1)"},
        {"varbinary", 16, 0, 0, "varbinary(16)"},
        {"binary", 8, 0, 0, "binary(8)"},
        {"char", 3, 0, 0, "char(3)"},
        {"nvarchar", 40, 0, 0, "nvarchar(40)"},
        {"datetime", 8, 23, 3, "datetime"},
        {"nvarchar", -1, 0, 0, "nvarchar(max)"},
        {"varbinary", -1, 0, 0, "varbinary(max)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDatatype(c.name, c.length, c.precision, c.scale), QString(c.expected))
            << c.name;
}

TEST(Datatypes, ObjectTypeNames) {
    EXPECT_EQ(ObjectTypeName(0x40000), QString("Linked server login"));
    EXPECT_EQ(ObjectTypeName(0x3A000), QString());
    EXPECT_EQ(ObjectTypeName(0x30000), QString());
    EXPECT_EQ(ObjectTypeName(0x0), QString("Application"));
    EXPECT_EQ(ObjectTypeName(0x8), QString("Table"));
    EXPECT_EQ(ObjectTypeName(0x10), QString("Stored proc"));
    EXPECT_EQ(ObjectTypeName(0x206000), QString("Job step"));
    EXPECT_EQ(ObjectTypeName(-1), QString());
}

TEST(Datatypes, NumberedFileName) {
    EXPECT_EQ(NumberedFileName("/tmp/out.txt", 1), QString("/tmp/out_1.txt"));
    EXPECT_EQ(NumberedFileName("/tmp/out.txt", 3), QString("/tmp/out_3.txt"));
    EXPECT_EQ(NumberedFileName("/tmp/out", 1), QString("/tmp/out_1"));
    // Only the end of the path changes, however the folders are named.
    EXPECT_EQ(NumberedFileName("/data.txt/out.txt", 1), QString("/data.txt/out_1.txt"));
    EXPECT_EQ(NumberedFileName("/data.v2/out", 2), QString("/data.v2/out_2"));
    EXPECT_EQ(NumberedFileName("out.tar.gz", 1), QString("out.tar_1.gz"));
}
