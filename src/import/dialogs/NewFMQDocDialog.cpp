/*
 * Collects the type, outgoing number, date and two recipients of a new depositary instruction and
 * has TNewFMQDoc create it. InitializeForm starts FDoc and fills the fields from it, and
 * SetTranzitType supplies the list of types. FormCloseQuery refuses acceptance while
 * CheckFMQFields finds reasons against it. UpdateEdit creates the document and copies its ids to
 * the fields the caller reads, while CancelEdit gives the outgoing number back.
 */
#include "import/dialogs/NewFMQDocDialog.h"

#include "core/MsgDialogs.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const char kCaption[] = "Подготовка распоряжения в депозитарий";

TCodeEdit* NewCodeEdit(QWidget* parent, const QString& dialogCaption, const QStringList& columns,
                       const QString& notFound)
{
    auto* edit = new TCodeEdit(parent);
    edit->SetMaxLength(12);
    edit->DialogCaption = dialogCaption;
    edit->Columns = columns;
    edit->NotFoundText = notFound;
    return edit;
}

QLineEdit* NewNameEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(280);
    return edit;
}

} // namespace

TfrmNewFMQDoc::TfrmNewFMQDoc(QWidget* parent) : TfrmBaseNewTranzit(parent)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* form = new QFormLayout;
    const QStringList columns{QStringLiteral("Тип"), QStringLiteral("Наименование")};
    const QStringList partyColumns{QStringLiteral("Код"), QStringLiteral("Наименование")};

    ed_ORDER_T_ID = NewCodeEdit(this, QStringLiteral("Транзитный документ"), columns, QStringLiteral("Код не найден"));
    form->addRow(QStringLiteral("Тип транзитного документа"), ed_ORDER_T_ID);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setMaximumHeight(48);
    ed_ORDER_T_ID->SetNameMemo(Memo1);
    form->addRow(QString(), Memo1);

    ed_contr_d_id = new QLineEdit(this);
    form->addRow(QStringLiteral("Исходящий №"), ed_contr_d_id);
    ed_createdate = new TkvbDateEdit(this);
    ed_createdate->SetRequired(true);
    form->addRow(QStringLiteral("Дата формирования"), ed_createdate);

    _RECIPIENT_CODE = NewCodeEdit(this, QStringLiteral("Возможные получатели (участники транзита)"), partyColumns,
                                  QStringLiteral("Получатель не найден"));
    RECIPIENT_CODE_name = NewNameEdit(this);
    _RECIPIENT_CODE->SetNameEdit(RECIPIENT_CODE_name);
    form->addRow(QStringLiteral("Получатель"), _RECIPIENT_CODE);
    form->addRow(QString(), RECIPIENT_CODE_name);

    _depositary_code = NewCodeEdit(this, QStringLiteral("Возможные конечные получатели"), partyColumns,
                                   QStringLiteral("Конечный получатель не найден"));
    Edit1 = NewNameEdit(this);
    _depositary_code->SetNameEdit(Edit1);
    form->addRow(QStringLiteral("Конечный получатель"), _depositary_code);
    form->addRow(QString(), Edit1);

    Body()->addLayout(form);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Only a participant that is a distribution centre may be the final recipient.
    connect(_depositary_code, &TCodeEdit::Entered, this, [this] {
        // The first entry replaces the broad list set by InitializeForm with the narrower one;
        // comparing first avoids setting the same query at each later entry.
        if (_depositary_code->SQLText() != TNewFMQDoc::FinalRecipientSql())
            _depositary_code->SetSQLText(TNewFMQDoc::FinalRecipientSql());
    });
    // Called at the end of this constructor rather than in the base's, so any virtual method it
    // reaches finds this class's overrides and finished controls.
    Prepare();
}

void TfrmNewFMQDoc::InitializeForm()
{
    TfrmBaseNewTranzit::InitializeForm();
    DocId = -1;
    TranzitDocId = -1;
    // Start comes before Number and Date are read, since both are taken from the document it
    // begins.
    FDoc.Start();
    ed_contr_d_id->setText(FDoc.Number());
    ed_createdate->SetDate(FDoc.Date());
    _RECIPIENT_CODE->SetSQLText(TNewFMQDoc::RecipientSql());
    _depositary_code->SetSQLText(QStringLiteral("select person_code, name from tranzit_contragents"));
    // One code fills both recipient fields, after their queries are set, so each list is in place
    // when its code arrives.
    const QString centre = TNewFMQDoc::FMQRecipient();
    _depositary_code->SetText(centre);
    _RECIPIENT_CODE->SetText(centre);
}

void TfrmNewFMQDoc::SetTranzitType(TTranzitDocType value)
{
    TfrmBaseNewTranzit::SetTranzitType(value);
    ed_ORDER_T_ID->SetSQLText(TNewFMQDoc::TypeListSql(value));
    // Preselects a type, which needs the query of the line above.
    ed_ORDER_T_ID->SubstFirst();
    QString caption;
    GetTranzitDocTypeCaption(value, true, caption);
    setWindowTitle(QStringLiteral("Подготовка ") + caption);
}

void TfrmNewFMQDoc::FormShow()
{
    TfrmBaseNewTranzit::FormShow();
    setWindowTitle(QString::fromUtf8(kCaption));
}

void TfrmNewFMQDoc::RollBackCount()
{
    // Passes the number as it now stands in the edit, which the user may have changed since
    // InitializeForm.
    FDoc.RollBackCount(ed_contr_d_id->text());
}

bool TfrmNewFMQDoc::CheckFMQFields()
{
    const QString reasons =
        TNewFMQDoc::CheckFMQFields(_RECIPIENT_CODE->Text(), _depositary_code->Text(), ed_ORDER_T_ID->Find());
    if (reasons.isEmpty())
        return true;
    MsgWarning(QStringLiteral("Операция неприменима, по причине: \r\n") + reasons);
    return false;
}

void TfrmNewFMQDoc::CreateFMQDocument()
{
    FDoc.CreateFMQDocument(ed_contr_d_id->text(), ed_ORDER_T_ID->Text(), ed_createdate->Date(), _RECIPIENT_CODE->Text(),
                           _depositary_code->Text());
    // Reached only when creation did not throw; after a failure the ids keep their earlier values,
    // -1 from InitializeForm, and the caller sees no new document.
    DocId = FDoc.DocId();
    TranzitDocId = FDoc.TranzitDocId();
}

bool TfrmNewFMQDoc::FormCloseQuery(int& result)
{
    // Fields are checked only on acceptance, so a half-filled dialog can still be cancelled.
    if (result == QDialog::Accepted && !CheckFMQFields())
        return false;
    return TfrmBaseNewTranzit::FormCloseQuery(result);
}

void TfrmNewFMQDoc::UpdateEdit()
{
    CreateFMQDocument();
}

void TfrmNewFMQDoc::CancelEdit()
{
    RollBackCount();
}

std::unique_ptr<INewDocDialog> MakeNewFMQDocDialog(QWidget* owner, TTranzitDocType tranzitType, TDocTypeExt extType)
{
    auto* dialog = new TfrmNewFMQDoc(owner);
    // The run takes ownership before the setters are called, so an exception from the type query
    // frees the dialog. The raw pointer stays usable because the run lives until the return.
    auto run = NewTranzitDialogRun(dialog);
    dialog->SetTranzitType(tranzitType);
    dialog->SetExtType(extType);
    return run;
}
