/*
 * Lets the user pick one delivered list and gives back its document id, or -1.
 * SelectDocumentIDFrom4RESTR08List checks the header, then builds the dialog, whose constructor
 * runs the query before it makes its widgets; an empty result ends in a warning and the dialog is
 * not shown. The query's current record is the choice: moving in the grid moves it, and
 * ChosenDocId reads it after accept. The grid works on a query owned by the dialog, so it has to
 * let go of it before the query is destroyed.
 */
#include "ownerlists/editor/SelectFrom4RESTR08List.h"

#include "coreui/ColumnFit.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "coreui/ColumnFit.h"
#include "documents/codes/ZeltUtils.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/GridLayout.h"
#include "ownerlists/model/DBOrder62.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kRestr08GridSection = QStringLiteral("O62SelectFrom4RESTR08List");

// The names must match the select list in OpenDeliveredLists; a name the query lacks is skipped
// when the captions are set.
const std::pair<const char*, const char*> kRestr08ListColumns[] = {
    {"doc_date", "Дата формирования"},  {"out_doc_num", "Исходящий номер"},
    {"in_doc_num", "Входящий номер"},   {"corporate_action_code", "Вид КД"},
    {"account_type", "Тип счета"},      {"account_number", "Номер счета"},
    {"message_function", "Назначение"}, {"information_indicator", "Тип списка"},
};

// Gives an empty string when the header has no such field, so a missing field and a blank one are
// reported alike.
QString Restr08HeaderText(const TDataSet& header, const char* field)
{
    const TField* f = header.FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A missing or null record_date gives an invalid QDate, which MissingHeaderText takes as not set.
QDate Restr08HeaderDate(const TDataSet& header)
{
    const TField* f = header.FindField(QStringLiteral("record_date"));
    return f && !f->IsNull() ? f->Value().toDate() : QDate();
}

} // namespace

namespace Restr08ListChoice {

QString MissingHeaderText(const QDate& recordDate, const QString& issuerName)
{
    const bool noDate = !recordDate.isValid();
    const bool noIssuer = issuerName.trimmed().isEmpty();
    if (noDate && noIssuer)
        return QStringLiteral("Не заданы эмитент ценных бумаг и дата, на окончание операционного дня которой "
                              "составлены данные.");
    if (noDate)
        return QStringLiteral("Не задана дата, на окончание операционного дня которой составлены данные.");
    if (noIssuer)
        return QStringLiteral("Не задан эмитент ценных бумаг.");
    return {};
}

QString NoDataText(const QDate& recordDate, const QString& issuerName)
{
    // Both values go in with one arg call, so a "%1" inside an issuer's name stays as it is. 5
    // March 2024 is shown as 05.03.2024.
    return QStringLiteral("Нет данных о зарегистрированном списке на дату %1 по ценным бумагам эмитента «%2».")
        .arg(recordDate.toString(QStringLiteral("dd.MM.yyyy")), issuerName.trimmed());
}

// The values stand in the order P0, P1, P2, not in the order the text uses them, and the list of
// types must follow the same order. record_date is cut to its date, so a time of day in it does
// not spoil the match. The joins are inner: a list without a 'D' row in pg_person_dtl_info drops
// out, and one with two such rows appears twice.
std::unique_ptr<TKVBQuery> OpenDeliveredLists(const QDate& recordDate, const QString& issuerCode)
{
    return OpenParamQuery(
        QStringLiteral("select d.doc_id, d.doc_date, rs.out_doc_num, rs.in_doc_num, rs.corporate_action_code, "
                       "rs.message_function, rs.information_indicator, pdi.account_type, pdi.account_number\n"
                       "from documents d\n"
                       "join tranzit_docs td on td.doc_id = d.doc_id and td.is_current = 'Y'\n"
                       "join order_descriptors od on td.order_desc_id = od.order_desc_id and od.order_type_id = '4RESTR08'\n"
                       "join pg_register_of_shareholders rs on td.tranzit_doc_id = rs.tranzit_doc_id\n"
                       "  and rs.record_date::date = :P1 and rs.issuer_code = :P2\n"
                       "join pg_person_dtl_info pdi on pdi.tranzit_doc_id = td.tranzit_doc_id and pdi.person_type = 'D'\n"
                       "where d.doc_status = :P0\n"
                       "  and exists (select sh.ol_shareholder_id from ol_register_list rl join ol_shareholders sh on "
                       "sh.ol_register_id = rl.ol_register_id where rl.doc_id = d.doc_id)\n"
                       "order by d.doc_date, d.doc_id"),
        {DocStatusToCode(TDocStatus::dsDeliver), recordDate, issuerCode.trimmed()}, {ftString, ftDate, ftString});
}

} // namespace Restr08ListChoice

