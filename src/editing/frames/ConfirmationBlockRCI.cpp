/*
 * Assembles one entry block from edits bound to a request's body row and three embedded frames,
 * and keeps its required-field rules in step with what is typed. The constructor only builds
 * widgets and connects signals; OpenBodyOrder must follow to supply the data, and until it has set
 * FBody the check updaters return at once. From then on text changes drive the Update methods,
 * which take their decisions from the free functions on plain strings and then adjust checks,
 * captions or colours. The bases live in a query owned here, whose changes wait in a batch until
 * UpdateEdit applies them. Height changes of the counterparty frame travel upwards through
 * ContragentResized to whoever holds the block.
 */
#include "editing/frames/ConfirmationBlockRCI.h"

#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/RecordUtils.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/BasedInfo.h"
#include "editing/frames/BlockInfo.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/frames/PgAuthorizationDocRCI.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// These names serve both the edits' bindings in the constructor and the checks added and deleted
// later, so a check and its edit must stay on the same column. The captions are shared in the same
// way, between the label beside the edit and the check's message.
const QString kInstrToDeliverId = QStringLiteral("instr_to_deliver_id");
const QString kInDocNum = QStringLiteral("in_doc_num");
const QString kDealAmount = QStringLiteral("deal_amount");
const QString kDealCurrency = QStringLiteral("deal_currency_code");
const QString kOutNumberCaption = QStringLiteral("Исходящий номер документа");
const QString kInNumberCaption = QStringLiteral("Входящий номер документа");
const QString kDealAmountCaption = QStringLiteral("Сумма сделки");
const QString kDealCurrencyCaption = QStringLiteral("Валюта");

// Blanks alone do not count as a value: "  " gives false, while "0" gives true.
bool Given(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// IsEmpty decides, not the text: whatever an empty date edit displays, it is turned into an empty
// string here, so that it cannot pass for a given date in LinkedDocumentNumbersRequired.
QString DateText_ConfirmationBlockRCI(const TkvbDBDateEdit* edit)
{
    return edit->IsEmpty() ? QString() : edit->text();
}

} // namespace

TConfirmationOperationTexts ConfirmationOperationTexts(const QString& operationCode)
{
    if (operationCode == QLatin1String("DELI"))
        return {QStringLiteral(" Контрагент, на счет которого должны быть зачислены ценные бумаги "),
                QStringLiteral("Для контрагента, на счет которого должны быть зачислены ценные бумаги, необходимо "
                               "указать как минимум 1 регистрационный документ")};
    if (operationCode == QLatin1String("RECE"))
        return {QStringLiteral(" Контрагент, со счета которого должны быть списаны ценные бумаги "),
                QStringLiteral("Для контрагента, со счета которого должны быть списаны ценные бумаги, необходимо "
                               "указать как минимум 1 регистрационный документ")};
    // Reached by an empty code and by a half-typed one: "DEL" on the way to "DELI" still gets this
    // neutral wording, because the codes are compared whole and with their case.
    return {QStringLiteral(" Контрагент "),
            QStringLiteral("Для контрагента необходимо указать как минимум 1 регистрационный документ")};
}

bool LinkedDocumentNumbersRequired(const QString& acceptDate, const QString& outNumber, const QString& inNumber,
                                   const QString& regDate)
{
    // The dates can trigger the rule but are not themselves made required: a registration date
    // alone gives true, and then the two numbers are what the user still has to fill in.
    return Given(acceptDate) || Given(outNumber) || Given(inNumber) || Given(regDate);
}

bool DealSumRequired(const QString& amount, const QString& currency)
{
    // A sum of "100" with no currency gives true, and the check on the empty currency then fails.
    // A sum of "0" counts as given too, since only the text is looked at.
    return Given(amount) || Given(currency);
}

