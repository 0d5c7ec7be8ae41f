/*
 * Builds a window that asks the web service for the deponent's clients and then filters and sorts
 * the fetched ones without asking it again. GetData does the fetch and resets the sorting. Filter
 * turns the fields into a select with parameters, and both filtering and sorting end in Reopen,
 * which alone opens the query and hands it to the grid. Until a first fetch has succeeded
 * m_fetched is false, and Filter and SortByColumn return at once. The query has to be taken off
 * the grid before it is closed, changed or destroyed.
 */
#include "mainwindow/online/GetDepoClients.h"

#include "core/data/DU.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBADOQuery.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/CodeEdit.h"
#include "mainwindow/admin/DateRangeFrame.h"
#include "mainwindow/online/DepoClients.h"
#include "mainwindow/ports/OnlineInformation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Field name and caption of each column shown; ShowDataSet hides the fields not named here. The
// order matters too, because DateColumns cuts the date columns out by position.
const QList<QPair<QString, QString>> kCaptions = {
    {QStringLiteral("kvbcode"), QStringLiteral("Депозитарный код клиента")},
    {QStringLiteral("name"), QStringLiteral("Краткое наименование юр. Лица/ФИО физ. лица")},
    {QStringLiteral("longname"), QStringLiteral("Полное наименование юр./физ. лица")},
    {QStringLiteral("inn"), QStringLiteral("ИНН")},
    {QStringLiteral("prsntpname"), QStringLiteral("Признак: юр. лицо/физ. лицо")},
    {QStringLiteral("cntry"), QStringLiteral("Код страны")},
    {QStringLiteral("cntry_desc"), QStringLiteral("Страна")},
    {QStringLiteral("ogrn"), QStringLiteral("ОГРН/Регистрационный номер")},
    {QStringLiteral("regdt"), QStringLiteral("Дата гос. регистрации (дата рождения для физлица)")},
    {QStringLiteral("ordercrdt"), QStringLiteral("Дата регистрации анкеты")},
    {QStringLiteral("orderlstdt"), QStringLiteral("Дата последнего изменения анкеты")},
    {QStringLiteral("w8txregdt"), QStringLiteral("Дата регистрации документа W8TX при его наличии")},
    {QStringLiteral("w8txexpdt"), QStringLiteral("Дата окончания действия документа W8TX при его наличии")},
    {QStringLiteral("w9txregdt"), QStringLiteral("Дата регистрации документа W9TX при его наличии")},
    {QStringLiteral("w9txexpdt"), QStringLiteral("Дата окончания действия документа W9TX при его наличии")},
    {QStringLiteral("chapt3stat"), QStringLiteral("Статус по Chapter 3")},
    {QStringLiteral("chapt4stat"), QStringLiteral("Статус по Chapter 4")},
};

} // namespace

const QList<QPair<QString, QString>>& TfrmGetDepoClients::DateColumns()
{
    // Positions 8 to 14 of kCaptions, from regdt to w9txexpdt, are the seven dates. A caption
    // inserted before or among them shifts the cut, so the 8 and the 7 have to change with the
    // list.
    static const QList<QPair<QString, QString>> columns = kCaptions.mid(8, 7);
    return columns;
}

