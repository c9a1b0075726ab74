#include "server/sandbox/SampleDatabase.h"
#include "server/sandbox/SandboxProvider.h"

namespace vorn::sandbox {

namespace {

// The bookshop's views and procedures, as their authors would have typed them.
const char* const sampleViews[] = {
    R"(CREATE VIEW dbo.BookList
AS
SELECT b.BookId, b.ISBN, b.Title, p.Name AS Publisher, c.Name AS Category, b.Price, b.Published
FROM dbo.Books b
INNER JOIN dbo.Publishers p ON p.PublisherId = b.PublisherId
LEFT JOIN dbo.Categories c ON c.CategoryId = b.CategoryId)",
    R"(CREATE VIEW dbo.AuthorTitles
AS
SELECT a.AuthorId, a.FirstName + ' ' + a.LastName AS Author, b.Title, ba.AuthorOrder
FROM dbo.Authors a
INNER JOIN dbo.BookAuthors ba ON ba.AuthorId = a.AuthorId
INNER JOIN dbo.Books b ON b.BookId = ba.BookId)",
    R"(CREATE VIEW dbo.SalesByStore
AS
SELECT s.StoreId, s.Name AS Store, s.City, COUNT(o.OrderId) AS Orders, SUM(o.Total) AS Sales
FROM dbo.Stores s
LEFT JOIN dbo.Orders o ON o.StoreId = s.StoreId
GROUP BY s.StoreId, s.Name, s.City)",
    R"(CREATE VIEW dbo.LowStock
AS
SELECT st.Name AS Store, b.Title, k.Quantity
FROM dbo.Stock k
INNER JOIN dbo.Stores st ON st.StoreId = k.StoreId
INNER JOIN dbo.Books b ON b.BookId = k.BookId
WHERE k.Quantity < 5)",
    R"(CREATE VIEW dbo.TopRatedBooks
AS
SELECT bl.BookId, bl.Title, bl.Publisher, AVG(r.Rating) AS AverageRating, COUNT(*) AS Reviews
FROM dbo.BookList bl
INNER JOIN dbo.Reviews r ON r.BookId = bl.BookId
GROUP BY bl.BookId, bl.Title, bl.Publisher)",
    R"(CREATE VIEW sales.CurrentPromotions
AS
SELECT p.PromotionId, p.Name, b.Title, p.Discount, p.StartDate, p.EndDate
FROM sales.Promotions p
LEFT JOIN dbo.Books b ON b.BookId = p.BookId
WHERE p.EndDate IS NULL OR p.EndDate >= GETDATE())",
};

const char* const sampleProcedures[] = {
    R"(CREATE PROCEDURE dbo.GetBooksByAuthor
    @AuthorId int
AS
SELECT b.BookId, b.Title, b.Price
FROM dbo.Books b
INNER JOIN dbo.BookAuthors ba ON ba.BookId = b.BookId
WHERE ba.AuthorId = @AuthorId
ORDER BY b.Title)",
    R"(CREATE PROCEDURE dbo.AddOrder
    @CustomerId int,
    @StoreId int,
    @EmployeeId int = NULL,
    @OrderId int OUTPUT
AS
INSERT INTO dbo.Orders (CustomerId, StoreId, EmployeeId, OrderDate, Status, Total)
VALUES (@CustomerId, @StoreId, @EmployeeId, GETDATE(), 'N', 0)
SET @OrderId = SCOPE_IDENTITY())",
    R"(CREATE PROCEDURE dbo.AddOrderItem
    @OrderId int,
    @LineNo smallint,
    @BookId int,
    @Quantity smallint,
    @UnitPrice money_amount
AS
INSERT INTO dbo.OrderItems (OrderId, [LineNo], BookId, Quantity, UnitPrice, Discount)
VALUES (@OrderId, @LineNo, @BookId, @Quantity, @UnitPrice, 0)
UPDATE dbo.Orders SET Total = Total + @Quantity * @UnitPrice WHERE OrderId = @OrderId)",
    R"(CREATE PROCEDURE dbo.SearchBooks
    @Title varchar(120) = '%',
    @MaxPrice money = NULL
AS
SELECT BookId, ISBN, Title, Publisher, Price
FROM dbo.BookList
WHERE Title LIKE @Title AND (@MaxPrice IS NULL OR Price <= @MaxPrice)
ORDER BY Title)",
    R"(CREATE PROCEDURE dbo.RestockBook
    @StoreId int,
    @BookId int,
    @Quantity int
