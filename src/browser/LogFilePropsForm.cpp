#include "browser/LogFilePropsForm.h"

#include "browser/PaneGrid.h"
#include "server/LogFile.h"

#include <cmath>

namespace vorn {

using FT = TMemTable::FieldType;

TDMOLogFilePropsForm::TDMOLogFilePropsForm(QWidget* owner)
    : TPropertyPane(owner) {
    setObjectName(QStringLiteral("DMOLogFilePropsForm"));
    grdProperties = AddGridTab(tr("Properties"), [this] {
        QList<QVariantList> rows;
        for (const auto& file : SelectedAs<LogFile>()) {
            // An unlimited maximum (-1 on the server) is an empty cell, as the log file dialog
            // shows it.
            const double maximum = file->MaximumSize();
            rows.append({file->Name(), file->PhysicalName(), qint64(std::llround(file->Size())),
                         maximum < 0 ? QVariant() : QVariant(qint64(std::llround(maximum)))});
        }
        return rows;
    });
    // The growth is left out: its unit (megabytes or percent) varies per file, and a column in
    // kilobytes would misstate the percent ones.
    grdProperties->DefineFields({{QStringLiteral("LogFile"), FT::String, tr("LogFile")},
                                 {QStringLiteral("PhysName"), FT::String, tr("Filename")},
                                 {QStringLiteral("Size"), FT::Integer, tr("Size (MB)")},
                                 {QStringLiteral("MaxSize"), FT::Integer, tr("Max Size")}},
                                {QStringLiteral("LogFile")});
}

} // namespace vorn
