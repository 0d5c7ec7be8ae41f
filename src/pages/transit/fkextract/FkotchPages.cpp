#include "pages/transit/fkextract/FkotchPages.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/lookups/TranzitLookups.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/TranzitFilePages.h"
#include "pages/transit/TranzitFileList.h"
#include "pages/transit/TranzitFileTable.h"
#include "pages/transit/fkextract/FkExtractRules.h"
#include "pages/transit/fkextract/FkotchOperations.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

using namespace FkExtractRules;
using enum TFkBlockField::TCheck;

const QString kFormatError_FkotchPages = QStringLiteral("Значение поля не соответствует допустимому формату поля <%1>");

const TFkBlockField kFileInfoFields[] = {
    {"DocumentNameEdit", "doc_name", "Наименование файла", 128, ckReadOnly},
    {"SenderDocIdEdit", "sender_doc_id", "Уникальный номер документа отправителя", 50, ckRequired},
};

const TFkBlockField kSenderFields[] = {
    {"DocumentSenderNameEdit", "sender_name", "Наименование Участника", 50, ckRequired},
    {"DocumentSenderIdEdit", "sender_id", "ЭДО-код Участника", 12, ckRequired},
};

const TFkBlockField kReceiverFields[] = {
    {"DocumentReceiverNameEdit", "receiver_name", "Наименование Участника", 50, ckRequired},
    {"DocumentReceiverIdEdit", "receiver_id", "ЭДО-код Участника", 12, ckRequired},
};

// The deposit block's fields in the order they are declared; the amounts,
// the date and the count are made by the block itself (length 0 here).
const TFkBlockField kDepositFields[] = {
    {"CreditInstitutionCodeEdit", "part_code", "Код кредитной организации в системе ИПТС", 12, ckReadOnly},
    {"CreditInstitutionNameEdit", "acc_owner", "Наименование кредитной организации", 250, ckReadOnly},
    {"CreditInstitutionAccountEdit", "account", "Лицевой счет кредитной организации", 20, ckRequired},
    {"CreditInstitutionAccountNameEdit", "acc_name", "Наименование счета кредитной организации", 250, ckRequired},
    {"AccountIncomeBalanceEdit", "in_balance", "Входящий остаток по счету", 0, ckRequired},
    {"AccountOutcomeBalanceEdit", "out_balance", "Исходящий остаток по счету", 0, ckRequired},
    {"ExtractDate", "select_date", "Дата выписки", 0, ckRequired},
    {"DebetSumTotalEdit", "total_sum_debet", "Общая сумма операций по дебету", 0, ckRequired},
    {"CreditSumTotalEdit", "total_sum_credit", "Общая сумма операций по кредиту", 0, ckRequired},
    {"RecordsAmountEdit", "records", "Количество записей информации", 0, ckReadOnly},
    {"ImplementerNameEdit", "executor_name", "Имя исполнителя, создавшего документ", 50, ckRequired},
    {"ImplementerPhoneFaxEmailEdit", "executor_phone", "Телефон/факс/email исполнителя", 50, ckRequired},
};

// The extract settings carried from one extract to the next.
struct TCarriedSetting
{
    const char* column;
    const char* setting;
};

const TCarriedSetting kCarriedExtract[] = {
    {"account", kLastAccount},
    {"acc_name", kLastAccountName},
    {"executor_name", kLastExecutorName},
    {"executor_phone", kLastExecutorPhone},
};

