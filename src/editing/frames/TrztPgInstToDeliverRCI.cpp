/*
 * Edits a transfer order for fund units: the body row, the management company and fund rows, the
 * two persons, the bases and the encumbrance block. Free functions at the top build the lookups,
 * texts and rules, and the page's handlers apply them to its datasets. Opening fixes the transit
 * id first, since every query depends on it, then opens the body and after it the details.
 * Choosing a security fills registration data in the body and the rules number in the fund row.
 * Saving writes the details before the body, and the check gathers the worst result of the page
 * and its frames.
 */
#include "editing/frames/TrztPgInstToDeliverRCI.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "core/settings/ParamStores.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/BasedInfo.h"
#include "editing/frames/BlockInfo.h"
#include "editing/frames/InfoClientsND.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/frames/PersonRegDocsRCI.h"
#include "editing/frames/PgAuthorizationDocRCI.h"
#include "editing/frames/TranzitHeaderParams.h"
#include "editing/frames/TrztInfoClientsND.h"
#include "editing/window/OrderViewList.h"
#include "xml/XMLDocHelper.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kBodyTable = QStringLiteral("pg_InstToDeliver");
const QString kTranzitDocId_TrztPgInstToDeliverRCI = QStringLiteral("tranzit_doc_id");
const QString kPersonDtlId_TrztPgInstToDeliverRCI = QStringLiteral("person_dtl_id");
// Both issuer rows of a document lie in this block; the issuer type below tells the company's row
// from the fund's.
const QString kIssuerBlock = QStringLiteral("IDIR1");
const QString kCompanyType = QStringLiteral("01");
const QString kFundType = QStringLiteral("02");
const QString kClientsPage = QStringLiteral("trz_InfoClientsND");
const QString kStandardPage = QStringLiteral("trz_stnd");

// A closed or empty dataset and a missing field all give an empty string, so callers can read a
// row that may not exist yet.
QString Text_TrztPgInstToDeliverRCI(const TDataSet& row, const QString& field)
{
    const TField* f = row.Active() && !row.IsEmpty() ? row.FindField(field) : nullptr;
    return f ? f->AsString() : QString();
}

} // namespace

// --- rules ---

QString InstToDeliverSecurityText(const QString& stateRegNum, const QDate& stateRegDate, const QString& isinCode,
                                  const QString& fundRulesNum)
{
    // The four texts go into one arg() call, which replaces the markers in a single pass: a "%1"
    // inside a value stays as typed. An invalid date leaves its place empty.
    return QStringLiteral("Код вида финансового инструмента: MFUN\r\nРег. номер: %1; Дата регистрации: %2; Код ISIN: "
                          "%3\r\nРег.номер правил (ПИФ): %4")
        .arg(stateRegNum, stateRegDate.isValid() ? stateRegDate.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
             isinCode, fundRulesNum);
}

// An empty result means there is nothing to warn about. Text without angle brackets, such as "A &
// B", is not parsed at all; one "<" or ">" is enough to have the whole text tested as XML.
QString AddInfoXmlWarning(const QString& addInfo)
{
    const bool delimiters = addInfo.contains(QLatin1Char('<')) || addInfo.contains(QLatin1Char('>'));
    if (!delimiters || TXMLDocHelper::IsWellFormedXmlText(addInfo))
        return QString();
    return QStringLiteral("Поле «Дополнительная информация» содержит неправильный xml-текст, символы «<» и «>» при "
                          "выгрузке документа будут заменены на «&lt;» и «&gt;» соответственно");
}

// Both captions come back as soon as either text is filled, including the caption of the filled
// one. For "100" and an empty currency the caller gets two captions, and its own emptiness test
// then reports the currency alone. Blanks count as empty.
QStringList PairRequiredCaptions(const QString& first, const QString& second, const QString& firstCaption,
                                 const QString& secondCaption)
{
    if ((first + second).trimmed().isEmpty())
        return {};
    return {firstCaption, secondCaption};
}

QString TransferAgentIssuerError(const QString& registrarCode, const QString& issuerCode, const QString& issuerName,
                                 const QDate& date)
{
    // CheckValidTaIssuer takes the issuer before the registrar, the reverse of this function's
    // parameters. An empty result means the issuer is accepted on that date.
    if (TTAUtils::CheckValidTaIssuer(issuerCode, registrarCode, date))
        return QString();
    return QStringLiteral("Эмитент %1 (код ФСФР %2) не входит в список допустимых для Регистратора %3 при ЭДО через "
                          "КВБ как трансфер-агента.")
        .arg(FormatTAIssuerError(issuerCode, issuerName, registrarCode), issuerCode, registrarCode);
}

// A number that differs only in case keeps its present spelling, so the caller sees no change and
// does not edit the row. An empty regulation number replaces a filled one: "0123" and "" give "".
QString FundRulesNumAfterSecurity(const QString& current, const QString& regulationNum)
{
    return current.compare(regulationNum, Qt::CaseInsensitive) != 0 ? regulationNum : current;
}

