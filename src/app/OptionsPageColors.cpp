#include "app/OptionsPageColors.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "app/OptionsPageColorBox.h"
#include "widgets/SyntaxEditor.h"
#include "widgets/TsqlLexer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Every class of the grammar appears at least once, so each style can be judged on real text.
constexpr const char* kSampleScript = R"(/* Monthly sales summary
   (a block comment over two lines) */
-- temporary work tables
create table #MonthlySales (Month int, Total money, Share float)
create table ##RunLog (Id int identity(1, 1), Note varchar(200))

declare @Year int, @Rate float, @Customer varchar(40)
select @Year = datepart(year, getdate()), @Rate = 1.5e3
set @Customer = 'O''Brien & Sons'

if @@rowcount = 0 and @@error = 0
    print "No rows yet"

insert into #MonthlySales (Month, Total, Share)
select datepart(month, o.OrderDate),
       sum(o.Amount),
       round(sum(o.Amount) * 100.0 / nullif(@Rate, 0), 2)
from Orders o
where o.Customer = @Customer
  and datediff(day, o.OrderDate, getdate()) < 365
group by datepart(month, o.OrderDate)
having count(*) > 10

select upper(left(@Customer, 3)) as Code,
       avg(Total) as Average, max(Share) as Best,
       sqrt(abs(min(Total))) as Spread,
       isnull(convert(varchar(10), max(Month)), 'none') as LastMonth,
       user_name() as RunBy
from #MonthlySales

insert into ##RunLog (Note) values (replace('done at ' + cast(getdate() as varchar), ' ', '_'))
drop table #MonthlySales
)";

} // namespace

TOptionsPageColors::TOptionsPageColors(QWidget* parent)
    : QWidget(parent)
    , lbElements(new QListWidget(this))
    , cbxForeground(new TOptionsPageColorBox(this))
    , cbxBackground(new TOptionsPageColorBox(this))
    , cbBold(new QCheckBox(tr("&Bold"), this))
    , cbItalic(new QCheckBox(tr("&Italic"), this))
    , cbUnderline(new QCheckBox(tr("&Underline"), this))
    , m_lexer(new TsqlLexer) {
    setObjectName(QStringLiteral("tsEditorColors"));
    SetHelpContext(this, HelpContext::OptionsEditorColors);
    edSample = new TSyntaxEditor(*m_lexer, this);
    m_lexer->setParent(edSample);
    edSample->setText(SampleText());
    edSample->setMinimumHeight(180);

    auto* elementLabel = new QLabel(tr("&Element:"), this);
    elementLabel->setBuddy(lbElements);
    auto* foregroundLabel = new QLabel(tr("&Foreground color:"), this);
    foregroundLabel->setBuddy(cbxForeground);
    auto* backgroundLabel = new QLabel(tr("B&ackground color:"), this);
    backgroundLabel->setBuddy(cbxBackground);
    auto* sampleLabel = new QLabel(tr("Sa&mple:"), this);
    sampleLabel->setBuddy(edSample);
    lbElements->setFixedHeight(130);

    auto* attributes = new QGridLayout;
    attributes->addWidget(foregroundLabel, 0, 0);
    attributes->addWidget(cbxForeground, 0, 1);
    attributes->addWidget(backgroundLabel, 1, 0);
    attributes->addWidget(cbxBackground, 1, 1);
    auto* fontStyle = new QHBoxLayout;
    fontStyle->addWidget(cbBold);
    fontStyle->addWidget(cbItalic);
    fontStyle->addWidget(cbUnderline);
    attributes->addLayout(fontStyle, 2, 0, 1, 2);
    attributes->setRowStretch(3, 1);

    auto* top = new QGridLayout;
    top->addWidget(elementLabel, 0, 0);
    top->addWidget(lbElements, 1, 0);
    top->addLayout(attributes, 1, 1);
    top->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sampleLabel);
    layout->addWidget(edSample, 1);

    connect(lbElements, &QListWidget::currentRowChanged, this,
            Guarded([this] { ElementChosen(); }));
    connect(cbxForeground, &TOptionsPageColorBox::colorChosen, this, Guarded([this](qint32 c) {
                ChangeSelected([c](TTsqlStyle& s) { s.Foreground = c; });
            }));
    connect(cbxBackground, &TOptionsPageColorBox::colorChosen, this, Guarded([this](qint32 c) {
                ChangeSelected([c](TTsqlStyle& s) { s.Background = c; });
            }));
    connect(cbBold, &QCheckBox::toggled, this,
            Guarded([this](bool on) { ChangeSelected([on](TTsqlStyle& s) { s.Bold = on; }); }));
    connect(cbItalic, &QCheckBox::toggled, this,
            Guarded([this](bool on) { ChangeSelected([on](TTsqlStyle& s) { s.Italic = on; }); }));
    connect(cbUnderline, &QCheckBox::toggled, this, Guarded([this](bool on) {
                ChangeSelected([on](TTsqlStyle& s) { s.Underline = on; });
            }));
}

