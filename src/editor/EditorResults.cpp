#include "editor/EditorResults.h"

#include "editor/HtmlResultPage.h"
#include "editor/TextFile.h"
#include "widgets/ResultTable.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vorn {

TResultGrid* MakeResultView(QWidget* parent) {
    // One line per row at a fixed height (the grid's own way): long values are cut, not
    // wrapped, so the small result panel shows as many rows as it can and scrolling never
    // measures rows.
    auto* grid = new TResultGrid(parent);
    grid->setObjectName(QStringLiteral("dgResult"));
    return grid;
}

TEditorResults::TEditorResults(QWidget* parent)
    : QWidget(parent)
    , pcResults(new QTabWidget(this))
    , pcData(new QTabWidget(pcResults))
    , cbResults(new QComboBox(pcData))
    , dgResult(MakeResultView(pcData))
    , pcHTML(new QTabWidget(pcData))
    , wbContent(new QTextBrowser(pcHTML))
    , mmSource(new QPlainTextEdit(pcHTML)) {
    pcResults->setObjectName(QStringLiteral("pcResults"));
    pcData->setObjectName(QStringLiteral("pcData"));
    cbResults->setObjectName(QStringLiteral("cbResults"));
    pcHTML->setObjectName(QStringLiteral("pcHTML"));
    wbContent->setObjectName(QStringLiteral("wbContent"));
    mmSource->setObjectName(QStringLiteral("mmSource"));
    mmSource->setReadOnly(true);
    mmSource->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* gridPage = new QWidget(pcData);
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(cbResults);
    gridLayout->addWidget(dgResult, 1);
    cbResults->hide();

    pcHTML->addTab(wbContent, tr("Content"));
    pcHTML->addTab(mmSource, tr("Source"));
    pcData->setTabPosition(QTabWidget::South);
    pcData->addTab(gridPage, tr("Grid"));
    pcData->addTab(pcHTML, tr("HTML"));
    pcResults->addTab(pcData, tr("Data"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcResults);

    connect(cbResults, &QComboBox::activated, this, [this](int index) { ShowResult(index); });
}

TEditorResults::~TEditorResults() {
    // The view goes before the models it shows.
    delete dgResult;
    dgResult = nullptr;
}

void TEditorResults::Clear(const QString& statement) {
    m_statement = statement;
    // The grid lets go of the rows before they go.
    dgResult->setTable(nullptr);
    m_results.clear();
    m_shown = -1;
    cbResults->clear();
    cbResults->hide();
}

void TEditorResults::BeginResult(const QList<ColumnInfo>& columns, const QString& caption) {
    Result result;
    result.columns = columns;
    result.rows = std::make_unique<TResultTable>();
    QStringList names;
    for (const ColumnInfo& column : columns)
        names << column.name;
    result.rows->setColumns(names);
    m_results.push_back(std::move(result));
    cbResults->addItem(caption);
    cbResults->setVisible(m_results.size() > 1);
    ShowResult(int(m_results.size()) - 1);
}

void TEditorResults::AppendRows(const QList<QVariantList>& rows) {
    if (m_results.empty())
        return;
    TResultTable& table = *m_results.back().rows;
    const bool first = table.rowCount() == 0;
    table.appendRows(rows);
    if (first && m_shown == int(m_results.size()) - 1)
        FitColumns();
}

void TEditorResults::FitColumns() {
    // The columns take the width of the first rows' values (the view measures the rows in
    // sight, never all of a large result), up to a limit so one long value leaves the others
    // in view.
    dgResult->resizeColumnsToContents();
    const int widest = qMax(120, dgResult->fontMetrics().averageCharWidth() * 40);
    for (int column = 0; column < dgResult->model()->columnCount(); ++column)
        if (dgResult->columnWidth(column) > widest)
            dgResult->setColumnWidth(column, widest);
}

void TEditorResults::SetResultSource(int index, const ResultSourceTable& source) {
    if (index < 0 || index >= int(m_results.size()))
        return;
    m_results.at(size_t(index)).source = source;
    if (index == m_shown)
        dgResult->setSourceTable(source);
}

void TEditorResults::ForgetSources() {
    for (Result& result : m_results)
        result.source = {};
    dgResult->clearSourceTable();
}

TResultTable* TEditorResults::CurrentResult() const {
    return m_shown >= 0 ? m_results.at(size_t(m_shown)).rows.get() : nullptr;
}

const QList<ColumnInfo>* TEditorResults::CurrentColumns() const {
    return m_shown >= 0 ? &m_results.at(size_t(m_shown)).columns : nullptr;
}

void TEditorResults::ShowResult(int index) {
    if (index < 0 || index >= int(m_results.size()))
        return;
    m_shown = index;
    const Result& result = m_results.at(size_t(index));
    dgResult->setTable(result.rows.get());
    if (!result.source.table.isEmpty())
        dgResult->setSourceTable(result.source);
    if (result.rows->rowCount() > 0)
        FitColumns();
    cbResults->setCurrentIndex(index);
    if (HtmlShown())
        BuildHtmlView();
}

bool TEditorResults::HtmlShown() const {
    return pcData->currentWidget() == pcHTML;
}

void TEditorResults::BuildHtmlView() {
    TResultTable* rows = CurrentResult();
    if (!rows)
        return;
    const QString page =
        BuildHtmlPage(m_statement, *CurrentColumns(), rows->rowCount(),
                      [rows](int row, int column) { return rows->value(row, column); });
    mmSource->setPlainText(page);
    const QString file = HtmlPageFileName();
    WriteFileAtomically(file, page.toUtf8() + "\r\n");
    wbContent->setSource(QUrl());
    wbContent->clearHistory();
    wbContent->setSource(QUrl::fromLocalFile(file));
    wbContent->reload();
}

} // namespace vorn