TBoundSql ManagementCompanyLookup(const QString& receiver)
{
    if (receiver.isEmpty())
        return {QStringLiteral("select ogrn, short_name, fcsm_code, 'Нет' ta_doc, name from issuers "), {}};
    // A union takes its column names from the first select. A row from ta_Issuers therefore
    // delivers its fcsm_code under ogrn, and issuer_full_name under both short_name and name. The
    // receiver is bound twice, once for each half. The name column is not among the edit's
    // columns, but ceIssuerOgrnCodeChange reads it.
    return {QStringLiteral("select distinct ogrn, i.short_name, i.fcsm_code, 'Нет' ta_doc, i.name from issuers i "
                           "inner join securities s on i.person_code=s.issuer_code where registrator_code = :p0 "
                           "union select fcsm_code, issuer_full_name, fcsm_code, 'Да', issuer_full_name from "
                           "ta_Issuers where person_code = :p1"),
            {receiver, receiver}};
}

// The list needs both the registrar and the company. Without either the SQL is empty, which
// cbPifNameEnter takes as no query to run.
TBoundSql FundNamesLookup(const QString& receiver, const QString& companyCode)
{
    if (receiver.isEmpty() || companyCode.isEmpty())
        return {};
    return {QStringLiteral("select s.pif_name from securities s inner join issuers i on s.issuer_code = "
                           "i.person_code where s.registrator_code = :p0 and i.ogrn = :p1 and s.pif_name <> '' and "
                           "s.pif_name is not null "),
            {receiver, companyCode}};
}

// Without a fund the lookup offers securities with no extra condition. With one, the name is bound
// as a parameter, so quotation marks, common in fund names, cannot break the statement.
TBoundSql InstToDeliverSecuritiesLookup(const QString& fundName)
{
    if (fundName.isEmpty())
        return {SecuritiesSQL(false, QString()), {}};
    return {SecuritiesSQL(false, QStringLiteral("and SECURITY_C in (select SECURITY_C from v_securities where "
                                                "pif_name = :p0)")),
            {fundName}};
}

// The column aliases equal the body's field names, because ceSecurityCodeChange copies four of
// them by name; renaming one here breaks that copy. The fifth, regulation_num, goes to the fund
// row instead.
TBoundSql SecurityRegistrationLookup(const QString& securityCode)
{
    return {QStringLiteral("select state_regi as state_reg_num, state_reg_date,isin_code, 'MFUN' as "
                           "financial_instrument_type, regulation_num from v_securities v where security_c = :p0"),
            {securityCode}};
}

// A missing standard page is a normal case and returns with present still false. A page that
// exists but has not published makes PublishedTranzitHeader throw, and the exception passes on to
// the caller.
TStandardTranzitValues ReadStandardTranzitPage(const TOrderViewList* pages, const TParamStore* params)
{
    TStandardTranzitValues values;
    if (!pages || !pages->ViewExists(kStandardPage))
        return values;
    // Without the window's parameters the page has published nothing.
    const TParamStore none;
    const TTranzitHeaderValues published = PublishedTranzitHeader(params ? *params : none);
    values.present = true;
    values.transferAgentContract = published.transferAgentContract;
    values.createDate = published.createDate;
    values.recipient = published.recipient;
    return values;
}

// An id passed in the window's parameters wins when it is positive. With TranzitDocId 57 and docId
// 900 the result is 57; with 0, or without a store, the id is looked up from 900.
int PageTranzitDocId(const TParamStore* params, int docId)
{
    const int given = params ? params->GetPBNID(QStringLiteral("TranzitDocId"), 0) : 0;
    return given > 0 ? given : GetCurrentTranzitDocId(docId);
}

// --- the page ---