// The widgets belong to their Qt parents, while the bases query and the index list belong to this
// object through its smart pointers. The query gets no connection and no SQL here; both are set in
// OpenBodyOrder.
TfrmConfirmationBlockRCI::TfrmConfirmationBlockRCI(QWidget* parent)
    : TFrameBaseTypeF(parent), FBasedInfo(std::make_unique<TKVBBatchQuery>()), FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("frmConfirmationBlockRCI"));
    FBasedInfo->SetName(QStringLiteral("qBasedInfo"));
    // Row changes collect in the query instead of going to the database at once. IsModified looks
    // for them there and UpdateEdit applies them.
    FBasedInfo->SetLockType(ltBatchOptimistic);
    FBasedInfo->SetKeyFields(QStringLiteral("based_info_id"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnlDocLink = new QWidget(this);
    pnlDocLink->setObjectName(QStringLiteral("pnlDocLink"));
    auto* docLayout = new QVBoxLayout(pnlDocLink);
    docLayout->setContentsMargins(0, 0, 0, 0);
    gbDocLink = new QGroupBox(QStringLiteral("Связанный документ"), pnlDocLink);
    gbDocLink->setObjectName(QStringLiteral("gbDocLink"));
    auto* linkGrid = new QGridLayout(gbDocLink);
    edAcceptDate = PageBuilder::DateEdit(gbDocLink, QStringLiteral("edAcceptDate"), QStringLiteral("accept_date"));
    edInstrToDeliverId = PageBuilder::TextEdit(gbDocLink, QStringLiteral("edInstrToDeliverId"), kInstrToDeliverId);
    edINDocNum = PageBuilder::TextEdit(gbDocLink, QStringLiteral("edINDocNum"), kInDocNum);
    edINRegDate = PageBuilder::DateEdit(gbDocLink, QStringLiteral("edINRegDate"), QStringLiteral("in_reg_date"));
    linkGrid->addWidget(PageBuilder::Caption(gbDocLink, QStringLiteral("Дата создания"), edAcceptDate), 0, 0);
    linkGrid->addWidget(edAcceptDate, 0, 1);
    linkGrid->addWidget(PageBuilder::Caption(gbDocLink, kOutNumberCaption, edInstrToDeliverId), 0, 2);
    linkGrid->addWidget(edInstrToDeliverId, 0, 3);
    linkGrid->addWidget(PageBuilder::Caption(gbDocLink, QStringLiteral("Дата регистрации"), edINRegDate), 1, 0);
    linkGrid->addWidget(edINRegDate, 1, 1);
    linkGrid->addWidget(PageBuilder::Caption(gbDocLink, kInNumberCaption, edINDocNum), 1, 2);
    linkGrid->addWidget(edINDocNum, 1, 3);
    linkGrid->setColumnStretch(3, 1);
    docLayout->addWidget(gbDocLink);

    auto* deal = new QWidget(pnlDocLink);
    auto* dealGrid = new QGridLayout(deal);
    edOpCode = new TDBCodeEdit(deal);
    edOpCode->setObjectName(QStringLiteral("edOpCode"));
    edOpCode->SetDataSource(nullptr, QStringLiteral("transaction_type"));
    edOpCode->SetMaxLength(12);
    // The choice is limited to the two codes that ConfirmationOperationTexts tells apart; a code
    // added here without a branch there would get the neutral caption. The grouping leaves one
    // line per code and name when the view repeats them.
    edOpCode->SetSQL({QStringLiteral("SELECT partad_code, partad_name"), QStringLiteral("FROM v_partad_dicts_rci"),
                      QStringLiteral("where partad_dict_id = 'TRAN' and "),
                      QStringLiteral("        partad_code in ('DELI', 'RECE')"),
                      QStringLiteral("group by partad_code,partad_name"), QStringLiteral("order by partad_code")});
    edOpName = new QLineEdit(deal);
    edOpName->setObjectName(QStringLiteral("edOpName"));
    edOpName->setReadOnly(true);
    edOpCode->SetNameEdit(edOpName);
    edQuantityBCD = PageBuilder::TextEdit(deal, QStringLiteral("edQuantityBCD"), QStringLiteral("quantity_bcd"));
    edNumerator =
        PageBuilder::DecimalEdit(deal, QStringLiteral("edNumerator"), QStringLiteral("fraction_numerator"), 32, 0);
    edDenominator =
        PageBuilder::DecimalEdit(deal, QStringLiteral("edDenominator"), QStringLiteral("fraction_denominator"), 32, 0);
    edDealAmmount = PageBuilder::TextEdit(deal, QStringLiteral("edDealAmmount"), kDealAmount);
    edCurrency = new TDBCodeEdit(deal);
    edCurrency->setObjectName(QStringLiteral("edCurrency"));
    edCurrency->SetDataSource(nullptr, kDealCurrency);
    edCurrency->SetSQLText(QStringLiteral("select * from currencies"));
    edCurrency->SetFieldCode(QStringLiteral("currency_code"));
    edCurrency->SetFieldName(QStringLiteral("name"));
    edCurrency->CaptionDialog = QStringLiteral("Валюты");
    edCurrencyName = new QLineEdit(deal);
    edCurrencyName->setObjectName(QStringLiteral("edCurrencyName"));
    edCurrencyName->setReadOnly(true);
    edCurrency->SetNameEdit(edCurrencyName);

    dealGrid->addWidget(PageBuilder::Caption(deal, QStringLiteral("Операция"), edOpCode), 0, 0);
    dealGrid->addWidget(edOpCode, 0, 1);
    // Starts at column 2 and spans five, so it ends in column 6, the one that stretches. The
    // currency's name ends there as well, from column 4 with a span of three.
    dealGrid->addWidget(edOpName, 0, 2, 1, 5);
    dealGrid->addWidget(PageBuilder::Caption(deal, QStringLiteral("Количество"), edQuantityBCD), 1, 0);
    dealGrid->addWidget(edQuantityBCD, 1, 1);
    auto* fractionCaption = PageBuilder::Caption(deal, QStringLiteral("Др.часть"), edNumerator);
    dealGrid->addWidget(fractionCaption, 1, 2);
    dealGrid->addWidget(edNumerator, 1, 3);
    dealGrid->addWidget(new QLabel(QStringLiteral("/"), deal), 1, 4);
    dealGrid->addWidget(edDenominator, 1, 5);
    dealGrid->addWidget(PageBuilder::Caption(deal, kDealAmountCaption, edDealAmmount), 2, 0);
    dealGrid->addWidget(edDealAmmount, 2, 1);
    dealGrid->addWidget(PageBuilder::Caption(deal, kDealCurrencyCaption, edCurrency), 2, 2);
    dealGrid->addWidget(edCurrency, 2, 3);
    dealGrid->addWidget(edCurrencyName, 2, 4, 1, 3);
    // The numbers keep an edit's width; the names and the rest of the row take the stretch.
    dealGrid->setColumnStretch(6, 1);
    docLayout->addWidget(deal);
    layout->addWidget(pnlDocLink);

    pnlContragent = new QWidget(this);
    pnlContragent->setObjectName(QStringLiteral("pnlContragent"));
    auto* contragentLayout = new QVBoxLayout(pnlContragent);
    contragentLayout->setContentsMargins(0, 0, 0, 0);
    frmContragent = new TfrmPgAuthorizationDocRCI(pnlContragent);
    frmContragent->setObjectName(QStringLiteral("frmContragent"));
    contragentLayout->addWidget(frmContragent);
    layout->addWidget(pnlContragent);

    pnlBlockInfo = new QWidget(this);
    pnlBlockInfo->setObjectName(QStringLiteral("pnlBlockInfo"));
    auto* blockLayout = new QVBoxLayout(pnlBlockInfo);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    gbBlockInfo = new QGroupBox(QStringLiteral(" Информация об обременении"), pnlBlockInfo);
    auto* blockBox = new QVBoxLayout(gbBlockInfo);
    frmBlockInfo = new TfrmBlockInfo(gbBlockInfo);
    blockBox->addWidget(frmBlockInfo);
    blockLayout->addWidget(gbBlockInfo);
    layout->addWidget(pnlBlockInfo);

    pnlBasedInfo = new QWidget(this);
    pnlBasedInfo->setObjectName(QStringLiteral("pnlBasedInfo"));
    auto* basedLayout = new QVBoxLayout(pnlBasedInfo);
    basedLayout->setContentsMargins(0, 0, 0, 0);
    frmBasedInfo = new TfrmBasedInfo(pnlBasedInfo);
    basedLayout->addWidget(frmBasedInfo);
    // The only panel with a stretch factor, so spare height goes to the bases and the panels above
    // keep to their own size.
    layout->addWidget(pnlBasedInfo, 1);

    // textChanged also fires when a program sets the text, not just on typing, so these handlers
    // run while a row is being loaded as well. They must therefore cope with a block that is only
    // partly filled.
    connect(edOpCode->Edit(), &QLineEdit::textChanged, this, [this] { UpdateOperationCaptions(); });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edAcceptDate), static_cast<QLineEdit*>(edInstrToDeliverId),
                            static_cast<QLineEdit*>(edINDocNum), static_cast<QLineEdit*>(edINRegDate)})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateDocLinkChecks(); });
    connect(edDealAmmount, &QLineEdit::textChanged, this, [this] { UpdateDealSumChecks(); });
    connect(edCurrency->Edit(), &QLineEdit::textChanged, this, [this] { UpdateDealSumChecks(); });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(edNumerator), static_cast<QLineEdit*>(edDenominator)})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateFractionColour(); });
    // A quantity or a part of a fraction is never negative: the minus key is swallowed.
    for (QWidget* edit : {static_cast<QWidget*>(edQuantityBCD), static_cast<QWidget*>(edNumerator),
                          static_cast<QWidget*>(edDenominator)})
        edit->installEventFilter(this);
}

