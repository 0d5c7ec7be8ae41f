/*
 * Builds the form in which a transit document is started and carries what the user enters to the
 * rules object that checks and writes it. The factory sets the transit kind and then the extension
 * type; both end in OrderTypeChanged, which refits the version list and the recipient query to the
 * order type. Showing the dialog takes a number from the kind's counter, OK runs the check and
 * UpdateEdit creates the document, and CancelEdit hands the number back. Rules() is rebuilt at
 * each call from the current kind and extension type.
 */
#include "import/dialogs/NewTranzitDialog.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/locks/CounterList.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PartadCodeEdits.h"
#include "import/NewFMQDoc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

TCodeEdit* NewPartyEdit(QWidget* parent, const QString& dialogCaption, const QString& notFound, QLineEdit* nameEdit)
{
    auto* edit = new TCodeEdit(parent);
    edit->DialogCaption = dialogCaption;
    edit->NotFoundText = notFound;
    nameEdit->setReadOnly(true);
    nameEdit->setMinimumWidth(280);
    edit->SetNameEdit(nameEdit);
    return edit;
}

} // namespace

TfrmNewTranzit::TfrmNewTranzit(QWidget* parent) : TfrmBaseNewTranzit(parent)
{
    setWindowTitle(QStringLiteral("Подготовка транзитного документа"));
    auto* form = new QFormLayout;

    ed_ORDER_T_ID = new TCodeEdit(this);
    ed_ORDER_T_ID->DialogCaption = QStringLiteral("Транзитный документ");
    ed_ORDER_T_ID->Columns = {QStringLiteral("Тип"), QStringLiteral("Наименование")};
    ed_ORDER_T_ID->NotFoundText = QStringLiteral("Код не найден");
    form->addRow(QStringLiteral("Тип транзитного документа"), ed_ORDER_T_ID);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setMaximumHeight(48);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ed_ORDER_T_ID->SetNameMemo(Memo1);
    form->addRow(QString(), Memo1);

    ed_contr_d_id = new QLineEdit(this);
    ed_contr_d_id->setMaxLength(25);
    form->addRow(QStringLiteral("Исходящий №"), ed_contr_d_id);
    ed_createdate = new TkvbDateEdit(this);
    ed_createdate->SetRequired(true);
    form->addRow(QStringLiteral("Дата формирования"), ed_createdate);

    ed_contrag_name = new QLineEdit(this);
    ed_contrag_c = NewPartyEdit(this, QStringLiteral("Возможные отправители"), QStringLiteral("Отправитель не найден"),
                                ed_contrag_name);
    form->addRow(QStringLiteral("Отправитель документа"), ed_contrag_c);
    form->addRow(QString(), ed_contrag_name);

    ceRecipientName = new QLineEdit(this);
    ceRecipientCode = NewPartyEdit(this, QStringLiteral("Возможные получатели"), QStringLiteral("Получатель не найден"),
                                   ceRecipientName);
    form->addRow(QStringLiteral("Получатель документа"), ceRecipientCode);
    form->addRow(QString(), ceRecipientName);

    lbDocVersion = new QLabel(QStringLiteral("Версия ПАРТАД"), this);
    cbDocVersion = new QComboBox(this);
    form->addRow(lbDocVersion, cbDocVersion);

    Body()->addLayout(form);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The callbacks are set after the controls exist, since both handlers read the version box and
    // the recipient edit.
    ed_ORDER_T_ID->OnCodeChange = [this](QObject*, TChangeCircumstances) { OrderTypeChanged(); };
    ceRecipientCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        // Typing refuses a unit's code once the typed code is one.
        if (circumstances != ccDueToFastFind || ceRecipientCode->Found())
            RecipientChanged();
    };
    // The originator is one of the depository's counterparties once a party is edited.
    const auto partiesEntered = [this] { SetContragentCodeEditSql(*ed_contrag_c, QStringLiteral("KVB000000000")); };
    connect(ed_contrag_c, &TCodeEdit::Entered, this, partiesEntered);
    connect(ceRecipientCode, &TCodeEdit::Entered, this, partiesEntered);
    Prepare();
}