TfrmTrzt_PgInstToDeliverRCI::TfrmTrzt_PgInstToDeliverRCI(QWidget* parent)
    : TfrmBaseOrderView(parent)
    , FIndexList(std::make_unique<TIndexList>())
    , FPersonDtlMC(std::make_unique<TKVBBatchQuery>())
    , FPersonDtlPIF(std::make_unique<TKVBBatchQuery>())
    , FBasedInfo(std::make_unique<TKVBBatchQuery>())
{
    TableName = kBodyTable;
    TabName = QStringLiteral("Передаточное распоряжение");
    QWidget* root = RzPanel1();
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(4, 4, 4, 4);

    pnlSecurity = PageBuilder::ColumnPanel(root, QStringLiteral("pnlSecurity"));
    auto* grid = new QGridLayout;
    static_cast<QVBoxLayout*>(pnlSecurity->layout())->addLayout(grid);

    ceIssuerOgrnCode = new TDBCodeEdit(pnlSecurity);
    ceIssuerOgrnCode->setObjectName(QStringLiteral("ceIssuerOgrnCode"));
    ceIssuerOgrnCode->SetMaxLength(30);
    ceIssuerOgrnCode->CaptionDialog = QStringLiteral("Эмитенты, включая указанных Регистратором в ТА договоре");
    ceIssuerOgrnCode->SetFieldCode(QStringLiteral("ogrn"));
    ceIssuerOgrnCode->SetFieldName(QStringLiteral("short_name"));
    // The edit's existing columns are removed first, so that the lookup dialog has just the three
    // added here.
    ceIssuerOgrnCode->Columns.Clear();
    AddCodeEditColumn(*ceIssuerOgrnCode, QStringLiteral("ogrn"), QStringLiteral("ОГРН"), -30);
    AddCodeEditColumn(*ceIssuerOgrnCode, QStringLiteral("short_name"), QStringLiteral("Наименование"), -60);
    AddCodeEditColumn(*ceIssuerOgrnCode, QStringLiteral("fcsm_code"), QStringLiteral("Код ФСФР"), -10);
    // Addresses the column added last, the fcsm_code one, so this line has to follow directly
    // after that call. The column stays in the list but is not shown.
    ceIssuerOgrnCode->Columns.GetColumn(ceIssuerOgrnCode->Columns.Count() - 1).SetVisible(false);
    // The company and fund controls are bound to their own detail rows, not to the order's body.
    ceIssuerOgrnCode->SetDataSource(FPersonDtlMC.get(), QStringLiteral("ogrn"));
    edIssuerName = new TkvbDBEdit(pnlSecurity);
    edIssuerName->setObjectName(QStringLiteral("edIssuerName"));
    edIssuerName->SetDataSource(FPersonDtlMC.get(), QStringLiteral("person_name"));
    cbPifName = new TDBComboBox(pnlSecurity);
    cbPifName->setObjectName(QStringLiteral("cbPifName"));
    cbPifName->setEditable(true);
    cbPifName->SetDataSource(FPersonDtlPIF.get(), QStringLiteral("person_name"));

    ceSecurity = new TDBCodeEdit(pnlSecurity);
    ceSecurity->setObjectName(QStringLiteral("ceSecurity"));
    InitSecurityCodeEdit(*ceSecurity, false, QString(), 0);
    ceSecurity->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    // Here, as for the other edits given a null dataset, just the field name is set; the company
    // and fund edits above receive their dataset at once.
    ceSecurity->SetDataSource(nullptr, QStringLiteral("issue_code"));
    edSecurityName = new QLineEdit(pnlSecurity);
    edSecurityName->setObjectName(QStringLiteral("edSecurityName"));
    ceSecurity->SetNameEdit(edSecurityName);

    // The quantity and both parts of the fraction share these settings: positive values only and a
    // field of the body.
    const auto bcdEdit = [this](const char* name, const QString& field) {
        auto* edit = new TDBBCDStringEdit(pnlSecurity);
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetPositiveOnly(true);
        edit->SetDataSource(nullptr, field);
        return edit;
    };
    edQuantityBCD = bcdEdit("edQuantityBCD", QStringLiteral("quantity_bcd"));
    edNumerator = bcdEdit("edNumerator", QStringLiteral("fraction_numerator"));
    edDenominator = bcdEdit("edDenominator", QStringLiteral("fraction_denominator"));
    DBSum = new TkvbDBEdit(pnlSecurity);
    DBSum->setObjectName(QStringLiteral("DBSum"));
    DBSum->SetDataSource(nullptr, QStringLiteral("deal_amount"));
    edCurrency = new TDBCodeEdit(pnlSecurity);
    edCurrency->setObjectName(QStringLiteral("edCurrency"));
    edCurrency->SetMaxLength(3);
    edCurrency->SetSQLText(QStringLiteral("select currency_code, name from currencies"));
    edCurrency->SetFieldCode(QStringLiteral("currency_code"));
    edCurrency->SetFieldName(QStringLiteral("name"));
    edCurrency->SetCaptionCode(QStringLiteral("Код валюты"));
    edCurrency->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    edCurrency->SetDataSource(nullptr, QStringLiteral("deal_currency_code"));

    // Labels, codes and names in three columns; the fraction and the
    // currency stand beside the quantity and the sum.
    const auto beside = [this](std::initializer_list<QWidget*> widgets) {
        auto* line = new QWidget(pnlSecurity);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets)
            layout->addWidget(w);
        layout->addStretch();
        return line;
    };
    // The casts give the braced list a single element type; without them the loop could not deduce
    // it from the different control classes.
    for (QWidget* short_ : {static_cast<QWidget*>(edNumerator), static_cast<QWidget*>(edDenominator),
                            static_cast<QWidget*>(edCurrency)})
        short_->setMaximumWidth(120);
    // The row number advances on the last widget of each grid line, so the widgets before it share
    // the number: company 0, fund 1, security 2, quantity 3, sum 4. A widget added to a line must
    // go before the one with row++.
    int row = 0;
    grid->addWidget(PageBuilder::Caption(pnlSecurity, QStringLiteral("Упр.компания"), ceIssuerOgrnCode), row, 0);
    grid->addWidget(ceIssuerOgrnCode, row, 1);
    grid->addWidget(edIssuerName, row++, 2);
    grid->addWidget(PageBuilder::Caption(pnlSecurity, QStringLiteral("Наименование паевого\r\nинвестиционного фонда"),
                                         cbPifName),
                    row, 0);
    grid->addWidget(cbPifName, row++, 1, 1, 2);
    grid->addWidget(PageBuilder::Caption(pnlSecurity, QStringLiteral("Код ц.б."), ceSecurity), row, 0);
    grid->addWidget(ceSecurity, row, 1);
    grid->addWidget(edSecurityName, row++, 2);
    grid->addWidget(PageBuilder::Caption(pnlSecurity, QStringLiteral("Количество"), edQuantityBCD), row, 0);
    grid->addWidget(edQuantityBCD, row, 1);
    grid->addWidget(beside({PageBuilder::Caption(pnlSecurity, QStringLiteral("Др.часть"), edNumerator), edNumerator,
                            new QLabel(QStringLiteral("/"), pnlSecurity), edDenominator}),
                    row++, 2);
    grid->addWidget(PageBuilder::Caption(pnlSecurity, QStringLiteral("Сумма сделки"), DBSum), row, 0);
    grid->addWidget(DBSum, row, 1);
    grid->addWidget(beside({PageBuilder::Caption(pnlSecurity, QStringLiteral("Валюта"), edCurrency), edCurrency}),
                    row++, 2);
    grid->setColumnStretch(2, 1);
    gbSecurity = new QGroupBox(QStringLiteral(" Описание ценных бумаг"), pnlSecurity);
    auto* description = new QVBoxLayout(gbSecurity);
    mmSecurity = new QPlainTextEdit(gbSecurity);
    mmSecurity->setObjectName(QStringLiteral("mmSecurity"));
    mmSecurity->setReadOnly(true);
    mmSecurity->setMaximumHeight(60);
    description->addWidget(mmSecurity);
    pnlSecurity->layout()->addWidget(gbSecurity);
    column->addWidget(pnlSecurity);

    pnlSender = PageBuilder::ColumnPanel(root, QStringLiteral("pnlSender"));
    frmPgAuthorizationDocRCISender = new TfrmPgAuthorizationDocRCI(pnlSender);
    frmPgAuthorizationDocRCISender->setObjectName(QStringLiteral("frmPgAuthorizationDocRCISender"));
    pnlSender->layout()->addWidget(frmPgAuthorizationDocRCISender);
    column->addWidget(pnlSender);
    pnlReceiver = PageBuilder::ColumnPanel(root, QStringLiteral("pnlReceiver"));
    frmPgAuthorizationDocRCIReceiver = new TfrmPgAuthorizationDocRCI(pnlReceiver);
    frmPgAuthorizationDocRCIReceiver->setObjectName(QStringLiteral("frmPgAuthorizationDocRCIReceiver"));
    pnlReceiver->layout()->addWidget(frmPgAuthorizationDocRCIReceiver);
    column->addWidget(pnlReceiver);
    pnlBased = PageBuilder::ColumnPanel(root, QStringLiteral("pnlBased"));
    frmBasedInfo = new TfrmBasedInfo(pnlBased);
    frmBasedInfo->setObjectName(QStringLiteral("frmBasedInfo"));
    pnlBased->layout()->addWidget(frmBasedInfo);
    column->addWidget(pnlBased);

    pnlAddInfo = PageBuilder::ColumnPanel(root, QStringLiteral("pnlAddInfo"));
    mAddInfo = new TDBMemo(pnlAddInfo);
    mAddInfo->setObjectName(QStringLiteral("mAddInfo"));
    mAddInfo->SetDataSource(nullptr, QStringLiteral("add_info"));
    mAddInfo->setMaximumHeight(60);
    // The column takes 254 characters: a longer text typed or pasted is cut.
    connect(mAddInfo, &QPlainTextEdit::textChanged, this, [this] {
        const int limit = 254;
        const QString text = mAddInfo->toPlainText();
        if (text.size() <= limit)
            return;
        // Replacing the text emits textChanged again, which would call this handler from within
        // itself. The replacement also moves the cursor to the start, hence the move to the end:
        // of 300 pasted characters the first 254 remain, with the cursor after them.
        const QSignalBlocker blocker(mAddInfo);
        mAddInfo->setPlainText(text.left(limit));
        mAddInfo->moveCursor(QTextCursor::End);
    });
    pnlAddInfo->layout()->addWidget(
        PageBuilder::Caption(pnlAddInfo, QStringLiteral("Дополнительная информация"), mAddInfo));
    pnlAddInfo->layout()->addWidget(mAddInfo);
    column->addWidget(pnlAddInfo);

    pnlBlockInfo = new QGroupBox(QStringLiteral(" Информация об обременении"), root);
    pnlBlockInfo->setObjectName(QStringLiteral("pnlBlockInfo"));
    auto* block = new QVBoxLayout(pnlBlockInfo);
    frmBlockInfo = new TfrmBlockInfo(pnlBlockInfo);
    frmBlockInfo->setObjectName(QStringLiteral("frmBlockInfo"));
    block->addWidget(frmBlockInfo);
    column->addWidget(pnlBlockInfo);
    column->addStretch();

    // The handlers are attached once the controls they touch exist and have been set up, so the
    // setup calls above do not run them.
    ceSecurity->OnCodeChange = [this](QObject*, TChangeCircumstances) { ceSecurityCodeChange(); };
    ceIssuerOgrnCode->OnCodeChange = [this](QObject*, TChangeCircumstances) { ceIssuerOgrnCodeChange(); };
    connect(ceIssuerOgrnCode, &TCodeEdit::Entered, this, [this] { ceIssuerOgrnCodeEnter(); });
    connect(ceSecurity, &TCodeEdit::Entered, this, [this] { ceSecurityEnter(); });
    // The combo box has no entry signal like the code edits' Entered; its focus is caught in
    // eventFilter.
    cbPifName->installEventFilter(this);
    edCurrency->OnCodeChange = [this](QObject*, TChangeCircumstances) { UpdatePairColours(); };
    for (QLineEdit* edit : {static_cast<QLineEdit*>(DBSum), static_cast<QLineEdit*>(edNumerator),
                            static_cast<QLineEdit*>(edDenominator)})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePairColours(); });
}

