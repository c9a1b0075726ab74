#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include "core/Errors.h"

#include <QDate>
#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

// Deterministic pseudo-random numbers, so every new sandbox holds the same sample data.
class Numbers {
public:
    int next(int bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<quint64>(bound));
    }
    template <typename T> const T& pick(const QList<T>& list) { return list.at(next(list.size())); }

private:
    quint64 m_state = 20240611;
};

ColumnDef Col(const QString& name, const QString& type, int length = 0, bool nulls = false) {
    ColumnDef column;
    column.name = name;
    column.datatype = type;
    column.length = length;
    column.allowNulls = nulls;
    return column;
}

ColumnDef Key(const QString& name, bool identity = false) {
    ColumnDef column = Col(name, QStringLiteral("int"));
    column.inPrimaryKey = true;
    column.identity = identity;
    return column;
}

ColumnDef WithDefault(ColumnDef column, const QString& constraint, const QString& text) {
    column.declaredDefaultName = constraint;
    column.declaredDefaultText = text;
    return column;
}

ColumnDef Decimal(const QString& name, int precision, int scale) {
    ColumnDef column = Col(name, QStringLiteral("decimal"));
    column.precision = precision;
    column.scale = scale;
    return column;
}

// Inserts rows into a data table through one prepared statement.
class Inserter {
public:
    Inserter(SqliteDb& db, const QString& owner, const QString& table, const QStringList& columns)
        : m_db(db) {
        QStringList quoted, marks;
        for (const QString& column : columns) {
            quoted.append(SqliteDb::quoteIdentifier(column));
            marks.append(QStringLiteral("?"));
        }
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(SqliteDb::quoteIdentifier(DataTableName(owner, table)),
                     quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (sqlite3_prepare16_v2(db.handle(), sql.utf16(), static_cast<int>(sql.size() * 2),
                                 &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~Inserter() { sqlite3_finalize(m_statement); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    void add(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            if (value.isNull())
                sqlite3_bind_null(m_statement, i + 1);
            else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
            else if (value.typeId() == QMetaType::Double)
                sqlite3_bind_double(m_statement, i + 1, value.toDouble());
            else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(m_statement, i + 1, text.constData(),
                                  static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            fail();
        sqlite3_reset(m_statement);
    }

private:
    [[noreturn]] void fail() {
        throw EOleException(
            QStringLiteral("Sample data: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db.handle()))),
            OleCode::Generic);
    }

    SqliteDb& m_db;
    sqlite3_stmt* m_statement = nullptr;
};

QString DateText(int dayOffset, int minutes = 0) {
    const QDate date = QDate(2019, 1, 1).addDays(dayOffset);
    return QStringLiteral("%1 %2:%3:00")
        .arg(date.toString(Qt::ISODate))
        .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

const QList<QString> FirstNames = {
    "Anna",  "Ben",    "Clara", "David",  "Emma",   "Felix", "Grace", "Henry", "Ida",   "Jonas",
    "Karen", "Leo",    "Maria", "Noah",   "Olivia", "Paul",  "Quinn", "Rosa",  "Sam",   "Tina",
    "Uma",   "Victor", "Wendy", "Xavier", "Yara",   "Zoe",   "Hugo",  "Lena",  "Marco", "Nina"};
const QList<QString> LastNames = {"Adams",   "Baker",  "Carter", "Dubois", "Evans",  "Fischer",
                                  "Garcia",  "Hughes", "Ito",    "Jensen", "Keller", "Lopez",
                                  "Martin",  "Nowak",  "Olsen",  "Perez",  "Quinn",  "Rossi",
                                  "Schmidt", "Turner", "Ueda",   "Vargas", "Weber",  "Young",
                                  "Zimmer",  "Brown",  "Moreau", "Silva",  "Novak",  "Larsen"};
const QList<QString> Cities = {"Boston",  "Chicago", "Denver", "Seattle", "Austin",
                               "London",  "Paris",   "Berlin", "Madrid",  "Rome",
                               "Toronto", "Sydney",  "Dublin", "Vienna",  "Oslo"};
const QList<QString> Countries = {"USA",    "USA",       "USA",     "USA",     "USA",
                                  "UK",     "France",    "Germany", "Spain",   "Italy",
                                  "Canada", "Australia", "Ireland", "Austria", "Norway"};
const QList<QString> TitleWords = {"Silent", "River",   "Garden", "Night",    "Winter", "Journey",
                                   "Secret", "House",   "Light",  "Shadow",   "Stone",  "Letters",
                                   "Summer", "Island",  "Clock",  "Mountain", "Glass",  "Harbor",
                                   "Forest", "Kingdom", "Road",   "Memory",   "Storm",  "Bridge"};
const QList<QString> CategoryNames = {"Fiction",   "Mystery",   "Science Fiction", "Fantasy",
                                      "History",   "Biography", "Science",         "Travel",
                                      "Cooking",   "Children",  "Poetry",          "Business",
                                      "Computing", "Art",       "Philosophy"};

QString PhoneOf(int n) {
    return QStringLiteral("+1 555 %1 %2")
        .arg(100 + n % 900, 3, 10, QLatin1Char('0'))
        .arg(1000 + (n * 37) % 9000, 4, 10, QLatin1Char('0'));
}

// A check digit that makes the ISBN-13 valid.
QString IsbnOf(int n) {
    QString digits =
        QStringLiteral("978%1").arg(100000000 + n * 7919 % 899999999, 9, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    digits += QString::number((10 - sum % 10) % 10);
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(digits.mid(0, 3), digits.mid(3, 1), digits.mid(4, 4), digits.mid(8, 4),
             digits.mid(12, 1));
}

} // namespace

void AddSampleTables(SandboxProvider& sandbox, const QString& database) {
    SqliteDb& db = sandbox.databaseDb(database);
    // The user datatypes of the sample when they are there, else their base types.
    const auto typeOr = [&](const QString& name, const QString& base, int length) {
        const bool exists =
            !db.scalar(QStringLiteral("SELECT 1 FROM sb_types WHERE name = ?"), {name}).isNull();
        return exists ? Col(QString(), name) : Col(QString(), base, length);
    };
    const auto typed = [](ColumnDef type, const QString& name, bool nulls = false) {
        type.name = name;
        type.allowNulls = nulls;
        return type;
    };
    const ColumnDef isbn = typeOr(QStringLiteral("isbn_code"), QStringLiteral("varchar"), 17);
    const ColumnDef phone = typeOr(QStringLiteral("phone_number"), QStringLiteral("varchar"), 24);
    const ColumnDef money = typeOr(QStringLiteral("money_amount"), QStringLiteral("money"), 0);
    const QString text = QStringLiteral("varchar");
    const QString country = QStringLiteral("('USA')");
    const QString now = QStringLiteral("(getdate())");
    const bool archive =
        !db.scalar(QStringLiteral("SELECT 1 FROM sb_filegroups WHERE name = 'ARCHIVE'")).isNull();

    const auto create = [&](const QString& owner, const QString& name,
                            const QList<ColumnDef>& columns, const QString& fileGroup = {}) {
        TableDef table;
        table.owner = owner;
        table.name = name;
        table.fileGroup = fileGroup;
        sandbox.createTable(database, table, columns);
    };
    const auto dbo = QStringLiteral("dbo");
    create(dbo, "Publishers",
           {Key("PublisherId", true), Col("Name", text, 80), Col("City", text, 40, true),
            WithDefault(Col("Country", text, 30), "DF_Publishers_Country", country),
            typed(phone, "Phone", true)});
    create(dbo, "Categories",
           {Key("CategoryId", true), Col("Name", text, 40), Col("ParentId", "int", 0, true)});
    create(dbo, "Authors",
           {Key("AuthorId", true), Col("FirstName", text, 40), Col("LastName", text, 40),
            Col("Country", text, 30, true), Col("BirthYear", "smallint", 0, true),
            typed(phone, "Phone", true)});
    create(dbo, "Books",
           {Key("BookId", true), typed(isbn, "ISBN"), Col("Title", text, 120),
            Col("PublisherId", "int"), Col("CategoryId", "int", 0, true),
            WithDefault(typed(money, "Price"), "DF_Books_Price", "((0))"),
            Col("Published", "datetime", 0, true), Col("Pages", "int", 0, true),
            Col("Notes", "text", 0, true)});
    create(dbo, "BookAuthors",
           {Key("BookId"), Key("AuthorId"),
            WithDefault(Col("AuthorOrder", "tinyint"), "DF_BookAuthors_AuthorOrder", "((1))")});
    create(dbo, "Stores",
           {Key("StoreId", true), Col("Name", text, 60), Col("Address", text, 80, true),
            Col("City", text, 40),
            WithDefault(Col("Country", text, 30), "DF_Stores_Country", country),
            typed(phone, "Phone", true)});
    create(dbo, "Stock",
           {Key("StoreId"), Key("BookId"),
            WithDefault(Col("Quantity", "int"), "DF_Stock_Quantity", "((0))"),
            WithDefault(Col("LastUpdated", "datetime"), "DF_Stock_LastUpdated", now)});
    create(dbo, "Customers",
           {Key("CustomerId", true), Col("FirstName", text, 40), Col("LastName", text, 40),
            Col("Email", text, 100, true), Col("City", text, 40, true),
            WithDefault(Col("Country", text, 30), "DF_Customers_Country", country),
            typed(phone, "Phone", true),
            WithDefault(Col("Joined", "datetime"), "DF_Customers_Joined", now)});
    create(dbo, "Employees",
           {Key("EmployeeId", true), Col("FirstName", text, 40), Col("LastName", text, 40),
            Col("Title", text, 40, true), Col("StoreId", "int", 0, true),
            Col("HireDate", "datetime"), typed(money, "Salary"), Col("ManagerId", "int", 0, true)});
    create(dbo, "Orders",
           {Key("OrderId", true), Col("CustomerId", "int"), Col("StoreId", "int"),
            Col("EmployeeId", "int", 0, true),
            WithDefault(Col("OrderDate", "datetime"), "DF_Orders_OrderDate", now),
            WithDefault(Col("Status", "char", 1), "DF_Orders_Status", "('N')"),
            WithDefault(typed(money, "Total"), "DF_Orders_Total", "((0))")});
    create(dbo, "OrderItems",
           {Key("OrderId"),
            [] {
                ColumnDef line = Col("LineNo", "smallint");
                line.inPrimaryKey = true;
                return line;
            }(),
            Col("BookId", "int"),
            WithDefault(Col("Quantity", "smallint"), "DF_OrderItems_Quantity", "((1))"),
            typed(money, "UnitPrice"),
            WithDefault(Decimal("Discount", 4, 2), "DF_OrderItems_Discount", "((0))")});
    create(dbo, "Reviews",
           {Key("ReviewId", true), Col("BookId", "int"), Col("CustomerId", "int", 0, true),
            Col("Rating", "tinyint"), Col("Comment", text, 500, true),
            WithDefault(Col("Reviewed", "datetime"), "DF_Reviews_Reviewed", now)});
    create(QStringLiteral("sales"), "Promotions",
           {Key("PromotionId", true), Col("Name", text, 60), Col("BookId", "int", 0, true),
            Decimal("Discount", 4, 2), Col("StartDate", "datetime"),
            Col("EndDate", "datetime", 0, true)},
           archive ? QStringLiteral("ARCHIVE") : QString());

    const auto index = [&](const QString& owner, const QString& table, const QString& name,
                           const QStringList& columns, int type = 0,
                           const QList<bool>& descending = {}) {
        IndexDef def;
        def.name = name;
        def.columns = columns;
        def.descending = descending;
        def.type = type;
        def.fillFactor = 90;
        sandbox.createIndex(ObjectRef{database, owner, table, {}, {}}, def);
    };
    index(dbo, "Categories", "UQ_Categories_Name", {"Name"}, IndexType::UniqueKey);
    index(dbo, "Authors", "IX_Authors_Name", {"LastName", "FirstName"});
    index(dbo, "Books", "UQ_Books_ISBN", {"ISBN"}, IndexType::UniqueKey);
    index(dbo, "Books", "IX_Books_Title", {"Title"});
    index(dbo, "Books", "IX_Books_Publisher", {"PublisherId"});
    index(dbo, "BookAuthors", "IX_BookAuthors_Author", {"AuthorId"});
    index(dbo, "Customers", "IX_Customers_Email", {"Email"}, IndexType::Unique);
    index(dbo, "Orders", "IX_Orders_Customer", {"CustomerId"});
    index(dbo, "Orders", "IX_Orders_Date", {"OrderDate"}, 0, {true});
    index(dbo, "Reviews", "IX_Reviews_Book", {"BookId", "Rating"}, 0, {false, true});

    const auto check = [&](const QString& owner, const QString& table, const QString& name,
                           const QString& expression) {
        CheckDef def;
        def.name = name;
        def.text = expression;
        sandbox.addCheck(ObjectRef{database, owner, table, {}, {}}, def);
    };
    check(dbo, "Authors", "CK_Authors_BirthYear", "([BirthYear] >= 1000 AND [BirthYear] <= 2100)");
    check(dbo, "Books", "CK_Books_Price", "([Price] >= 0)");
    check(dbo, "Books", "CK_Books_Pages", "([Pages] > 0)");
    check(dbo, "Stock", "CK_Stock_Quantity", "([Quantity] >= 0)");
    check(dbo, "Employees", "CK_Employees_Salary", "([Salary] > 0)");
    check(dbo, "Orders", "CK_Orders_Status", "([Status] IN ('N', 'P', 'S', 'C'))");
    check(dbo, "OrderItems", "CK_OrderItems_Quantity", "([Quantity] > 0)");
    check(dbo, "OrderItems", "CK_OrderItems_Discount", "([Discount] >= 0 AND [Discount] < 1)");
    check(dbo, "Reviews", "CK_Reviews_Rating", "([Rating] BETWEEN 1 AND 5)");
    check("sales", "Promotions", "CK_Promotions_Dates",
          "([EndDate] IS NULL OR [EndDate] >= [StartDate])");

    const auto trigger = [&](const QString& table, const QString& body) {
        sandbox.createTrigger(ObjectRef{database, {}, {}, dbo, table}, body);
    };
    trigger("Stock",
            "CREATE TRIGGER [dbo].[trStock_Update] ON [dbo].[Stock]\r\nFOR UPDATE\r\nAS\r\n"
            "UPDATE dbo.Stock SET LastUpdated = getdate()\r\n"
            "WHERE EXISTS (SELECT * FROM inserted i\r\n"
            "    WHERE i.StoreId = Stock.StoreId AND i.BookId = Stock.BookId)");
    trigger("Orders", "CREATE TRIGGER [dbo].[trOrders_Delete] ON [dbo].[Orders]\r\nFOR DELETE\r\n"
                      "AS\r\nDELETE FROM dbo.OrderItems\r\n"
                      "WHERE OrderId IN (SELECT OrderId FROM deleted)");
    trigger("Reviews",
            "CREATE TRIGGER [dbo].[trReviews_Insert] ON [dbo].[Reviews]\r\nFOR INSERT\r\n"
            "AS\r\nIF EXISTS (SELECT * FROM inserted WHERE Rating NOT BETWEEN 1 AND 5)\r\n"
            "    RAISERROR ('Ratings run from 1 to 5.', 16, 1)");

    // The rows, in one transaction.
    Numbers random;
    Transaction transaction(db);
    {
        Inserter rows(db, dbo, "Publishers", {"PublisherId", "Name", "City", "Country", "Phone"});
        for (int i = 1; i <= 20; ++i) {
            const int city = random.next(Cities.size());
            rows.add({i,
                      QStringLiteral("%1 %2 Press")
                          .arg(random.pick(TitleWords), LastNames.at(i % LastNames.size())),
                      Cities.at(city), Countries.at(city), PhoneOf(i)});
        }
    }
    {
        Inserter rows(db, dbo, "Categories", {"CategoryId", "Name", "ParentId"});
        for (int i = 1; i <= CategoryNames.size(); ++i)
            rows.add({i, CategoryNames.at(i - 1),
                      i == 2 || i == 3 || i == 4 ? QVariant(1) : QVariant()});
    }
    {
        Inserter rows(db, dbo, "Authors",
                      {"AuthorId", "FirstName", "LastName", "Country", "BirthYear", "Phone"});
        for (int i = 1; i <= 150; ++i)
            rows.add({i, random.pick(FirstNames), random.pick(LastNames),
                      i % 7 == 0 ? QVariant() : QVariant(random.pick(Countries)),
                      i % 11 == 0 ? QVariant() : QVariant(1920 + random.next(80)),
                      i % 3 == 0 ? QVariant(PhoneOf(1000 + i)) : QVariant()});
    }
    {
        Inserter rows(db, dbo, "Books",
                      {"BookId", "ISBN", "Title", "PublisherId", "CategoryId", "Price", "Published",
                       "Pages", "Notes"});
        for (int i = 1; i <= 600; ++i) {
            const QString title =
                QStringLiteral("The %1 %2").arg(random.pick(TitleWords), random.pick(TitleWords));
            rows.add({i, IsbnOf(i), i % 50 == 0 ? title + QStringLiteral(", Volume 2") : title,
                      1 + random.next(20),
                      i % 13 == 0 ? QVariant() : QVariant(1 + random.next(CategoryNames.size())),
                      (499 + random.next(5000)) / 100.0, DateText(-random.next(3000)),
                      i % 17 == 0 ? QVariant() : QVariant(80 + random.next(900)),
                      i % 9 == 0 ? QVariant(QStringLiteral("Signed \"first\" edition; limited"))
                                 : QVariant()});
        }
    }
    {
        Inserter rows(db, dbo, "BookAuthors", {"BookId", "AuthorId", "AuthorOrder"});
        for (int book = 1; book <= 600; ++book) {
            const int authors = 1 + (book % 4 == 0) + (book % 10 == 0);
            const int first = 1 + random.next(150);
            for (int k = 0; k < authors; ++k)
                rows.add({book, 1 + (first - 1 + k * 37) % 150, k + 1});
        }
    }
    {
        Inserter rows(db, dbo, "Stores",
                      {"StoreId", "Name", "Address", "City", "Country", "Phone"});
        for (int i = 1; i <= 8; ++i)
            rows.add({i, QStringLiteral("Bookshop %1").arg(Cities.at(i - 1)),
                      QStringLiteral("%1 Main Street, Suite %2").arg(10 + i * 7).arg(i),
                      Cities.at(i - 1), Countries.at(i - 1), PhoneOf(200 + i)});
    }
    {
        Inserter rows(db, dbo, "Stock", {"StoreId", "BookId", "Quantity", "LastUpdated"});
        for (int store = 1; store <= 8; ++store)
            for (int book = store; book <= 600; book += 4)
                rows.add({store, book, random.next(40), DateText(1800 + random.next(200))});
    }
    {
        Inserter rows(
            db, dbo, "Customers",
            {"CustomerId", "FirstName", "LastName", "Email", "City", "Country", "Phone", "Joined"});
        for (int i = 1; i <= 400; ++i) {
            const QString first = random.pick(FirstNames);
            const QString last = random.pick(LastNames);
            const int city = random.next(Cities.size());
            rows.add({i, first, last,
                      i % 8 == 0 ? QVariant()
                                 : QVariant(QStringLiteral("%1.%2%3@example.com")
                                                .arg(first.toLower(), last.toLower())
                                                .arg(i)),
                      Cities.at(city), Countries.at(city),
                      i % 5 == 0 ? QVariant() : QVariant(PhoneOf(500 + i)),
                      DateText(random.next(1800), random.next(1440))});
        }
    }
    {
        Inserter rows(db, dbo, "Employees",
                      {"EmployeeId", "FirstName", "LastName", "Title", "StoreId", "HireDate",
                       "Salary", "ManagerId"});
        for (int i = 1; i <= 30; ++i)
            rows.add({i, random.pick(FirstNames), random.pick(LastNames),
                      i <= 8 ? QStringLiteral("Store Manager") : QStringLiteral("Bookseller"),
                      1 + (i - 1) % 8, DateText(random.next(1500)),
                      i <= 8 ? 52000.0 + i * 500 : 31000.0 + random.next(9000),
                      i <= 8 ? QVariant() : QVariant(1 + (i - 1) % 8)});
    }
    {
        Inserter orders(
            db, dbo, "Orders",
            {"OrderId", "CustomerId", "StoreId", "EmployeeId", "OrderDate", "Status", "Total"});
        Inserter items(db, dbo, "OrderItems",
                       {"OrderId", "LineNo", "BookId", "Quantity", "UnitPrice", "Discount"});
        static const QList<QString> statuses = {"N", "P", "S", "S", "S", "C"};
        for (int order = 1; order <= 800; ++order) {
            const int lines = 1 + random.next(4);
            double total = 0;
            QList<QVariantList> orderItems;
            for (int line = 1; line <= lines; ++line) {
                const int quantity = 1 + random.next(3);
                const double price = (499 + random.next(5000)) / 100.0;
                const double discount = random.next(4) == 0 ? 0.1 : 0.0;
                total += quantity * price * (1 - discount);
                orderItems.append({order, line, 1 + random.next(600), quantity, price, discount});
            }
            const int store = 1 + random.next(8);
            orders.add({order, 1 + random.next(400), store,
                        order % 6 == 0 ? QVariant() : QVariant(store),
                        DateText(1000 + order, random.next(1440)), random.pick(statuses),
                        qRound(total * 100) / 100.0});
            for (const QVariantList& item : orderItems)
                items.add(item);
        }
    }
    {
        Inserter rows(db, dbo, "Reviews",
                      {"ReviewId", "BookId", "CustomerId", "Rating", "Comment", "Reviewed"});
        static const QList<QString> comments = {"A delight from the first page.",
                                                "Slow start, strong ending.",
                                                "Not for me, I'm afraid.",
                                                "Read it twice, will read it again!",
                                                "Good, but too long",
                                                "Our book club loved it, every one of us."};
        for (int i = 1; i <= 500; ++i)
            rows.add({i, 1 + random.next(600),
                      i % 10 == 0 ? QVariant() : QVariant(1 + random.next(400)), 1 + random.next(5),
                      i % 4 == 0 ? QVariant() : QVariant(random.pick(comments)),
                      DateText(1200 + random.next(700))});
    }
    {
        Inserter rows(db, QStringLiteral("sales"), "Promotions",
                      {"PromotionId", "Name", "BookId", "Discount", "StartDate", "EndDate"});
        for (int i = 1; i <= 25; ++i) {
            const int start = 1500 + i * 20;
            rows.add({i, QStringLiteral("%1 Sale %2").arg(random.pick(TitleWords)).arg(i),
                      i % 5 == 0 ? QVariant() : QVariant(1 + random.next(600)),
                      (5 + random.next(30)) / 100.0, DateText(start),
                      i % 6 == 0 ? QVariant() : QVariant(DateText(start + 14))});
        }
    }
    transaction.commit();

    // The foreign keys come last, so adding them checks the rows above.
    const auto foreignKey = [&](const QString& owner, const QString& table, const QString& name,
                                const QStringList& columns, const QString& referenced,
                                const QStringList& referencedColumns,
                                ReferentialAction onDelete = ReferentialAction::NoAction) {
        ForeignKeyDef def;
        def.name = name;
        def.columns = columns;
        def.referencedOwner = dbo;
        def.referencedTable = referenced;
        def.referencedColumns = referencedColumns;
        def.onDelete = onDelete;
        sandbox.addForeignKey(ObjectRef{database, owner, table, {}, {}}, def);
    };
    const auto cascade = ReferentialAction::Cascade;
    const auto setNull = ReferentialAction::SetNull;
    foreignKey(dbo, "Categories", "FK_Categories_Parent", {"ParentId"}, "Categories",
               {"CategoryId"});
    foreignKey(dbo, "Books", "FK_Books_Publishers", {"PublisherId"}, "Publishers", {"PublisherId"});
    foreignKey(dbo, "Books", "FK_Books_Categories", {"CategoryId"}, "Categories", {"CategoryId"},
               setNull);
    foreignKey(dbo, "BookAuthors", "FK_BookAuthors_Books", {"BookId"}, "Books", {"BookId"},
               cascade);
    foreignKey(dbo, "BookAuthors", "FK_BookAuthors_Authors", {"AuthorId"}, "Authors", {"AuthorId"});
    foreignKey(dbo, "Stock", "FK_Stock_Stores", {"StoreId"}, "Stores", {"StoreId"}, cascade);
    foreignKey(dbo, "Stock", "FK_Stock_Books", {"BookId"}, "Books", {"BookId"}, cascade);
    foreignKey(dbo, "Employees", "FK_Employees_Stores", {"StoreId"}, "Stores", {"StoreId"},
               setNull);
    foreignKey(dbo, "Employees", "FK_Employees_Manager", {"ManagerId"}, "Employees",
               {"EmployeeId"});
    foreignKey(dbo, "Orders", "FK_Orders_Customers", {"CustomerId"}, "Customers", {"CustomerId"});
    foreignKey(dbo, "Orders", "FK_Orders_Stores", {"StoreId"}, "Stores", {"StoreId"});
    foreignKey(dbo, "Orders", "FK_Orders_Employees", {"EmployeeId"}, "Employees", {"EmployeeId"},
               setNull);
    foreignKey(dbo, "OrderItems", "FK_OrderItems_Orders", {"OrderId"}, "Orders", {"OrderId"},
               cascade);
    foreignKey(dbo, "OrderItems", "FK_OrderItems_Books", {"BookId"}, "Books", {"BookId"});
    foreignKey(dbo, "Reviews", "FK_Reviews_Books", {"BookId"}, "Books", {"BookId"}, cascade);
    foreignKey(dbo, "Reviews", "FK_Reviews_Customers", {"CustomerId"}, "Customers", {"CustomerId"},
               setNull);
    foreignKey(QStringLiteral("sales"), "Promotions", "FK_Promotions_Books", {"BookId"}, "Books",
               {"BookId"}, setNull);
}

} // namespace vorn::sandbox
