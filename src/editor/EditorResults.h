#pragma once

#include "data/Session.h"
#include "widgets/ResultGrid.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

namespace vorn {

class TResultTable;

// The result panel of an SQL editor window: the tab "Data" holding "Grid" (the result sets of
// the last run, the last one shown, the others a choice away) and "HTML" ("Content", the page
// shown, and "Source", its text). The panel owns the rows of every result set; the grid shows
// one of them at a time without a copy.
class TEditorResults : public QWidget {
    Q_OBJECT
public:
    explicit TEditorResults(QWidget* parent = nullptr);
    ~TEditorResults() override;

    // Drops every result (a new query runs); the statement is what the HTML page shows.
    void Clear(const QString& statement);
    // A new result set starts; it becomes the one shown.
    void BeginResult(const QList<ColumnInfo>& columns, const QString& caption);
    void AppendRows(const QList<QVariantList>& rows);
    // The table the result set at index was read from, with its key: the grid may edit it
    // (when it shows that result, now or later).
    void SetResultSource(int index, const ResultSourceTable& source);
    // Makes every result read-only (they came from a session no longer the window's).
    void ForgetSources();

    int ResultCount() const { return int(m_results.size()); }
    // The result shown in the grid (nullptr when there is none).
    TResultTable* CurrentResult() const;
    const QList<ColumnInfo>* CurrentColumns() const;
    void ShowResult(int index);

    bool HtmlShown() const;
    // Rebuilds the HTML page from the result shown: the "Source" text, the page file written
    // whole (raises EInOutError when that fails; the source already shows the page), then
    // "Content" shows the file. Nothing when no result is open.
    void BuildHtmlView();

    QTabWidget* pcResults; // the single tab "Data"
    QTabWidget* pcData;    // "Grid" and "HTML", tabs at the bottom
    QComboBox* cbResults;  // which result set the grid shows (hidden for one or none)
    TResultGrid* dgResult;
    QTabWidget* pcHTML; // "Content" and "Source"
    QTextBrowser* wbContent;
    QPlainTextEdit* mmSource;

private:
    void FitColumns();

    struct Result {
        QList<ColumnInfo> columns;
        std::unique_ptr<TResultTable> rows;
        ResultSourceTable source; // no table: read-only
    };
    std::vector<Result> m_results;
    QString m_statement;
    int m_shown = -1;
};

// Makes the view that shows a result table in the grid page: the one place that decides which
// grid the editor uses.
TResultGrid* MakeResultView(QWidget* parent);

} // namespace vorn