// The child widgets are destroyed by the base class, after this class's own members are gone.
// Handlers that capture this page are removed first, and the bases frame lets go of FBasedInfo, so
// that nothing calls or reads them during that teardown.
TfrmTrzt_PgInstToDeliverRCI::~TfrmTrzt_PgInstToDeliverRCI()
{
    frmPgAuthorizationDocRCISender->OnResizeFrame = nullptr;
    frmPgAuthorizationDocRCIReceiver->OnResizeFrame = nullptr;
    ceSecurity->OnCodeChange = nullptr;
    ceIssuerOgrnCode->OnCodeChange = nullptr;
    edCurrency->OnCodeChange = nullptr;
    frmBasedInfo->SetDataSet(nullptr);
}

bool TfrmTrzt_PgInstToDeliverRCI::eventFilter(QObject* watched, QEvent* event)
{
    // The fund list is filled before the combo box handles the focus event itself. The event is
    // not consumed here: the base class decides the result.
    if (watched == cbPifName && event->type() == QEvent::FocusIn)
        cbPifNameEnter();
    return TfrmBaseOrderView::eventFilter(watched, event);
}

bool TfrmTrzt_PgInstToDeliverRCI::Editable() const
{
    return !OrderReadOnly();
}

QString TfrmTrzt_PgInstToDeliverRCI::SetSqlOrder()
{
    // The transit id is an integer compared as one.
    return QStringLiteral("select * from %1 where Tranzit_Doc_id = %2").arg(kBodyTable).arg(FTranzitDocId);
}

