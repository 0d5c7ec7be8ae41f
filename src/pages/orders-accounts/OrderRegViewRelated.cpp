/*
 * Shows one related message as a group of read-only fields over a query on a table the caller
 * names. The constructor builds the statement, the fields and the layout once and binds the fields
 * to columns; no row is read until Open gives a document id. Values then hands out the same row as
 * texts, and CaptionOf the captions beside them. Both, like EditOf, count columns in the order of
 * RelatedColumns(), not in the order of the rows on screen.
 */
#include "pages/orders-accounts/OrderRegViewRelated.h"

#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FieldColouring.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/kvbTimeEdit.h"
#include "pages/orders-accounts/OrderRegRules.h"
#include "pages/orders-accounts/OrderRegView.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The statement passed in must yield person_code and short_name, since the edit looks up code and
// name by these two fields whichever view it reads. The name edit is made by the caller first, so
// that the caller can lay it out beside the code.
TDBCodeEdit* PersonEdit(QWidget* parent, const QString& name, const QString& sql, QLineEdit* nameEdit)
{
    TDBCodeEdit* edit = PageBuilder::BareCodeEdit(parent, name, QString(), 12);
    edit->SetSQLText(sql);
    edit->SetFieldCode(QStringLiteral("person_code"));
    edit->SetFieldName(QStringLiteral("short_name"));
    edit->CaptionDialog = QStringLiteral("Возможные получатели");
    edit->NameNotFoundStr = QStringLiteral("Депонент не найден");
    edit->SetNameEdit(nameEdit);
    edit->SetReadOnly(true);
    SetFieldBackground(*edit->Edit(), ReadOnlyFieldColour(*edit->Edit()));
    edit->setMaximumWidth(160);
    return edit;
}

TkvbDBEdit* TextEdit(QWidget* parent, const QString& name)
{
    TkvbDBEdit* edit = PageBuilder::TextEdit(parent, name, QString());
    edit->SetReadOnly(true);
    edit->setMaximumWidth(260);
    return edit;
}

} // namespace

TRelatedMessageBlock::TRelatedMessageBlock(const QString& tableName, QWidget* parent)
    : QGroupBox(QStringLiteral("Связанное сообщение"), parent), FQuery(std::make_unique<TKVBQuery>())
{
    setObjectName(QStringLiteral("RelatedMessageBlock"));
    // The table name goes into the text because SQL cannot bind an identifier as a parameter; the
    // document id stays a parameter, so one statement serves every document opened.
    FQuery->SetSQLText(QStringLiteral("select *\nfrom %1\nwhere doc_id = :doc_id").arg(tableName));
    TKVBQuery* query = FQuery.get();

    auto* depositName = new QLineEdit(this);
    FDeposit = PersonEdit(this, QStringLiteral("edRelatedDeposit"), QStringLiteral("select * from q_deposit"), depositName);
    auto* contragName = new QLineEdit(this);
    FContrag = PersonEdit(this, QStringLiteral("edRelatedContrag"), QStringLiteral("select * from q_persons"), contragName);
    auto* number = TextEdit(this, QStringLiteral("edRelatedContrDId"));
    auto* isoType = TextEdit(this, QStringLiteral("edRelatedIsoNotifyType"));
    auto* kvbType = TextEdit(this, QStringLiteral("edRelatedOrderType"));
    auto* date = new TkvbDBDateEdit(this);
    date->setObjectName(QStringLiteral("edRelatedCreateDate"));
    date->SetReadOnly(true);
    date->setMaximumWidth(120);
    auto* time = new TkvbDBTimeEdit(this);
    time->setObjectName(QStringLiteral("edRelatedCreateTime"));
    time->SetShowSeconds(true);
    time->SetReadOnly(true);
    time->setMaximumWidth(80);

    FDeposit->SetDataSource(query, QStringLiteral("deposit_c"));
    FContrag->SetDataSource(query, QStringLiteral("contrag_c"));
    number->SetDataSource(query, QStringLiteral("contr_d_id"));
    isoType->SetDataSource(query, QStringLiteral("iso_notify_type"));
    kvbType->SetDataSource(query, QStringLiteral("order_type_id"));
    // Date and time come from the single column createdate, so two edits are bound to it.
    date->SetDataSource(query, QStringLiteral("createdate"));
    time->SetDataSource(query, QStringLiteral("createdate"));

    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, 203);
    // Lays one caption and its edit in a grid row and returns the label, which is kept for
    // CaptionOf. A null beside leaves the third column of that row empty.
    const auto addRow = [&](int row, const QString& caption, QWidget* edit, QWidget* beside) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, Qt::AlignLeft);
        // The time edit stays at the left at its own width, while a person's name edit gets no
        // alignment and so fills the cell.
        if (beside)
            grid->addWidget(beside, row, 2, beside == time ? Qt::AlignLeft : Qt::Alignment());
        return label;
    };
    // The rows in the order of RelatedColumns(): deposit_c, contrag_c,
    // contr_d_id, iso_notify_type, createdate, order_type_id.
    QLabel* deposit = addRow(0, QStringLiteral("Получатель"), FDeposit, depositName);
    QLabel* numberLabel = addRow(1, QStringLiteral("Идентификатор связанного сообщения"), number, nullptr);
    QLabel* isoLabel = addRow(2, QStringLiteral("Тип связанного сообщения ISO"), isoType, nullptr);
    QLabel* kvbLabel = addRow(3, QStringLiteral("Тип связанного сообщения в КВБ"), kvbType, nullptr);
    QLabel* dateLabel = addRow(4, QStringLiteral("Дата создания связанного сообщения"), date, time);
    // The sender is the last row on screen though contrag_c is the second column, so a grid row
    // number is no index into the lists below.
    QLabel* contrag = addRow(5, QStringLiteral("Отправитель"), FContrag, contragName);
    grid->setColumnStretch(2, 1);
    // Both lists are indexed as RelatedColumns(): 0 is deposit_c, 4 is createdate, 5 is
    // order_type_id. The date edit alone stands for createdate. A column added there needs its
    // place in both lists, or EditOf and CaptionOf answer for the wrong column.
    FEdits = {FDeposit, FContrag, number, isoType, date, kvbType};
    FLabels = {deposit, contrag, numberLabel, isoLabel, dateLabel, kvbLabel};

    connect(FDeposit, &TCodeEdit::CodeExit, this, [this] { SetInitiatorLookupForReceiver(*FContrag, FDeposit->Text()); });
}

// Defined here because the header only declares TKVBQuery, and the unique_ptr needs the full type
// to delete it.
TRelatedMessageBlock::~TRelatedMessageBlock() = default;

void TRelatedMessageBlock::Open(int docId)
{
    // The query may still hold the previous document's row, so it is closed before its connection
    // and parameter change. The connection is taken anew at each opening.
    FQuery->Close();
    FQuery->SetConnection(ThreadDU().prior());
    TParam& param = FQuery->ParamByName(QStringLiteral("doc_id"));
    param.DataType = ftInteger;
    param.Value = docId;
    FQuery->Open();
}

QStringList TRelatedMessageBlock::Values() const
{
    QStringList values;
    // Without a row the list has no entries at all, rather than six empty texts, so a caller must
    // check its size before indexing.
    if (!FQuery->Active() || FQuery->IsEmpty())
        return values;
    for (const QString& column : RelatedColumns())
        values << FQuery->FieldByName(column).AsString();
    return values;
}

QString TRelatedMessageBlock::CaptionOf(int column) const
{
    // value() gives null for an index outside the list, which turns into an empty caption.
    const QLabel* label = FLabels.value(column);
    return label ? label->text() : QString();
}