TfrmO62SelectFrom4RESTR08List::TfrmO62SelectFrom4RESTR08List(QWidget* parent, const TDataSet& header)
    : QDialog(parent),
      FLists(Restr08ListChoice::OpenDeliveredLists(Restr08HeaderDate(header), Restr08HeaderText(header, "issuer_code")))
{
    setObjectName(QStringLiteral("frmO62SelectFrom4RESTR08List"));
    setWindowTitle(QStringLiteral("Выбор зарегистрированного списка"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите распоряжение, из списка которого должно быть удалено лицо:"), this));
    auto* issuerRow = new QHBoxLayout;
    issuerRow->addWidget(new QLabel(QStringLiteral("Эмитент"), this));
    lbIssuer = new QLabel(Restr08HeaderText(header, "issuer_name") + QStringLiteral("  ") +
                              Restr08HeaderText(header, "issuer_code"),
                          this);
    issuerRow->addWidget(lbIssuer, 1);
    layout->addLayout(issuerRow);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Дата, на окончание операционного дня которой составлены данные"), this));
    lbRecordDate = new QLabel(Restr08HeaderDate(header).toString(QStringLiteral("dd.MM.yyyy")), this);
    dateRow->addWidget(lbRecordDate, 1);
    layout->addLayout(dateRow);
    // Captions and visibility are set on the fields before the grid is given the query. The hidden
    // doc_id has to stay in the select list, since ChosenDocId reads it.
    for (const auto& [column, caption] : kRestr08ListColumns)
        if (TField* field = FLists->FindField(QLatin1String(column)))
            field->SetDisplayLabel(QString::fromUtf8(caption));
    if (TField* id = FLists->FindField(QStringLiteral("doc_id")))
        id->SetVisible(false);
    RESTR08ListGrid = new TFiltereddxDBGrid(this);
    RESTR08ListGrid->setObjectName(QStringLiteral("RESTR08ListGrid"));
    RESTR08ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RESTR08ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    RESTR08ListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RESTR08ListGrid->verticalHeader()->hide();
    RESTR08ListGrid->SetDataSet(FLists.get());
    // The captions are shown whole until the user's own layout is kept.
    FitColumnsToCaptions(RESTR08ListGrid->horizontalHeader());
    LoadGridLayout(*RESTR08ListGrid, *RESTR08ListGrid->DataSetModel(), GetGridSettingsFileName(), kRestr08GridSection);
    layout->addWidget(RESTR08ListGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOk = new QPushButton(QStringLiteral("Выбрать"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RESTR08ListGrid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // A view gets a new selection model together with a new model, so this connection has to come
    // after SetDataSet.
    connect(RESTR08ListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                // ChosenDocId reads the record, not the selection, so the record must follow the
                // grid. Rows count from 0 and RecNo from 1: row 2 is record 3. A negative row
                // leaves the record where it is.
                const int row = RESTR08ListGrid->DataSetRow(index);
                if (row >= 0 && FLists->RecNo() != row + 1)
                    FLists->SetRecNo(row + 1);
            });
}

TfrmO62SelectFrom4RESTR08List::~TfrmO62SelectFrom4RESTR08List()
{
    // The layout is saved through the grid's model, so this runs while the query is still
    // attached. An exception leaving a destructor would end the program, hence the catch of
    // everything.
    try {
        SaveGridLayout(*RESTR08ListGrid, *RESTR08ListGrid->DataSetModel(), GetGridSettingsFileName(),
                       kRestr08GridSection);
    } catch (...) {
        // A layout that cannot be kept is not worth a failing close.
    }
    // FLists is destroyed before the child widgets, which go in the QWidget destructor; without
    // this the grid would be left holding a freed query.
    RESTR08ListGrid->SetDataSet(nullptr);
}

int TfrmO62SelectFrom4RESTR08List::ChosenDocId() const
{
    if (!FLists->Active() || FLists->IsEmpty())
        return -1;
    return FLists->FieldByName(QStringLiteral("doc_id")).AsInteger();
}

int TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List(const TDataSet* header)
{
    if (!header) {
        TDBOrder62* order = CurrentDBOrder62();
        header = order ? order->tblOrder62() : nullptr;
    }
    // Without a header and without an open order both values stay empty, so MissingHeaderText
    // gives a text and the function returns before *header is used below.
    const QDate recordDate = header ? Restr08HeaderDate(*header) : QDate();
    const QString issuerName = header ? Restr08HeaderText(*header, "issuer_name") : QString();
    const QString missing = Restr08ListChoice::MissingHeaderText(recordDate, issuerName);
    if (!missing.isEmpty()) {
        LogMsg(missing);
        MsgInfo(missing);
        return -1;
    }
    TfrmO62SelectFrom4RESTR08List form(nullptr, *header);
    if (form.tblRESTRList().IsEmpty()) {
        const QString text = Restr08ListChoice::NoDataText(recordDate, issuerName);
        LogMsg(text);
        MsgWarning(text);
        return -1;
    }
    return form.exec() == QDialog::Accepted ? form.ChosenDocId() : -1;
}