TfrmConfirmationBlockRCI::~TfrmConfirmationBlockRCI()
{
    // The members are destroyed before the base class deletes the child widgets, so without this
    // the bases frame would outlive the query it is bound to and still point at it.
    frmBasedInfo->SetDataSet(nullptr);
}

void TfrmConfirmationBlockRCI::MarkEdits()
{
    TFrameBaseTypeF::MarkEdits();
    // The fraction has no check of its own: marking would paint it plain.
    UpdateFractionColour();
}

// Serves the three edits that installed it. The event type is tested before the cast, which is
// valid for key presses only, and returning true ends the event's handling. The test is on the
// text the key produces, so the minus of the numeric keypad is caught as well.
bool TfrmConfirmationBlockRCI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String("-"))
        return true;
    return TFrameBaseTypeF::eventFilter(watched, event);
}

// The order matters. The read-only flag comes first because UpdateFractionColour reads it, and
// FBody is set before binding because the handlers fired by the loading texts return without it.
// The frames are opened next, and the checks and the height are settled last, when the values are
// in place.
void TfrmConfirmationBlockRCI::OpenBodyOrder(TDataSet* DataSet, int TranzitDocID, bool ReadOnly,
                                             const QString& AccountBTCode, const QString& JrdlBTCode,
                                             const QString& JrdlLegalAddressBTCode, const QString& IndlBTCode,
                                             const QString& IndlLegalAddressBTCode)
{
    SetReadOnly(ReadOnly);
    Checks().MarkInnerFrames = false;
    FBody = DataSet;
    SetDataSet(DataSet);

    frmBlockInfo->OpenBodyOrder(DataSet, ReadOnly, AccountBTCode);

    // Set before the frame is opened, so that a height change reported during opening is already
    // followed. The panel's minimum is still copied once below, for the case where nothing was
    // reported.
    frmContragent->OnResizeFrame = [this](QObject*) { ContragentResized(); };
    // The counterparty row must name its role: the column takes no blank.
    frmContragent->PersonRole = QStringLiteral("C");
    frmContragent->OpenBodyOrder(TranzitDocID, ReadOnly, JrdlBTCode, JrdlLegalAddressBTCode, IndlBTCode,
                                 IndlLegalAddressBTCode, QString());
    frmContragent->SetPersonBlockIsRequired(false);
    pnlContragent->setMinimumHeight(frmContragent->minimumHeight());

    // The index list handed to the bases frame and the query's parameter must carry the same
    // document id; otherwise the frame would hold the key of one document and the rows of another.
    FIndexList->SetIndex(QStringLiteral("tranzit_doc_id"), TranzitDocID);
    // The query object is kept between openings, so it is closed before its text and parameter are
    // set again for the next document.
    FBasedInfo->Close();
    FBasedInfo->SetConnection(ThreadDU().prior());
    FBasedInfo->SetSQLText(QStringLiteral("select * from pg_based_info where tranzit_doc_id = :tranzit_doc_id"));
    FBasedInfo->ParamByName(QStringLiteral("tranzit_doc_id")).Value = TranzitDocID;
    FBasedInfo->Open();
    frmBasedInfo->SetReadOnly(ReadOnly);
    frmBasedInfo->SetIndexList(FIndexList.get());
    frmBasedInfo->SetDataSet(FBasedInfo.get());

    UpdateOperationCaptions();
    AddCheck(QStringLiteral("quantity_bcd"), QStringLiteral("Количество"), ctRequired);
    // Called directly because textChanged stays silent when the loaded value equals the text
    // already shown, as with an empty row in new edits. Checks left from a previous row are
    // brought up to date in the same way.
    UpdateDocLinkChecks();
    UpdateDealSumChecks();
    MarkEdits();
    Relayout();
}

