#include "data/ParameterMarkers.h"

#include "data/Session.h"

namespace vorn {

namespace {

bool IsNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#') || c == QLatin1Char('@');
}

// Index just past a run that starts at i with the opening character and ends at close, where a
// doubled close stands for itself. An unterminated run extends to the end of the text.
qsizetype SkipQuoted(const QString& text, qsizetype i, QChar close) {
    const qsizetype n = text.size();
    for (++i; i < n; ++i) {
        if (text[i] == close) {
            if (i + 1 < n && text[i + 1] == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return n;
}

} // namespace

ParameterMarkers ParseParameterMarkers(const QString& text) {
    ParameterMarkers result;
    result.sql.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = SkipQuoted(text, i, c);
        } else if (c == QLatin1Char('[')) {
            end = SkipQuoted(text, i, QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            end = text.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && text[i + 1] == QLatin1Char(':')) {
                end = i + 2;
            } else if (i + 1 < n && IsNameStart(text[i + 1])) {
                end = i + 2;
                while (end < n && IsNamePart(text[end]))
                    ++end;
                const QString name = text.mid(i + 1, end - i - 1);
                qsizetype index = -1;
                for (qsizetype k = 0; k < result.names.size(); ++k) {
                    if (result.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    index = result.names.size();
                    result.names.append(name);
                }
                result.markers.append(int(index));
                result.sql.append(QLatin1Char('?'));
                i = end;
                continue;
            }
        }
        result.sql.append(QStringView(text).mid(i, end - i));
        i = end;
    }
    return result;
}

QVariantList ParameterMarkers::bind(const QVariantList& valuesByName) const {
    if (valuesByName.size() != names.size())
        throw ESessionError(QStringLiteral("The query has %1 parameters; %2 values were given")
                                .arg(names.size())
                                .arg(valuesByName.size()),
                            OleCode::Generic);
    QVariantList values;
    values.reserve(markers.size());
    for (int index : markers)
        values.append(valuesByName[index]);
    return values;
}

} // namespace vorn