AS
UPDATE dbo.Stock SET Quantity = Quantity + @Quantity, LastUpdated = GETDATE()
WHERE StoreId = @StoreId AND BookId = @BookId)",
    R"(CREATE PROCEDURE dbo.AuthorReport
    @AuthorId int,
    @BookCount int OUTPUT
AS
SELECT FirstName, LastName, Country FROM dbo.Authors WHERE AuthorId = @AuthorId
SELECT @BookCount = COUNT(*) FROM dbo.BookAuthors WHERE AuthorId = @AuthorId
EXEC dbo.GetBooksByAuthor @AuthorId)",
};

ObjectRef Ref(const QString& database, const QString& owner, const QString& name) {
    return ObjectRef{database, owner, name, {}, {}};
}

} // namespace

void AddSampleDatatypes(SandboxProvider& sandbox, const QString& database) {
    auto type = [](const char* name, const char* base, int length, int precision, int scale,
                   bool nulls) {
        UserDatatypeDef def;
        def.name = QLatin1String(name);
        def.owner = QStringLiteral("dbo");
        def.baseType = QLatin1String(base);
        def.length = length;
        def.precision = precision;
        def.scale = scale;
        def.allowNulls = nulls;
        return def;
    };
    sandbox.createUserDatatype(database, type("isbn_code", "varchar", 17, 0, 0, false));
    sandbox.createUserDatatype(database, type("phone_number", "varchar", 24, 0, 0, true));
    sandbox.createUserDatatype(database, type("money_amount", "money", 8, 19, 4, true));
}

void AddSampleCode(SandboxProvider& sandbox, const QString& database) {
    const QString dbo = QStringLiteral("dbo");
    // Defaults and rules, bound to columns and to the money type.
    sandbox.createCodeObject(ObjectKind::Default,
                             Ref(database, dbo, QStringLiteral("DefaultCountry")),
                             QStringLiteral("'USA'"));
    sandbox.createCodeObject(ObjectKind::Default, Ref(database, dbo, QStringLiteral("DefaultZero")),
                             QStringLiteral("0"));
    sandbox.createCodeObject(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("PositiveAmount")),
                             QStringLiteral("@amount >= 0"));
    sandbox.createCodeObject(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("RatingRange")),
                             QStringLiteral("@rating BETWEEN 1 AND 5"));
    sandbox.createCodeObject(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("OrderStatus")),
                             QStringLiteral("@status IN ('N', 'P', 'S', 'C')"));

    sandbox.createCodeObject(ObjectKind::Default,
                             Ref(database, dbo, QStringLiteral("DefaultToday")),
                             QStringLiteral("GETDATE()"));
    // Stores, customers and publishers declare their own country default.
    sandbox.bindToColumn(ObjectKind::Default, Ref(database, dbo, QStringLiteral("DefaultCountry")),
                         Ref(database, dbo, QStringLiteral("Authors")), QStringLiteral("Country"));
    sandbox.bindToColumn(ObjectKind::Default, Ref(database, dbo, QStringLiteral("DefaultToday")),
                         Ref(database, dbo, QStringLiteral("Employees")),
                         QStringLiteral("HireDate"));
    sandbox.bindToDatatype(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("PositiveAmount")),
                           QStringLiteral("money_amount"), false);
    sandbox.bindToDatatype(ObjectKind::Default, Ref(database, dbo, QStringLiteral("DefaultZero")),
                           QStringLiteral("money_amount"), true);
    sandbox.bindToColumn(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("PositiveAmount")),
                         Ref(database, dbo, QStringLiteral("Stock")), QStringLiteral("Quantity"));
    sandbox.bindToColumn(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("RatingRange")),
                         Ref(database, dbo, QStringLiteral("Reviews")), QStringLiteral("Rating"));
    sandbox.bindToColumn(ObjectKind::Rule, Ref(database, dbo, QStringLiteral("OrderStatus")),
                         Ref(database, dbo, QStringLiteral("Orders")), QStringLiteral("Status"));

    for (const char* text : sampleViews)
        sandbox.createCodeObject(ObjectKind::View, Ref(database, dbo, {}), QString::fromUtf8(text));
    for (const char* text : sampleProcedures)
        sandbox.createCodeObject(ObjectKind::StoredProcedure, Ref(database, dbo, {}),
                                 QString::fromUtf8(text));
}

} // namespace vorn::sandbox