// Opens the document's issuer row of one type, "01" for the company or "02" for the fund. When the
// page is editable the row is created if missing and left in edit state for the bound controls. In
// read-only mode the query may stay empty, so readers have to allow for that.
void TfrmTrzt_PgInstToDeliverRCI::OpenPersonDtl(TKVBBatchQuery& query, const QString& issuerType)
{
    // Closed first, because the same query object is used again when the page opens another
    // document.
    query.Close();
    query.SetConnection(ThreadDU().prior());
    query.SetSQLText(QStringLiteral("select person_dtl_id, tranzit_doc_id, issuer_type, person_name, ogrn, reg_num, "
                                    "block_type_code, person_type from pg_person_dtl_info where tranzit_doc_id = "
                                    ":P0 and block_type_code = :P1 and issuer_type = :P2 "));
    query.ParamByName(QStringLiteral("P0")).Value = FTranzitDocId;
    query.ParamByName(QStringLiteral("P1")).Value = kIssuerBlock;
    query.ParamByName(QStringLiteral("P2")).Value = issuerType;
    query.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    query.Open();
    if (!Editable())
        return;
    if (query.IsEmpty()) {
        query.Append();
        query.FieldByName(kTranzitDocId_TrztPgInstToDeliverRCI).SetAsInteger(FTranzitDocId);
        // The key is drawn from the counter before posting, since the row is kept in the batch and
        // not written to the database at once.
        query.FieldByName(kPersonDtlId_TrztPgInstToDeliverRCI).SetAsInteger(GetCounterList()->GetNextID(kPersonDtlId_TrztPgInstToDeliverRCI));
        query.FieldByName(QStringLiteral("issuer_type")).SetAsString(issuerType);
        query.FieldByName(QStringLiteral("block_type_code")).SetAsString(kIssuerBlock);
        // The row is told by its block and issuer type; the person type
        // column refuses NULL and stays blank, as the registrars' documents
        // are loaded.
        query.SetEmptyStringAsNull(false);
        query.FieldByName(QStringLiteral("person_type")).SetAsString(QString());
        // The switch covers person_type alone; it is turned back before the row is posted and
        // edited further.
        query.SetEmptyStringAsNull(true);
        // Posting keeps the new row in the batch. It reaches the database with the other details,
        // when UpdateEdit applies them.
        query.Post();
    }
    query.Edit();
}

void TfrmTrzt_PgInstToDeliverRCI::OpenBodyOrder(int ADocID)
{
    // Comes before everything else: SetSqlOrder and the detail queries below all select by this
    // id.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    TfrmBaseOrderView::OpenBodyOrder(ADocID);
    TKVBBatchQuery& body = tblOrder();
    // A new row gets the transit id only where nothing has set it yet; an existing row keeps its
    // own.
    if (body.State() == dsInsert && body.FieldByName(kTranzitDocId_TrztPgInstToDeliverRCI).IsNull())
        body.FieldByName(kTranzitDocId_TrztPgInstToDeliverRCI).SetAsInteger(FTranzitDocId);
    SetFieldDefault(QStringLiteral("block_indicator"), QStringLiteral("No"));

    FIndexList->SetIndex(kTranzitDocId_TrztPgInstToDeliverRCI, FTranzitDocId);
    TabName = QStringLiteral("Передаточное распоряжение");

    // Both rows have to be open before the end of this method, where ShowSecurityDescription reads
    // the rules number from the fund's row.
    OpenPersonDtl(*FPersonDtlMC, kCompanyType);
    OpenPersonDtl(*FPersonDtlPIF, kFundType);

    // The transferring and the receiving person, each under its block codes;
    // neither must list documents, and the receiver may stay empty.
    const auto resized = [this](QObject* frame) { PersonFrameResized(frame); };
    TfrmPgAuthorizationDocRCI& sender = *frmPgAuthorizationDocRCISender;
    // Attached before the frame opens, so that a change of height during the opening already
    // reaches the panel.
    sender.OnResizeFrame = resized;
    sender.PersonRole = QStringLiteral("S");
    sender.OpenBodyOrder(FTranzitDocId, OrderReadOnly(), QStringLiteral("IDJL1"), QStringLiteral("IDAS1"),
                         QStringLiteral("IDIL1"), QStringLiteral("IDAS3"), QStringLiteral("IDAT1"));
    sender.frmPersonRegDocsRCI->SetMinEntries(0);
    TfrmPgAuthorizationDocRCI& receiver = *frmPgAuthorizationDocRCIReceiver;
    receiver.OnResizeFrame = resized;
    receiver.PersonRole = QStringLiteral("R");
    receiver.OpenBodyOrder(FTranzitDocId, OrderReadOnly(), QStringLiteral("IDJL2"), QStringLiteral("IDAS5"),
                           QStringLiteral("IDIL2"), QStringLiteral("IDAS7"), QStringLiteral("IDAT3"));
    receiver.frmPersonRegDocsRCI->SetMinEntries(0);
    receiver.SetPersonBlockIsRequired(false);

    TKVBBatchQuery& bases = *FBasedInfo;
    // Like the issuer queries, this one is closed, bound to the current document and opened again.
    // Unlike them it may stay empty; SyntaxCheck then asks for at least one basis.
    bases.Close();
    bases.SetConnection(ThreadDU().prior());
    bases.SetSQLText(QStringLiteral("select * from pg_based_info where tranzit_doc_id = :P0"));
    bases.ParamByName(QStringLiteral("P0")).Value = FTranzitDocId;
    bases.SetLockType(OrderReadOnly() ? ltReadOnly : ltBatchOptimistic);
    bases.Open();
    // The index list carries the transit id set above. It and the read-only flag are given to the
    // frame before the dataset, so both are in place when the rows arrive.
    frmBasedInfo->SetIndexList(FIndexList.get());
    frmBasedInfo->SetReadOnly(OrderReadOnly());
    frmBasedInfo->SetDataSet(&bases);

    // This frame works on the page's own body row, so the body has to be open by now.
    frmBlockInfo->OpenBodyOrder(&body, OrderReadOnly(), QStringLiteral("IDAT2"));

    UpdatePairColours();
    ShowSecurityDescription();
}