void TfrmNewTranzit::InitializeForm()
{
    TfrmBaseNewTranzit::InitializeForm();
    // -1 stands until UpdateEdit has created the document, so a caller can tell that none was
    // written.
    DocId = -1;
    TranzitDocId = -1;
    FCounterName = QStringLiteral("TRZT_NUM");
    ed_contrag_c->SetSQLText(QStringLiteral("select * from persons"));
    // The participants' directory names its code and short name so.
    ed_contrag_c->SetFieldCode(QStringLiteral("person_code"));
    ed_contrag_c->SetFieldName(QStringLiteral("short_name"));
    ed_contrag_c->SetText(GetOwnCode());
    ed_createdate->SetDate(Clock::now().date());
}

void TfrmNewTranzit::SetTranzitType(TTranzitDocType value)
{
    TfrmBaseNewTranzit::SetTranzitType(value);
    // Set before the dialog is shown: FormShow draws the number from this counter, and
    // RollBackCount returns it to whichever counter is named here at that moment.
    FCounterName = Rules().CounterName();
    ed_ORDER_T_ID->SetSQLText(TNewFMQDoc::TypeListSql(value));
    ed_ORDER_T_ID->SubstFirst();
    QString caption;
    GetTranzitDocTypeCaption(value, true, caption);
    setWindowTitle(QStringLiteral("Подготовка ") + caption);

    const TNewTranzitRules::TPartyPreset preset = Rules().PartyPreset();
    // An empty preset leaves the field as it is, so the originator can stay the own code put in by
    // InitializeForm.
    if (!preset.Originator.isEmpty())
        ed_contrag_c->SetText(preset.Originator);
    if (!preset.Recipient.isEmpty())
        ceRecipientCode->SetText(preset.Recipient);
    SetPartiesLocked(preset.Locked);
    OrderTypeChanged();
}

void TfrmNewTranzit::SetExtType(TDocTypeExt value)
{
    TfrmBaseNewTranzit::SetExtType(value);
    OrderTypeChanged();
}

void TfrmNewTranzit::SetPartiesLocked(bool locked)
{
    // Locked parties keep their preset; the check on OK finds them filled.
    for (TCodeEdit* edit : {ed_contrag_c, ceRecipientCode})
        edit->setEnabled(!locked);
}

void TfrmNewTranzit::OrderTypeChanged()
{
    const TNewTranzitRules rules = Rules();
    const QString orderType = ed_ORDER_T_ID->Text();
    FUSEDocVersion = rules.UsesVersions(orderType);
    // Clearing leaves no current item, so a type without versions hands an empty version to
    // Fields().
    cbDocVersion->clear();
    if (FUSEDocVersion) {
        cbDocVersion->addItems(rules.Versions(orderType));
        // A hidden version box is still filled and preset, and Fields() still reads its current
        // version; hiding takes away just the user's choice.
        const bool hidden = rules.VersionHidden();
        cbDocVersion->setEnabled(!hidden);
        cbDocVersion->setVisible(!hidden);
        lbDocVersion->setVisible(!hidden);
    } else {
        cbDocVersion->setEnabled(false);
        cbDocVersion->setVisible(true);
        lbDocVersion->setVisible(true);
    }
    const QString recipientSql = rules.RecipientSql(orderType);
    // The query is replaced only when it differs. The code is saved first and set again
    // afterwards, so that the entered code is applied to the new query.
    if (ceRecipientCode->SQLText() != recipientSql) {
        const QString recipient = ceRecipientCode->Text();
        ceRecipientCode->SetSQLText(recipientSql);
        ceRecipientCode->SetText(recipient);
    }
    // Comes after the recipient's query is settled, because PresetVersion looks the recipient up
    // through that query.
    if (FUSEDocVersion)
        PresetVersion();
}

