#include "widgets/SuperEdit.h"
#include "core/Errors.h"
#include "core/IniValues.h"
#include "widgets/Colors.h"

#include <QValidator>

namespace vorn {

namespace {

bool IsRejected(QChar c) {
    return c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Judges an edit by the characters it brings in, not by the whole text: every way text enters
// the field (keys, paste, drop, input methods) passes through the validator, while text the
// program set (a negative number, say) stays as it is and stays editable.
class NewDigitsValidator : public QValidator {
public:
    explicit NewDigitsValidator(QLineEdit* edit)
        : QValidator(edit)
        , m_edit(edit)
        , m_previous(edit->text()) {
        // textChanged follows every accepted change, so m_previous is the text before the
        // change being validated (the field already shows the new text while it is judged).
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_previous = text; });
    }

    State validate(QString& input, int&) const override {
        // setText() starts a fresh undo history: a change without one is the program's.
        if (!m_edit->isUndoAvailable())
            return Acceptable;
        const QString& before = m_previous;
        const qsizetype shorter = std::min(before.size(), input.size());
        qsizetype prefix = 0;
        while (prefix < shorter && before.at(prefix) == input.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix &&
               before.at(before.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        for (qsizetype i = prefix; i < input.size() - suffix; ++i) {
            if (IsRejected(input.at(i)))
                return Invalid;
        }
        return Acceptable;
    }

private:
    QLineEdit* m_edit; // the field that owns this validator
    QString m_previous;
};

} // namespace

TSuperEdit::TSuperEdit(QWidget* parent)
    : QLineEdit(parent) {}

TSuperEdit::TSuperEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent) {}

void TSuperEdit::setNumeric(bool numeric) {
    if (numeric == m_numeric)
        return;
    m_numeric = numeric;
    // The field owns the validator; replacing it deletes the previous one.
    const QValidator* old = validator();
    setValidator(numeric ? new NewDigitsValidator(this) : nullptr);
    delete old;
}

bool TSuperEdit::isEmpty() const {
    return text().trimmed().isEmpty();
}

int TSuperEdit::asInteger() const {
    // Like the standard conversion: leading blanks are skipped, anything after the digits fails.
    qsizetype start = 0;
    while (start < text().size() && text().at(start) == QLatin1Char(' '))
        ++start;
    const QString number = text().mid(start);
    // QString's conversion would also let trailing blanks through.
    const auto value =
        number.isEmpty() || number.back().isSpace() ? std::nullopt : ParseIniInteger(number);
    if (!value)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text()));
    return *value;
}

void TSuperEdit::setInteger(int value) {
    setText(QString::number(value));
}

void TSuperEdit::activate() {
    setEnabled(true);
    SetFieldColor(this, clWindow);
}

void TSuperEdit::deactivate() {
    setEnabled(false);
    SetFieldColor(this, clBtnFace);
    if (!m_keep)
        clear();
}

void TSuperEdit::setActive(bool active) {
    if (active)
        activate();
    else
        deactivate();
}

} // namespace vorn