// The body row is not applied by this method itself; its data set belongs to the caller. The bases
// are skipped while their query is closed, as it is before OpenBodyOrder.
void TfrmConfirmationBlockRCI::UpdateEdit()
{
    if (ReadOnly())
        return;
    frmContragent->UpdateEdit();
    frmBlockInfo->UpdateEdit();
    if (FBasedInfo->Active())
        ApplyUpdatesInOrder({FBasedInfo.get()});
}

// The linked document, quantity and deal edits write to the body row, whose state is not tested
// directly here.
bool TfrmConfirmationBlockRCI::IsModified() const
{
    return frmContragent->IsModified() || frmBlockInfo->IsModified()
        || (FBasedInfo->Active() && FBasedInfo->HasPendingChanges());
}

// Each part's result is stored before they are combined. Written as one chain of calls with &&,
// the first failure would skip the rest, and the user would see the errors of one part at a time.
bool TfrmConfirmationBlockRCI::SyntaxCheck()
{
    const bool contragent = frmContragent->SyntaxCheck();
    const bool own = TFrameBaseTypeF::SyntaxCheck();
    const bool block = frmBlockInfo->SyntaxCheck();
    bool result = contragent && own && block;
    // The bases are rows and not a column, so no field check can cover them. A closed query counts
    // as having none, and the error is tied to the grid where a row has to be added.
    if (!FBasedInfo->Active() || FBasedInfo->IsEmpty()) {
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\""),
                                            kNoPage, frmBasedInfo->grid);
        result = false;
    }
    // A fraction is optional as a whole: with both parts empty nothing is tested. With "1" over an
    // empty denominator the first call passes, the second fails and so does the block. Both calls
    // run before the results are joined, so each part can report its own error.
    if (Given(edNumerator->text()) || Given(edDenominator->text())) {
        const bool numerator = CheckRequiredControl(edNumerator, QStringLiteral("Др.часть (числитель)"));
        const bool denominator = CheckRequiredControl(edDenominator, QStringLiteral("Др.часть (знаменатель)"));
        result = result && numerator && denominator;
    }
    return result;
}

