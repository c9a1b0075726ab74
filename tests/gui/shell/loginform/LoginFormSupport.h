#pragma once

#include "app/LoginForm.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrid.h"
#include "widgets/MemTable.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <functional>

namespace vorn::test {

// Queues a handler for the next connect dialog: the body drives the dialog, the handler then
// gives the dialog's own result back (Rejected when the body did not close it).
inline void OnLoginForm(ScriptedDialogs& dialogs, std::function<void(TLoginForm&)> body) {
    dialogs.onDialog([body = std::move(body)](QDialog& dialog) {
        auto* form = qobject_cast<TLoginForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        body(*form);
        return dialog.result();
    });
}

// The grid row of a registration, by its name; -1 when none shows it.
inline int RowOf(const TLoginForm& form, const QString& name) {
    return form.mtRegistrations->findRow(QStringLiteral("Name"), name);
}

// Selects exactly these rows, the first of them current.
inline void SelectRows(TLoginForm& form, const QList<int>& rows) {
    QItemSelectionModel* selection = form.dgRegistrations->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(form.mtRegistrations->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        selection->setCurrentIndex(form.mtRegistrations->index(rows.first(), 0),
                                   QItemSelectionModel::NoUpdate);
}

} // namespace vorn::test