TBCDStringEdit* AmountEdit(QWidget* parent, const char* name, bool positiveOnly)
{
    auto* edit = new TBCDStringEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetPrecision(14);
    edit->SetScale(2);
    edit->SetPositiveOnly(positiveOnly);
    edit->BCDThousandSeparator = QLatin1Char(' ');
    edit->SetShowGroupSeparated(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

const QString kFKExtractPage = QStringLiteral("trz_FKextract");
const QString kFKExtractTreePage = QStringLiteral("trz_treeNavigated_FKextract");

} // namespace

// --- the base block ---

TFkotchBaseFrame::TFkotchBaseFrame(QWidget* parent, const QString& caption, std::span<const TFkBlockField> fields)
    : TTreeNavigatedBaseFrame(parent), FFields(fields)
{
    SetCaption(caption);
    FGrid = new QGridLayout();
    FGrid->setColumnStretch(1, 1);
    BlockLayout()->addLayout(FGrid);
    for (const TFkBlockField& field : fields)
        if (field.length > 0)
            PageBuilder::TextEdit(BodyPanel, QLatin1String(field.name), QLatin1String(field.column), field.length);
}

void TFkotchBaseFrame::LayOutFields()
{
    // In table order; the block's own edits carry the names of their rows.
    for (const TFkBlockField& field : FFields)
        if (QWidget* edit = BodyPanel->findChild<QWidget*>(QLatin1String(field.name)))
            PageBuilder::GridRow(*FGrid, QString::fromUtf8(field.caption), edit);
}

QWidget* TFkotchBaseFrame::EditOf(const QString& column) const
{
    for (const TFkBlockField& field : FFields)
        if (column == QLatin1String(field.column))
            return findChild<QWidget*>(QLatin1String(field.name));
    return nullptr;
}

QString TFkotchBaseFrame::CaptionOf(const QString& column) const
{
    for (const TFkBlockField& field : FFields)
        if (column == QLatin1String(field.column))
            return QString::fromUtf8(field.caption);
    return column;
}

void TFkotchBaseFrame::OpenBodyOrder()
{
    TTreeNavigatedBaseFrame::OpenBodyOrder();
    BeginMarkEdits();
    SetDataSet(&Container()->tblOrder());
    AfterOpen();
    EndMarkEdits();
}

void TFkotchBaseFrame::SetChecks(TDataSet* DataSet)
{
    TTreeNavigatedBaseFrame::SetChecks(DataSet);
    for (const TFkBlockField& field : FFields) {
        if (field.check == ckRequired)
            AddCheck(QLatin1String(field.column), QString::fromUtf8(field.caption), ctRequired);
        else if (field.check == ckReadOnly)
            AddCheck(QLatin1String(field.column), QString::fromUtf8(field.caption), ctReadOnly);
    }
}

QString TFkotchBaseFrame::Text(const char* column) const
{
    const TKVBBatchQuery& body = Container()->tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    return body.FieldByName(QLatin1String(column)).AsString();
}

bool TFkotchBaseFrame::BodyEditable() const
{
    const TKVBBatchQuery& body = Container()->tblOrder();
    return !FReadOnly && body.Active() && !body.IsEmpty() && body.LockType() != ltReadOnly;
}

void TFkotchBaseFrame::SetText(const char* column, const QString& value)
{
    if (!BodyEditable() || Text(column) == value)
        return;
    TKVBBatchQuery& body = Container()->tblOrder();
    if (body.State() == dsBrowse)
        body.Edit();
    body.FieldByName(QLatin1String(column)).SetAsString(value);
}

bool TFkotchBaseFrame::CheckLength(const char* column, int length)
{
    if (!WrongLength(Text(column), length))
        return true;
    AddError(kFormatError_FkotchPages.arg(CaptionOf(QLatin1String(column))), EditOf(QLatin1String(column)));
    return false;
}

// --- file information, sender, receiver ---

TFkotchFileInfoFrame::TFkotchFileInfoFrame(QWidget* parent)
    : TFkotchBaseFrame(parent, QStringLiteral("Блок информации о файле"), kFileInfoFields)
{
    LayOutFields();
}

bool TFkotchFileInfoFrame::SyntaxCheck()
{
    bool passed = TFkotchBaseFrame::SyntaxCheck();
    if (HasForbiddenChars(Text("doc_name"))) {
        AddError(QStringLiteral("Поле \"Наименование файла\" содержит недопустимые символы (\\/:*?\"<>|)"),
                 EditOf(QStringLiteral("doc_name")));
        passed = false;
    }
    return passed;
}

TFkotchSenderInfoFrame::TFkotchSenderInfoFrame(QWidget* parent)
    : TFkotchBaseFrame(parent, QStringLiteral("Блок данных об отправителе документа"), kSenderFields)
{
    LayOutFields();
}

void TFkotchSenderInfoFrame::AfterOpen()
{
    ds()->OnDataChange = [this] { DocumentSenderChange(); };
}

void TFkotchSenderInfoFrame::DocumentSenderChange()
{
    if (!BodyEditable())
        return;
    SetText("part_code", Text("sender_id"));
    SetText("acc_owner", Text("sender_name"));
}

bool TFkotchSenderInfoFrame::SyntaxCheck()
{
    const bool declared = TFkotchBaseFrame::SyntaxCheck();
    return CheckLength("sender_id", 12) && declared;
}

TFkotchReceiverInfoFrame::TFkotchReceiverInfoFrame(QWidget* parent)
    : TFkotchBaseFrame(parent, QStringLiteral("Блок данных о получателе документа"), kReceiverFields)
{
    LayOutFields();
}

bool TFkotchReceiverInfoFrame::SyntaxCheck()
{
    const bool declared = TFkotchBaseFrame::SyntaxCheck();
    return CheckLength("receiver_id", 12) && declared;
}

// --- the extract proper ---

TFkotchExtractDepositFrame::TFkotchExtractDepositFrame(QWidget* parent)
    : TFkotchBaseFrame(parent, QStringLiteral("Выписка по депозитным счетам Федерального казначейства"), kDepositFields)
    , FIndexList(std::make_unique<TIndexList>())
{
    FOperations = &AddQuery();
    AccountIncomeBalanceEdit = AmountEdit(BodyPanel, "AccountIncomeBalanceEdit", true);
    AccountOutcomeBalanceEdit = AmountEdit(BodyPanel, "AccountOutcomeBalanceEdit", false);
    DebetSumTotalEdit = AmountEdit(BodyPanel, "DebetSumTotalEdit", true);
    CreditSumTotalEdit = AmountEdit(BodyPanel, "CreditSumTotalEdit", true);
    ExtractDate = PageBuilder::DateEdit(BodyPanel, QStringLiteral("ExtractDate"), QStringLiteral("select_date"));
    ExtractDate->SetReadOnly(true);
    RecordsAmountEdit = PageBuilder::DecimalEdit(BodyPanel, QStringLiteral("RecordsAmountEdit"), QStringLiteral("records"), 5, 0);
    RecordsAmountEdit->setAlignment(Qt::AlignLeft);
    LayOutFields();
    AccountOperationListFrame = new TFkotchAccountOperationListFrame(BodyPanel);
    AccountOperationListFrame->setMinimumHeight(220);
    BlockLayout()->addWidget(AccountOperationListFrame, 1);
    AccountOperationListFrame->SetIndexList(FIndexList.get());
    AccountOperationListFrame->OnRecordChanged = [this] { Recalculate(); };

    const std::pair<TBCDStringEdit*, const char*> amounts[] = {
        {AccountIncomeBalanceEdit, "in_balance"}, {AccountOutcomeBalanceEdit, "out_balance"},
        {DebetSumTotalEdit, "total_sum_debet"},   {CreditSumTotalEdit, "total_sum_credit"},
    };
    for (const auto& [edit, column] : amounts)
        connect(edit, &TCustomBCDEdit::Exited, this, [this, edit, column] { AmountEditExit(edit, column); });
}

TFkotchExtractDepositFrame::~TFkotchExtractDepositFrame() = default;

void TFkotchExtractDepositFrame::AfterOpen()
{
    TKVBBatchQuery& operations = *FOperations;
    operations.Close();
    operations.SetConnection(ThreadDU().prior());
    operations.SetSQLText(QStringLiteral("select * from tranzit_4fkotch_account_operations "
                                         "where tranzit_doc_id = :TranzitDocId order by account_operation_id"));
    SetTranzitDocIdParam(operations);
    operations.SetLockType(FReadOnly ? ltReadOnly : ltBatchOptimistic);
    operations.Open();
    FIndexList->SetIndex(QStringLiteral("tranzit_doc_id"), FTranzitDocID);
    AccountOperationListFrame->SetDataSet(&operations);
    AccountOperationListFrame->SetReadOnly(FReadOnly);
    ds()->OnDataChange = [this] { ShowAmounts(); };
    ShowAmounts();
    for (TBCDStringEdit* edit : {AccountIncomeBalanceEdit, AccountOutcomeBalanceEdit, DebetSumTotalEdit, CreditSumTotalEdit})
        edit->setReadOnly(FReadOnly);
}

void TFkotchExtractDepositFrame::SetChecks(TDataSet* DataSet)
{
    TFkotchBaseFrame::SetChecks(DataSet);
}

void TFkotchExtractDepositFrame::ShowAmounts()
{
    const std::pair<TBCDStringEdit*, const char*> amounts[] = {
        {AccountIncomeBalanceEdit, "in_balance"}, {AccountOutcomeBalanceEdit, "out_balance"},
        {DebetSumTotalEdit, "total_sum_debet"},   {CreditSumTotalEdit, "total_sum_credit"},
    };
    for (const auto& [edit, column] : amounts) {
        if (edit->hasFocus())
            continue;
        const std::optional<TBcd> value = AmountOf(Text(column));
        if (value)
            edit->SetBcdValue(*value);
        else
            edit->clear();
    }
}

void TFkotchExtractDepositFrame::AmountEditExit(TBCDStringEdit* edit, const char* column)
{
    if (!BodyEditable())
        return;
    const std::optional<TBcd> stored = AmountOf(Text(column));
    if (!stored || *stored != edit->BcdValue())
        SetText(column, StoredAmount(edit->BcdValue()));
    if (qstrcmp(column, "in_balance") == 0)
        Recalculate();
}

void TFkotchExtractDepositFrame::Recalculate()
{
    if (!BodyEditable())
        return;
    TKVBBatchQuery& operations = *FOperations;
    QVector<TOperation> rows;
    if (operations.Active()) {
        // The walk keeps the list on the operation it stands on.
        const int current = operations.RecNo();
        for (operations.First(); !operations.Eof(); operations.Next())
            rows.append({operations.FieldByName(QStringLiteral("line_code")).AsString(),
                         operations.FieldByName(QStringLiteral("oper_sum")).AsString()});
        if (current > 0)
            operations.SetRecNo(current);
    }
    const TTotals totals = Totals(Text("in_balance"), rows);
    if (Text("records") != QString::number(totals.records))
        SetText("records", QString::number(totals.records));
    const std::pair<const char*, TBcd> computed[] = {
        {"total_sum_debet", totals.debit},
        {"total_sum_credit", totals.credit},
        {"out_balance", totals.outBalance},
    };
    for (const auto& [column, value] : computed) {
        const std::optional<TBcd> stored = AmountOf(Text(column));
        if (!stored || *stored != value)
            SetText(column, StoredAmount(value));
    }
    ShowAmounts();
}

bool TFkotchExtractDepositFrame::IsModified()
{
    return TFkotchBaseFrame::IsModified() || AccountOperationListFrame->Modified();
}

bool TFkotchExtractDepositFrame::SyntaxCheck()
{
    bool passed = AccountOperationListFrame->SyntaxCheck();
    passed = TFkotchBaseFrame::SyntaxCheck() && passed;
    passed = CheckLength("account", 20) && passed;
    if (NegativeBalance(Text("out_balance"))) {
        AddError(QStringLiteral("Значение поля \"%1\" отрицательное").arg(CaptionOf(QStringLiteral("out_balance"))),
                 AccountOutcomeBalanceEdit);
        passed = false;
    }
    return passed;
}

// --- the extract page ---

TFkotchContainerFrame::TFkotchContainerFrame(QWidget* parent) : TTreeNavigateContainerFrame(parent)
{
    setObjectName(QStringLiteral("FkotchContainerFrame"));
    TableName = QStringLiteral("tranzit_4fkotch");
}

TFkotchContainerFrame::~TFkotchContainerFrame()
{
    ds().OnDataChange = nullptr;
}

QString TFkotchContainerFrame::SetSqlOrder()
{
    // The transit id is an integer the page read itself.
    return QStringLiteral("select * from tranzit_4fkotch where tranzit_doc_id = %1").arg(FTranzitDocId);
}

void TFkotchContainerFrame::CreateDocumentFrames()
{
    AddDocumentFrame<TFkotchFileInfoFrame>();
    AddDocumentFrame<TFkotchSenderInfoFrame>();
    AddDocumentFrame<TFkotchReceiverInfoFrame>();
    AddDocumentFrame<TFkotchExtractDepositFrame>();
}

bool TFkotchContainerFrame::HasFiles() const
{
    return FFileListPage && !FFileListPage->Files().Entries().empty();
}

void TFkotchContainerFrame::OpenContainerBody(int ADocID)
{
    // The row is made by the page itself, only for a document without files.
    DocID = ADocID;
    TKVBBatchQuery& body = tblOrder();
    body.Close();
    body.SetConnection(ThreadDU().prior());
    body.SetSQLText(SetSqlOrder());
    ds().BindControls(this);
    body.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    body.Open();
    if (!OrderReadOnly() && !body.IsEmpty())
        body.Edit();
    SetChecks();
    Modified = false;
}

void TFkotchContainerFrame::OpenBodyOrder(int ADocID)
{
    FFileListPage = BodyList && BodyList->ViewExists(kFKExtractPage)
                        ? dynamic_cast<TfrmTranzitFilePage*>(BodyList->VBN(kFKExtractPage))
                        : nullptr;
    TTreeNavigateContainerFrame::OpenBodyOrder(ADocID);
    ds().OnDataChange = [this] { dsDataChange(); };
    CreateExtractRow();
}

void TFkotchContainerFrame::CreateExtractRow()
{
    TKVBBatchQuery& body = tblOrder();
    if (HasFiles() || OrderReadOnly() || !body.Active() || !body.IsEmpty())
        return;
    const QString ownCode = GetOwnCode();
    const QString ownName =
        GetParamValue(QStringLiteral("select short_name from persons where person_code = :P0"), {ownCode}).toString();
    TParamStore* store = ParamStore();
    const auto carried = [store](const char* setting) {
        return store ? store->GetPBNS(QLatin1String(setting)) : QString();
    };
    const TCarried previous{carried(kLastAccount), carried(kLastAccountName), carried(kLastExecutorName),
                            carried(kLastExecutorPhone)};
    FInRename = true;
    body.Append();
    for (const auto& [column, value] : NewExtractRow(FTranzitDocId, Clock::now(), ownCode, ownName, previous))
        body.FieldByName(column).SetValue(value);
    FInRename = false;
    FSeenSender = body.FieldByName(QStringLiteral("sender_name")).AsString();
    FSeenSelectDate = body.FieldByName(QStringLiteral("select_date")).AsString();
}

void TFkotchContainerFrame::RenameFile()
{
    TKVBBatchQuery& body = tblOrder();
    if (!CanEditBody() || body.IsEmpty())
        return;
    const QString name = FileName(body.FieldByName(QStringLiteral("sender_name")).AsString(),
                                  body.FieldByName(QStringLiteral("select_date")).AsDateTime().date(),
                                  body.FieldByName(QStringLiteral("doc_date")).AsDateTime());
    FInRename = true;
    if (body.FieldByName(QStringLiteral("doc_name")).AsString() != name)
        body.FieldByName(QStringLiteral("doc_name")).SetAsString(name);
    FInRename = false;
}

void TFkotchContainerFrame::dsDataChange()
{
    TKVBBatchQuery& body = tblOrder();
    if (FInRename || !body.Active() || body.IsEmpty())
        return;
    const QString sender = body.FieldByName(QStringLiteral("sender_name")).AsString();
    const QString selectDate = body.FieldByName(QStringLiteral("select_date")).AsString();
    if (sender == FSeenSender && selectDate == FSeenSelectDate)
        return;
    FSeenSender = sender;
    FSeenSelectDate = selectDate;
    RenameFile();
}

void TFkotchContainerFrame::OnPageEnter()
{
    TTreeNavigateContainerFrame::OnPageEnter();
    if (!OrderReadOnly() && FFileListPage)
        setEnabled(!HasFiles());
    CreateExtractRow();
}

TErrorType TFkotchContainerFrame::SyntaxCheck(int)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    if (!HasFiles() && !tblOrder().IsEmpty()) {
        if (CanEditBody()) {
            tblOrder().FieldByName(QStringLiteral("doc_date")).SetValue(Clock::now());
            RenameFile();
        }
        CheckDocumentFrames();
    }
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

bool TFkotchContainerFrame::ValidCheck(QString& ErrorText)
{
    // A document of a ready file has no extract row to name.
    const TKVBBatchQuery& body = tblOrder();
    if (HasFiles() || !body.Active() || body.IsEmpty())
        return true;
    if (body.FieldByName(QStringLiteral("doc_name")).AsString().trimmed().isEmpty()) {
        ErrorText = QStringLiteral("Наименование файла не может быть пустым.");
        return false;
    }
    return true;
}

void TFkotchContainerFrame::UpdateEdit()
{
    if (HasFiles())
        return;
    TKVBBatchQuery& body = tblOrder();
    if (CanEditBody() && !body.IsEmpty()) {
        TField& name = body.FieldByName(QStringLiteral("doc_name"));
        const QString saved = NameOnSave(name.AsString());
        if (saved != name.AsString()) {
            FInRename = true;
            name.SetAsString(saved);
            FInRename = false;
        }
    }
    if (body.Active() && (body.State() == dsEdit || body.State() == dsInsert))
        body.Post();
    TTreeNavigateContainerFrame::UpdateEdit();
    if (TParamStore* store = ParamStore(); store && body.Active() && !body.IsEmpty())
        for (const TCarriedSetting& carried : kCarriedExtract)
            store->SetPBNS(QLatin1String(carried.setting), body.FieldByName(QLatin1String(carried.column)).AsString());
    if (body.Active() && !body.IsEmpty() && !OrderReadOnly())
        body.Edit();
}

// --- the file page of the extract ---

TTranzitExtractForFK::TTranzitExtractForFK(TPageDescription description, QWidget* parent)
    : TfrmTranzitFilePage(std::move(description), parent)
{
}

bool TTranzitExtractForFK::VisibleForThisDoc(int DocID)
{
    return GetDocType(DocID) == dtTranzit;
}

void TTranzitExtractForFK::OpenBodyOrder(int ADocID)
{
    TfrmTranzitFilePage::OpenBodyOrder(ADocID);
    const int tranzitDocId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    FFileTableInUse = !Files().Entries().empty() && !HasFKExtract(tranzitDocId);
    frmFiles->setEnabled(FFileTableInUse);
    frmFiles->setVisible(FFileTableInUse);
}

void TTranzitExtractForFK::OnPageEnter()
{
    TfrmTranzitFilePage::OnPageEnter();
    // The base enables the table by the document; a composed extract has none.
    if (!FFileTableInUse)
        frmFiles->setEnabled(false);
}

bool TTranzitExtractForFK::ValidCheck(QString& ErrorText)
{
    if (!TfrmTranzitFilePage::ValidCheck(ErrorText))
        return false;
    if (!FileCountValid(FFileTableInUse, int(Files().Entries().size()))) {
        ErrorText = QString::fromUtf8(kOneFileRequired);
        return false;
    }
    return true;
}

void TTranzitExtractForFK::SetChecks()
{
    TfrmTranzitFilePage::SetChecks();
    AddReadOnlyCheck(QStringLiteral("STORE_IN_KVB"), QStringLiteral("Хранить в КВБ"));
    AddReadOnlyCheck(QStringLiteral("ENCRYPTED"), QStringLiteral("\"Закрытый конверт\""));
    AddReadOnlyCheck(QStringLiteral("TRANSFER_AGENT_CONTRACT"), QStringLiteral("Через трансфер-агента"));
    AddReadOnlyCheck(QStringLiteral("MAX_DELIVERY_TIME"), QStringLiteral("Действителен до"));
}

void RegisterFkExtractPages()
{
    OrderEditorFactoryRegistry().RegisterEditorOnce(kFKExtractPage,
                                                    DescribedPageClass<TTranzitExtractForFK>(TranzitFilePageDescription()));
    OrderEditorFactoryRegistry().RegisterEditorOnce<TFkotchContainerFrame>(kFKExtractTreePage);
}