void TfrmNewTranzit::PresetVersion()
{
    const TNewTranzitRules rules = Rules();
    const QString version =
        rules.DefaultVersion(rules.RecipientVersion(ceRecipientCode->SQLText(), ceRecipientCode->Text()));
    // findText gives -1 for a version the box does not offer; that clears the selection, and
    // Fields() then reports an empty version.
    cbDocVersion->setCurrentIndex(cbDocVersion->findText(version));
}

void TfrmNewTranzit::RecipientChanged()
{
    // The refused code is cleared and the method returns at once, so no version is preset from
    // that code.
    if (TNewTranzitRules::RefusedOnChoosing(ed_ORDER_T_ID->Text(), ceRecipientCode->Text())) {
        GetMessageService()->ShowMessage(
            TMessageKind::Error, QStringLiteral("ВНИМАНИЕ!"),
            QStringLiteral("Отправка нетипизированных документов подразделениям КВБ из RIROd отключена"), MB_ICONSTOP,
            nullptr);
        ceRecipientCode->SetText(QString());
        return;
    }
    if (FUSEDocVersion)
        PresetVersion();
}

void TfrmNewTranzit::FormShow()
{
    TfrmBaseNewTranzit::FormShow();
    // A dialog shown again keeps the number it holds; without this test each showing would use up
    // another number of the counter.
    if (FTakenNumber.isEmpty()) {
        FTakenNumber = GetCounterList()->GetCounter(FCounterName);
        ed_contr_d_id->setText(FTakenNumber);
    }
}

void TfrmNewTranzit::RollBackCount()
{
    // What goes back is the text now in the edit, not FTakenNumber; an empty edit gives nothing
    // back.
    const QString shown = ed_contr_d_id->text();
    if (!shown.isEmpty())
        GetCounterList()->RollbackCounter(FCounterName, shown);
}

TNewTranzitRules::TFields TfrmNewTranzit::Fields() const
{
    TNewTranzitRules::TFields fields;
    fields.OrderType = ed_ORDER_T_ID->Text();
    fields.OrderName = Memo1->toPlainText();
    fields.TypeFound = ed_ORDER_T_ID->Find();
    fields.Number = ed_contr_d_id->text();
    fields.Date = ed_createdate->Date();
    fields.Originator = ed_contrag_c->Text();
    fields.Recipient = ceRecipientCode->Text();
    fields.VersionsUsed = FUSEDocVersion;
    fields.Version = cbDocVersion->currentIndex() >= 0 ? cbDocVersion->currentText() : QString();
    return fields;
}

bool TfrmNewTranzit::CheckFields()
{
    bool clearRecipient = false;
    const QString reasons = TNewTranzitRules::Check(Fields(), clearRecipient);
    if (clearRecipient)
        ceRecipientCode->SetText(QString());
    if (reasons.isEmpty())
        return true;
    MsgWarning(QStringLiteral("Операция неприменима, по причине: \r\n") + reasons);
    return false;
}

bool TfrmNewTranzit::FormCloseQuery(int& result)
{
    // The fields are checked for OK alone; Cancel goes straight to the base. Returning False keeps
    // the dialog open.
    if (result == QDialog::Accepted && !CheckFields())
        return false;
    return TfrmBaseNewTranzit::FormCloseQuery(result);
}

void TfrmNewTranzit::UpdateEdit()
{
    // The ids are taken over after Create returns; if it raises, both keep the -1 from
    // InitializeForm.
    const TCreatedTranzitDoc created = Rules().Create(Fields());
    DocId = created.DocId;
    TranzitDocId = created.TranzitDocId;
}

void TfrmNewTranzit::CancelEdit()
{
    RollBackCount();
}

std::unique_ptr<INewDocDialog> MakeNewTranzitDialog(QWidget* owner, TTranzitDocType tranzitType, TDocTypeExt extType)
{
    auto* dialog = new TfrmNewTranzit(owner);
    // The run takes the dialog before the setters are called, so a raise in one of them destroys
    // the dialog with the run. The kind comes first because it fills the type list and names the
    // counter.
    auto run = NewTranzitDialogRun(dialog);
    dialog->SetTranzitType(tranzitType);
    dialog->SetExtType(extType);
    return run;
}