// Called by either person frame when its height changes. Its panel takes the frame's minimum
// height, then the page's minimum is summed anew from the six parts.
void TfrmTrzt_PgInstToDeliverRCI::PersonFrameResized(QObject* frame)
{
    auto* person = qobject_cast<QWidget*>(frame);
    QWidget* panel = person ? person->parentWidget() : nullptr;
    if (!panel)
        return;
    panel->setMinimumHeight(person->minimumHeight());
    int height = 0;
    for (QWidget* part : {pnlSecurity, pnlSender, static_cast<QWidget*>(pnlBased), pnlReceiver, pnlAddInfo,
                          static_cast<QWidget*>(pnlBlockInfo)})
        height += std::max(part->minimumHeight(), part->sizeHint().height());
    RzPanel1()->setMinimumHeight(height);
}

// The text is put together from two datasets, the registration data from the body and the rules
// number from the fund row. It does not follow them by itself, so code that changes either has to
// call this again, as ceSecurityCodeChange does.
void TfrmTrzt_PgInstToDeliverRCI::ShowSecurityDescription()
{
    const TKVBBatchQuery& body = tblOrder();
    QDate date;
    if (body.Active() && !body.IsEmpty())
        if (const TField* f = body.FindField(QStringLiteral("state_reg_date")); f && !f->IsNull())
            date = f->AsDateTime().date();
    mmSecurity->setPlainText(InstToDeliverSecurityText(Text_TrztPgInstToDeliverRCI(body, QStringLiteral("state_reg_num")), date,
                                                       Text_TrztPgInstToDeliverRCI(body, QStringLiteral("isin_code")),
                                                       Text_TrztPgInstToDeliverRCI(*FPersonDtlPIF, QStringLiteral("reg_num"))));
}

// Copies what the directory knows about the chosen security into the document. Nothing happens in
// read-only mode or before the body is open, which also covers code changes caused while the page
// is being loaded.
void TfrmTrzt_PgInstToDeliverRCI::ceSecurityCodeChange()
{
    if (!Editable() || !tblOrder().Active())
        return;
    WriteShownCode(*ceSecurity);
    const TBoundSql lookup = SecurityRegistrationLookup(ceSecurity->Text());
    QVariantList values(lookup.values.begin(), lookup.values.end());
    const std::unique_ptr<TKVBQuery> security = OpenParamQuery(lookup.sql, values);
    const bool found = !security->IsEmpty();
    TKVBBatchQuery& fund = *FPersonDtlPIF;
    if (fund.Active() && !fund.IsEmpty()) {
        const QString current = fund.FieldByName(QStringLiteral("reg_num")).AsString();
        // A code the directory does not have gives an empty number, which clears the one in the
        // fund row. SyntaxCheck then reports the missing rules number.
        const QString regulation = found ? security->FieldByName(QStringLiteral("regulation_num")).AsString() : QString();
        const QString next = FundRulesNumAfterSecurity(current, regulation);
        // The row is edited only for a real change, so choosing the same security again does not
        // mark it as modified.
        if (next != current && TryEdit(fund))
            fund.FieldByName(QStringLiteral("reg_num")).SetAsString(next);
    }
    // For an unknown code the four registration fields of the body keep their values.
    if (found && BeginEditBody()) {
        TKVBBatchQuery& body = tblOrder();
        for (const char* field : {"state_reg_num", "state_reg_date", "isin_code", "financial_instrument_type"}) {
            const QString name = QString::fromLatin1(field);
            body.FieldByName(name).SetValue(security->FieldByName(name).Value());
        }
    }
    // Runs whether or not the security was found, since the rules number may have changed in both
    // cases.
    ShowSecurityDescription();
}