// Empty override: a call made through the base type ends here and changes nothing in the block.
void TfrmConfirmationBlockRCI::FixChanges()
{
}

void TfrmConfirmationBlockRCI::FullExpand()
{
    TFrameBaseTypeF::FullExpand();
    frmContragent->FullExpand();
}

// The row has to be in edit state before its fields can be cleared, hence TryEdit, and there may
// be no row at all if the block was not opened. The other columns of the body row, such as the
// quantity and the deal sum, are left as they are.
void TfrmConfirmationBlockRCI::DeleteBlock()
{
    if (FBody) {
        TryEdit(*FBody);
        for (const char* field : {"block_indicator", "block_type_narrative", "block_type"})
            FBody->FieldByName(QString::fromLatin1(field)).Clear();
    }
    // Queries owned by the embedded frames are emptied together with the one owned here. Those
    // that are not open are passed over.
    for (TKVBBatchQuery* rows : {&frmBlockInfo->qBlockInfoAccount(), &frmContragent->qLegalAddress(),
                                 &frmContragent->qPersonRegDocs(), &frmContragent->qPersonDtl(), FBasedInfo.get()})
        if (rows->Active())
            DeleteAllRecords(*rows);
}

// The caption and the message change together, so an error about missing documents names the
// counterparty in the same words as the heading above it.
void TfrmConfirmationBlockRCI::UpdateOperationCaptions()
{
    const TConfirmationOperationTexts texts = ConfirmationOperationTexts(edOpCode->Text());
    frmContragent->SetCaption(texts.contragentCaption);
    frmContragent->frmPersonRegDocsRCI->SetMinEtriesConstraintViolatedMsg(texts.minDocumentsMessage);
}