// Lays out the filter fields, the date ranges and the buttons in the panels of the base form.
// Nothing is fetched here: the grid stays empty until btnGetData is pressed.
TfrmGetDepoClients::TfrmGetDepoClients(QWidget* parent)
    : TOnlineInfoForm(QStringLiteral("frmGetDepoClients"), QStringLiteral("Информация о клиентах депонента"), parent)
    , qrClients(std::make_unique<TKVBADOQuery>(ThreadDU().prior()))
{
    const auto line = [this](const char* name, int length) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        return edit;
    };
    edtKVBCode = line("edtKVBCode", 12);
    edtName = line("edtName", 120);
    edtOgrn = line("edtOgrn", 20);
    edtInn = line("edtInn", 12);
    cbPrsnTp = new QComboBox(this);
    cbPrsnTp->setObjectName(QStringLiteral("cbPrsnTp"));
    cbPrsnTp->addItem(QString(), QStringLiteral("0"));
    cbPrsnTp->addItem(QStringLiteral("Юр. лицо "), QStringLiteral("1"));
    cbPrsnTp->addItem(QStringLiteral("Физ. лицо"), QStringLiteral("2"));
    ceCntry = new TCodeEdit(this);
    ceCntry->setObjectName(QStringLiteral("ceCntry"));
    ceCntry->SetMaxLength(2);
    ceCntry->SetSQLText(QStringLiteral("select country_code, short_name from countries"));
    // Caption and widget pairs in the order they appear, one row each. The loop leaves row at 6,
    // which later serves as the row span of the date column beside them.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Код клиента", edtKVBCode},       {"Признак: юр. лицо/физ. лицо", cbPrsnTp}, {"Краткое наименование", edtName},
        {"ОГРН/Регистрационный номер", edtOgrn}, {"ИНН", edtInn},                   {"Страна", ceCntry}};
    int row = 0;
    for (const auto& [caption, widget] : fields) {
        Search()->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        Search()->addWidget(widget, row++, 1);
    }
    auto* dates = new QVBoxLayout;
    dates->setSpacing(0);
    // One frame per entry of DateColumns, appended in the same order, since FilterOfFields pairs
    // the two lists by index. The object names come from the columns, for example dr_regdt.
    for (const auto& [column, caption] : DateColumns()) {
        auto* range = new TDateRangeFrame(this);
        range->setObjectName(QStringLiteral("dr_") + column);
        range->lbDateRange->setText(caption);
        dates->addWidget(range);
        DateRanges << range;
    }
    // The ranges' captions take one width, so that their edits stand in columns.
    int captionWidth = 0;
    for (TDateRangeFrame* range : DateRanges)
        captionWidth = qMax(captionWidth, range->lbDateRange->sizeHint().width());
    for (TDateRangeFrame* range : DateRanges)
        range->lbDateRange->setMinimumWidth(captionWidth);
    Search()->addLayout(dates, 0, 2, row, 1);

    btnGetData = new QPushButton(QStringLiteral("Обновить"), SearchButtons());
    btnGetData->setToolTip(QStringLiteral("Запрос клиентов депонента с сервера КВБ"));
    btnFilter = new QPushButton(QStringLiteral("Фильтр"), SearchButtons());
    btnFilter->setToolTip(QStringLiteral("Фильтрация данных в рамках запрошенных ранее клиентов депонента"));
    btnClearFilter = new QPushButton(QStringLiteral("Очистить"), SearchButtons());
    auto* buttons = static_cast<QVBoxLayout*>(SearchButtons()->layout());
    // Each button is inserted at position 0, so they go in backwards: from the top they stand as
    // btnGetData, btnFilter, btnClearFilter and then the export button of the base form.
    buttons->insertWidget(0, btnClearFilter);
    buttons->insertWidget(0, btnFilter);
    buttons->insertWidget(0, btnGetData);

    Grid()->horizontalHeader()->setSectionsClickable(true);
    // Only clickable sections send sectionClicked. The work runs inside Guarded, as with the
    // buttons, so that a failing query is reported and does not throw through Qt's event handling.
    connect(Grid()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([this, column] { SortByColumn(column); }); });
    connect(btnGetData, &QPushButton::clicked, this, [this] { Guarded([this] { GetData(); }); });
    connect(btnFilter, &QPushButton::clicked, this, [this] { Guarded([this] { Filter(); }); });
    connect(btnClearFilter, &QPushButton::clicked, this, [this] { Guarded([this] { ClearFilter(); }); });
    Prepare();
}

TfrmGetDepoClients::~TfrmGetDepoClients()
{
    // qrClients is destroyed before the base class part, while the grid's model lives on as a
    // child of the form. Detaching it here keeps the model from pointing at a destroyed query.
    ShowDataSet(nullptr, {});
}

void TfrmGetDepoClients::Execute(QWidget* parent)
{
    TfrmGetDepoClients form(parent);
    ExecDialog(form);
}

// Fetches the clients and shows them through Filter, so fields already filled in apply to the new
// list at once. The client code works twice: it narrows what the service is asked for and is also
// a condition of the filter.
void TfrmGetDepoClients::GetData()
{
    ShowDataSet(nullptr, {});
    qrClients->Close();
    FetchDepoClients(OnlineInformation(), edtKVBCode->text().trimmed());
    // Reached only when the fetch did not throw. The sort field has to be set before Filter,
    // because Reopen puts it into the order by clause.
    m_fetched = true;
    m_sortField = QStringLiteral("kvbcode");
    // With no clicked column remembered, the first click on any header sorts ascending, even on
    // kvbcode, by which the list is already ordered.
    m_clickedField.clear();
    m_descending = false;
    Filter();
    btnExport->setEnabled(true);
}