void TfrmTrzt_PgInstToDeliverRCI::ceIssuerOgrnCodeChange()
{
    // The name is taken over only for a code found in the lookup and only while the edit is
    // visible; a code typed by hand that is not found leaves the company name as entered.
    if (!Editable() || !ceIssuerOgrnCode->Found() || !ceIssuerOgrnCode->isVisible())
        return;
    const TDataSet* company = ceIssuerOgrnCode->DictionarySQL();
    TKVBBatchQuery& row = *FPersonDtlMC;
    if (!company || !row.Active() || row.IsEmpty())
        return;
    const TField* name = company->FindField(QStringLiteral("name"));
    WriteShownCode(*ceIssuerOgrnCode);
    // Writes the full name, not the short one the dialog shows, and skips the edit when the row
    // already holds it.
    if (name && name->AsString() != row.FieldByName(QStringLiteral("person_name")).AsString() && TryEdit(row))
        row.FieldByName(QStringLiteral("person_name")).SetAsString(name->AsString());
}

void TfrmTrzt_PgInstToDeliverRCI::ceIssuerOgrnCodeEnter()
{
    // Read on each entry instead of once at opening, so that the list follows a receiver changed
    // meanwhile on another page.
    const QString receiver = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
    SetBoundLookup(*ceIssuerOgrnCode, ManagementCompanyLookup(receiver));
}

void TfrmTrzt_PgInstToDeliverRCI::cbPifNameEnter()
{
    // Clearing the combo box also clears its edit line. The text is kept here and put back at the
    // end, so a name that is not in the list survives entering the control.
    const QString shown = cbPifName->currentText();
    cbPifName->clear();
    const QString receiver = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
    const TBoundSql lookup = FundNamesLookup(receiver, ceIssuerOgrnCode->Text());
    // Without a receiver or a company the drop-down stays empty, but a fund name can still be
    // typed.
    if (!lookup.sql.isEmpty()) {
        const std::unique_ptr<TKVBQuery> funds =
            OpenParamQuery(lookup.sql, QVariantList(lookup.values.begin(), lookup.values.end()));
        for (funds->First(); !funds->Eof(); funds->Next())
            cbPifName->addItem(funds->FieldByName(QStringLiteral("pif_name")).AsString());
    }
    cbPifName->setEditText(shown);
}

void TfrmTrzt_PgInstToDeliverRCI::ceSecurityEnter()
{
    // The lookup is narrowed by the fund name as it stands on entry: choosing the fund first
    // limits the securities offered, an empty name offers them without that limit.
    SetBoundLookup(*ceSecurity, InstToDeliverSecuritiesLookup(cbPifName->currentText()));
}

void TfrmTrzt_PgInstToDeliverRCI::UpdatePairColours()
{
    const auto paint = [](QWidget* first, QWidget* second, bool required) {
        for (QWidget* control : {first, second}) {
            // Code edits have their own required state; the other controls are just coloured.
            if (auto* code = dynamic_cast<TDBCodeEdit*>(control))
                code->SetRequired(required);
            else
                SetRequiredColor(control, required);
        }
    };
    if (OrderReadOnly())
        return;
    // The same test as in PairRequiredCaptions, so the colours agree with the errors of
    // SyntaxCheck: a sum of "100" without a currency marks both controls, two blank texts mark
    // neither.
    paint(DBSum, edCurrency, !(DBSum->text() + edCurrency->Text()).trimmed().isEmpty());
    paint(edNumerator, edDenominator, !(edNumerator->text() + edDenominator->text()).trimmed().isEmpty());
}

// Writes the frames and detail rows first and the body last. In read-only mode the detail part is
// skipped, as those queries were opened read-only.
void TfrmTrzt_PgInstToDeliverRCI::UpdateEdit()
{
    if (Editable()) {
        frmPgAuthorizationDocRCIReceiver->UpdateEdit();
        frmPgAuthorizationDocRCISender->UpdateEdit();
        frmBlockInfo->UpdateEdit();
        ApplyUpdatesInOrder({FBasedInfo.get(), FPersonDtlMC.get(), FPersonDtlPIF.get()});
    }
    TKVBBatchQuery& body = tblOrder();
    // Needed for a new row only: the clients page does not write a row in dsInsert and leaves it
    // to this page.
    if (body.Active() && body.State() == dsInsert && BodyList && BodyList->ViewExists(kClientsPage)) {
        // The clients page edits this body itself as a rule; a body of its
        // own hands its fields over.
        const auto* page = dynamic_cast<const TfrmTrztInfoClientsND*>(BodyList->VBN(kClientsPage));
        const TKVBBatchQuery* clients = page ? page->Body() : nullptr;
        // When the clients page works on this very body its values are already in the row. A field
        // missing from the other body is passed over.
        if (clients && clients != &body && clients->Active() && !clients->IsEmpty())
            for (const QString& field : InfoClientsNDFields())
                if (const TField* from = clients->FindField(field))
                    body.FieldByName(field).SetValue(from->Value());
    }
    // Runs after the copy, so that the clients' fields are written together with the new row.
    TfrmBaseOrderView::UpdateEdit();
}