void TfrmConfirmationBlockRCI::UpdateDocLinkChecks()
{
    if (!FBody)
        return;
    // Old checks are dropped before new ones are added, since this runs on every change of text:
    // typing "1" and then "12" leaves one check per number instead of two. When all four edits are
    // empty again, the deletion alone lifts the requirement.
    Checks().DelChecks(kInstrToDeliverId, nullptr);
    Checks().DelChecks(kInDocNum, nullptr);
    if (LinkedDocumentNumbersRequired(DateText_ConfirmationBlockRCI(edAcceptDate), edInstrToDeliverId->text(), edINDocNum->text(),
                                      DateText_ConfirmationBlockRCI(edINRegDate))) {
        AddCheck(kInstrToDeliverId, kOutNumberCaption, ctRequired);
        AddCheck(kInDocNum, kInNumberCaption, ctRequired);
    }
    MarkEdits();
}

// Unlike the linked document's checks, these are touched only when the answer changes. Typing "5"
// into an empty sum adds both checks and repaints once; going on to "50" finds both declared and
// does nothing. Emptying the sum with no currency given deletes both and repaints again.
void TfrmConfirmationBlockRCI::UpdateDealSumChecks()
{
    if (!FBody)
        return;
    const bool required = DealSumRequired(edDealAmmount->text(), edCurrency->Text());
    bool changed = false;
    for (const auto& [field, caption] : {std::pair{kDealAmount, kDealAmountCaption}, std::pair{kDealCurrency,
                                                                                               kDealCurrencyCaption}}) {
        const bool declared = Checks().CheckIsDefine(field, ctRequired);
        if (required && !declared) {
            AddCheck(field, caption, ctRequired);
            changed = true;
        } else if (!required && declared) {
            Checks().DelChecks(field, ctRequired);
            changed = true;
        }
    }
    if (changed)
        MarkEdits();
}

// Shows by colour the rule that SyntaxCheck enforces with the same condition; no check is declared
// for it, so the two places must be changed together. A numerator of "3" marks both edits, and
// clearing it with the denominator empty unmarks both. In read-only mode the colours are left
// alone.
void TfrmConfirmationBlockRCI::UpdateFractionColour()
{
    if (ReadOnly())
        return;
    const bool given = Given(edNumerator->text()) || Given(edDenominator->text());
    SetRequiredColor(edNumerator, given);
    SetRequiredColor(edDenominator, given);
}

// Works from the inside out: the panel takes the frame's new minimum, Relayout recomputes the
// block from the panel, and only then is the holder told, so it reads the final height. The
// callback is tested first because calling an empty std::function throws.
void TfrmConfirmationBlockRCI::ContragentResized()
{
    pnlContragent->setMinimumHeight(frmContragent->minimumHeight());
    Relayout();
    if (OnFrameResize)
        OnFrameResize(this);
}

// The counterparty panel counts with the minimum set on it by hand, the other three with their
// size hints. With hints of 150, 90 and 200 and a counterparty minimum of 300, the block's minimum
// becomes 740. Call this after that minimum is updated, or the old height enters the sum.
void TfrmConfirmationBlockRCI::Relayout()
{
    setMinimumHeight(pnlDocLink->sizeHint().height() + pnlContragent->minimumHeight()
                     + pnlBlockInfo->sizeHint().height() + pnlBasedInfo->sizeHint().height());
}