TDepoClientsFilter TfrmGetDepoClients::FilterOfFields() const
{
    TDepoClientsFilter filter;
    filter.Code = edtKVBCode->text();
    filter.Name = edtName->text();
    filter.Ogrn = edtOgrn->text();
    filter.Inn = edtInn->text();
    filter.Country = ceCntry->CodeStr();
    // The blank first item carries "0" but means no restriction, so PersonType stays empty for it;
    // only "1" or "2" gets into the filter.
    if (cbPrsnTp->currentIndex() > 0)
        filter.PersonType = cbPrsnTp->currentData().toString();
    for (int i = 0; i < DateRanges.size(); ++i)
        filter.Dates << TClientDateBounds{DateColumns()[i].first, DateRanges[i]->DateFrom(), DateRanges[i]->DateTo()};
    return filter;
}

// Builds the select anew from the fields. The values travel as parameters and never become part of
// the SQL text, so what the user types cannot disturb the search for "order by" in Reopen.
void TfrmGetDepoClients::Filter()
{
    if (!m_fetched)
        return;
    QVariantList values;
    const QString conditions = DepoClientsConditions(FilterOfFields(), values);
    ShowDataSet(nullptr, {});
    qrClients->Close();
    qrClients->SetSQLText(kDepoClientsSelect + QStringLiteral(" where 1 = 1 ") + conditions);
    // values[0] belongs to :f0, values[1] to :f1 and so on, as DepoClientsConditions numbers them.
    // They are set before Reopen, which carries them over to the ordered text.
    for (int i = 0; i < values.size(); ++i)
        qrClients->ParamByName(QStringLiteral("f%1").arg(i)).Value = values[i];
    Reopen(qrClients->SQLText());
}

void TfrmGetDepoClients::ClearFilter()
{
    for (QLineEdit* edit : {edtKVBCode, edtName, edtOgrn, edtInn})
        edit->clear();
    ceCntry->SetCodeStr(QString());
    for (TDateRangeFrame* range : DateRanges)
        range->Clear();
    cbPrsnTp->setCurrentIndex(0);
    // Shows all fetched clients again; before the first fetch it does nothing, and only the fields
    // are emptied.
    Filter();
}

void TfrmGetDepoClients::SortByColumn(int column)
{
    if (!m_fetched || !qrClients->Active())
        return;
    TField* field = Model()->FieldOfColumn(column);
    if (!field)
        return;
    // The first click on a column sorts ascending, every further one turns the order.
    const QString name = field->FieldName();
    // Clicking name three times gives ascending, descending, ascending: the first click differs
    // from m_clickedField, the next ones flip m_descending. Clicking another column starts again
    // at ascending.
    m_descending = name == m_clickedField && !m_descending;
    m_clickedField = name;
    m_sortField = name;
    Reopen(qrClients->SQLText());
}

// Opens the query ordered by m_sortField, with the parameter values it already holds, and shows
// it. SortByColumn passes the text that is already ordered, Filter one without an order.
void TfrmGetDepoClients::Reopen(const QString& sql)
{
    // The text is cut before its "order by" and ordered by the chosen column.
    QString text = sql;
    const int orderBy = text.indexOf(QRegularExpression(QStringLiteral("order\\s+by"), QRegularExpression::CaseInsensitiveOption));
    if (orderBy >= 0)
        text = text.left(orderBy);
    // Read while the query is still open. After Filter the query is closed, so there is no current
    // client to return to; only sorting keeps the place.
    const QVariant current = qrClients->Active() && !qrClients->IsEmpty() ? qrClients->FieldValueZ(QStringLiteral("kvbcode"))
                                                                           : QVariant();
    QVector<QVariant> values;
    for (const TParam& p : qrClients->Params())
        values << p.Value;
    ShowDataSet(nullptr, {});
    qrClients->Close();
    qrClients->SetSQLText(QStringLiteral("%1 order by %2 %3")
                              .arg(text.trimmed(), TSqlDataSet::QuoteIdent(m_sortField),
                                   m_descending ? QStringLiteral("desc") : QString()));
    // The order by clause adds no parameters, so the saved values fit by position.
    for (int i = 0; i < values.size() && i < qrClients->Params().Count(); ++i)
        qrClients->Params()[i].Value = values[i];
    qrClients->Open();
    ShowDataSet(qrClients.get(), kCaptions);
    Grid()->horizontalHeader()->setSortIndicatorShown(true);
    Grid()->horizontalHeader()->setSortIndicator(Model()->ColumnOfField(m_sortField),
                                                 m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Walks to the client that was current before the sorting; kvbcode identifies it.
    if (current.isValid())
        for (qrClients->First(); !qrClients->Eof(); qrClients->Next())
            if (qrClients->FieldValueZ(QStringLiteral("kvbcode")) == current)
                break;
}