// The details and frames are asked besides the base, because changes in them do not touch the body
// row.
bool TfrmTrzt_PgInstToDeliverRCI::IsModified()
{
    const auto pending = [](const TKVBBatchQuery& query) {
        // A row merely in edit state does not count, since OpenPersonDtl leaves both issuer rows
        // in it. It counts once a field has changed or the batch holds changes.
        return query.Active() && (query.HasPendingChanges() || ((query.State() == dsEdit || query.State() == dsInsert)
                                                                 && query.Modified()));
    };
    return TfrmBaseOrderView::IsModified() || frmPgAuthorizationDocRCISender->IsModified()
           || frmPgAuthorizationDocRCIReceiver->IsModified() || pending(*FBasedInfo) || pending(*FPersonDtlMC)
           || pending(*FPersonDtlPIF) || frmBlockInfo->IsModified();
}

TErrorType TfrmTrzt_PgInstToDeliverRCI::SyntaxCheck(int ADocID)
{
    TErrorType result = TfrmBaseOrderView::SyntaxCheck(ADocID);
    // The result only rises, so a later warning cannot hide an earlier error. This relies on
    // TErrorType listing its values from mild to severe.
    const auto raise = [&result](TErrorType type) {
        if (type > result)
            result = type;
    };
    // Blanks count as empty. The text is passed in separately because the controls have no common
    // way to read it.
    const auto required = [&](QWidget* control, const QString& text, const QString& caption) {
        if (!text.trimmed().isEmpty())
            return;
        AddError(RequiredFieldMessage(caption), control);
        raise(etError);
    };
    required(ceIssuerOgrnCode, ceIssuerOgrnCode->Text(), QStringLiteral("Упр.компания - ОГРН"));
    required(edIssuerName, edIssuerName->text(), QStringLiteral("Упр.компания - наименование"));
    required(cbPifName, cbPifName->currentText(), QStringLiteral("Наименование паевого инвестиционного фонда"));
    // The rules number has no edit of its own; it arrives with the chosen security, so the error
    // leads to the security code. Without a fund row this check is skipped.
    if (FPersonDtlPIF->Active() && !FPersonDtlPIF->IsEmpty()
        && Text_TrztPgInstToDeliverRCI(*FPersonDtlPIF, QStringLiteral("reg_num")).trimmed().isEmpty()) {
        AddError(QStringLiteral("В сведениях о ценной бумаге не заполнено поле \"Рег.номер правил (ПИФ)\""), ceSecurity);
        raise(etError);
    }

    // The frames report without a page: their results are this page's.
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Marks where the frames' errors begin. ChangePageIndex below gives them this page's index, so
    // all four frame checks have to stay between these calls.
    checker.RememberErrorIndex();
    bool framesPass = true;
    // The check stands before &&, so each frame runs even after another has failed and the user
    // sees the errors of all of them at once.
    framesPass = frmPgAuthorizationDocRCISender->SyntaxCheck() && framesPass;
    framesPass = frmPgAuthorizationDocRCIReceiver->SyntaxCheck() && framesPass;
    framesPass = frmBasedInfo->SyntaxCheck() && framesPass;
    framesPass = frmBlockInfo->SyntaxCheck() && framesPass;
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    if (!framesPass)
        raise(etError);
    if (FBasedInfo->Active() && FBasedInfo->IsEmpty()) {
        AddError(QStringLiteral("Должно быть заполнено хотя бы одно \"Основание\""), frmBasedInfo->GetGrid());
        raise(etError);
    }

    // A pair is filled together: each of the two reports its own emptiness.
    const auto pair = [&](QWidget* first, const QString& firstText, const QString& firstCaption, QWidget* second,
                          const QString& secondText, const QString& secondCaption) {
        // An untouched pair gives no captions and passes. With a numerator of 1 and no
        // denominator, only the denominator is reported, as the numerator passes the test in
        // required.
        const QStringList captions = PairRequiredCaptions(firstText, secondText, firstCaption, secondCaption);
        if (captions.isEmpty())
            return;
        required(first, firstText, captions.at(0));
        required(second, secondText, captions.at(1));
    };
    pair(DBSum, DBSum->text(), QStringLiteral("Сумма сделки"), edCurrency, edCurrency->Text(),
         QStringLiteral("Валюта"));
    pair(edNumerator, edNumerator->text(), QStringLiteral("Др.часть (числитель)"), edDenominator,
         edDenominator->text(), QStringLiteral("Др.часть (знаменатель)"));

    const QString xmlWarning = AddInfoXmlWarning(mAddInfo->toPlainText());
    if (!xmlWarning.isEmpty()) {
        // Added as a warning: it raises a clean result to etWarning and leaves an error as it is.
        OrderSyntaxChecker().AddErrorInList(etWarning, xmlWarning, PageIndex, mAddInfo);
        raise(etWarning);
    }

    // Throws when the header page is present but has not published its values, so the issuer rule
    // is not judged on empty ones.
    const TStandardTranzitValues standard = ReadStandardTranzitPage(BodyList, DocParamStore);
    if (standard.present && standard.transferAgentContract) {
        // The recipient published by the header page comes first; the window's Receiver parameter
        // stands in when it is empty. Without a store the registrar stays empty.
        const QString registrar = !standard.recipient.isEmpty() || !DocParamStore
                                      ? standard.recipient
                                      : DocParamStore->GetPBNS(QStringLiteral("Receiver"));
        // Checked as of the document's creation date, not today's, and only under a transfer-agent
        // contract.
        const QString error = TransferAgentIssuerError(registrar, ceIssuerOgrnCode->Text(),
                                                       edIssuerName->text(), standard.createDate);
        if (!error.isEmpty()) {
            AddError(error, ceIssuerOgrnCode);
            raise(etError);
        }
    }
    return result;
}
