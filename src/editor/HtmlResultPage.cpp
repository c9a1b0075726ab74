#include "editor/HtmlResultPage.h"

#include "core/SettingsFolder.h"

#include <QDate>
#include <QDateTime>

namespace vorn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ValueText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

} // namespace

bool HtmlPageShowsKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Date:
    case FieldKind::DateTime:
        return true;
    default:
        return false;
    }
}

QString BuildHtmlPage(const QString& statement, const QList<ColumnInfo>& columns, int rowCount,
                      const std::function<QVariant(int row, int column)>& value) {
    QList<int> shown;
    for (int i = 0; i < columns.size(); ++i)
        if (HtmlPageShowsKind(columns.at(i).kind))
            shown << i;
    // The statement as a list of lines, each ending in CR LF.
    QString lines;
    for (const QString& line : statement.split(QLatin1Char('\n')))
        lines += Escaped(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line) + kCrLf;

    QString page;
    page +=
        QStringLiteral("<html> <head> <title>") + lines + QStringLiteral("</title></head>") + kCrLf;
    page += QStringLiteral("<body>") + kCrLf;
    page += QStringLiteral("<i>") + lines + QStringLiteral("</i>") + kCrLf;
    page += QStringLiteral("<table border=\"1\" width=\"100%\">") + kCrLf;
    page += QStringLiteral("<tr>") + kCrLf;
    for (int column : shown)
        page += QStringLiteral("<td><b>") + Escaped(columns.at(column).name) +
                QStringLiteral("</b></td>") + kCrLf;
    page += QStringLiteral("</tr>") + kCrLf;
    for (int row = 0; row < rowCount; ++row) {
        page += QStringLiteral("<tr>") + kCrLf;
        for (int column : shown)
            page += QStringLiteral("<td>") + Escaped(ValueText(value(row, column))) +
                    QStringLiteral("</td>") + kCrLf;
        page += QStringLiteral("</tr>") + kCrLf;
    }
    page += QStringLiteral("</table>") + kCrLf + QStringLiteral("</body></html>");
    return page;
}

QString HtmlPageFileName() {
    return SettingsFilePath(QStringLiteral("vorn.htm"));
}

} // namespace vorn