QString TOptionsPageColors::SampleText() {
    return QString::fromLatin1(kSampleScript);
}

void TOptionsPageColors::Load(const TvnStorage& storage) {
    m_styles = SharedTsqlLexer().styles();
    {
        const QSignalBlocker blocker(lbElements);
        lbElements->clear();
        m_selected = -1;
        for (int i = 0; i < TTsqlStyles::Count; ++i) {
            // "None" is what no rule matches; it is no element the user can colour.
            if (m_styles[i].Description == QLatin1String("None"))
                continue;
            auto* item = new QListWidgetItem(m_styles[i].Description, lbElements);
            item->setData(Qt::UserRole, i);
        }
    }
    ShowSelectedStyle();
    LoadStyles(storage, m_styles);
    edSample->applyOptions(storage);
    m_lexer->setStyles(m_styles);
}

void TOptionsPageColors::Store(TvnStorage& storage) const {
    SaveStyles(storage, m_styles);
}

bool TOptionsPageColors::SelectElement(const QString& description) {
    const QList<QListWidgetItem*> found = lbElements->findItems(description, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    lbElements->setCurrentItem(found.first());
    return true;
}

void TOptionsPageColors::SetSampleFont(const QFont& font) {
    m_lexer->setBaseFont(font);
}

void TOptionsPageColors::ElementChosen() {
    const QListWidgetItem* item = lbElements->currentItem();
    m_selected = item ? item->data(Qt::UserRole).toInt() : -1;
    ShowSelectedStyle();
}

void TOptionsPageColors::ShowSelectedStyle() {
    // Until an element is chosen the boxes show nothing and cannot be changed: any colour they
    // showed would belong to no element.
    const bool chosen = m_selected >= 0;
    for (QWidget* control : std::initializer_list<QWidget*>{cbxForeground, cbxBackground, cbBold,
                                                            cbItalic, cbUnderline})
        control->setEnabled(chosen);
    if (!chosen) {
        const QSignalBlocker blockBold(cbBold), blockItalic(cbItalic), blockUnderline(cbUnderline);
        cbxForeground->clear();
        cbxBackground->clear();
        cbBold->setChecked(false);
        cbItalic->setChecked(false);
        cbUnderline->setChecked(false);
        return;
    }
    const TTsqlStyle& style = m_styles[m_selected];
    // Showing a style is no change to it.
    m_showing = true;
    cbxForeground->setColor(style.Foreground);
    cbxBackground->setColor(style.Background);
    cbBold->setChecked(style.Bold);
    cbItalic->setChecked(style.Italic);
    cbUnderline->setChecked(style.Underline);
    m_showing = false;
}

void TOptionsPageColors::ChangeSelected(const std::function<void(TTsqlStyle&)>& change) {
    if (m_showing || m_selected < 0)
        return;
    change(m_styles[m_selected]);
    m_lexer->setStyles(m_styles);
}

} // namespace vorn
