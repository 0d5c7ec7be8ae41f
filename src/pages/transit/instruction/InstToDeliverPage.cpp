/*
 * Runs the pages of the securities transfer instruction: one class for the later versions with two
 * descendants that add owners and encumbrances, and a separate class for the first version. A
 * stateless rules object receives control events and passes them to the page, which rebinds
 * lookups and copies the chosen row's values into the body record. Opening resolves the transit
 * id, opens the body, then opens the frames and the page's own batch queries on that id. Changes
 * wait in those batches until UpdateEdit applies them or CancelEdit drops them. Destructors unbind
 * the frames before the queries they show are destroyed.
 */
#include "pages/transit/instruction/InstToDeliverPage.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/PersonRegDocs.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/reference/SecurityLookups.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/SecurityCodeEdit.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/BasedInfo.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/PgAuthorizationDoc.h"
#include "editing/frames/PgAuthorizationDoc2.h"
#include "editing/frames/PgClientInfo.h"
#include "editing/frames/TrztPgInstToDeliverRCI.h"
#include "pages/transit/instruction/InstToDeliverOwners.h"
#include "core/MsgDialogs.h"
#include "documents/codes/PartadUtilBase.h"
#include "editing/controls/PartadCodeEdits.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "ownerlists/editor/BlockTypeRules.h"
#include "ownerlists/editor/BlockTypeVer12_02Form.h"
#include "ownerlists/editor/BlockTypeVer13_01Form.h"

#include <QSignalBlocker>

#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

const QString kTranzitDocId_InstToDeliver = QStringLiteral("tranzit_doc_id");

// Reads a column from the current row of the edit's dictionary, so it is meaningful right after a
// code was found. A closed dictionary, one at its end or one without that column gives an empty
// text instead of an error.
QString LookupText_InstToDeliver(const TDBCodeEdit& edit, const char* field)
{
    const TDataSet* rows = edit.DictionarySQL();
    if (!rows || !rows->Active() || rows->Eof())
        return QString();
    const TField* f = rows->FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

// Without a parameter store the receiver is empty, and the lookups are built with that.
QString Receiver(const TfrmDescribedPage& page)
{
    return page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Receiver")) : QString();
}

// Each top-level block of the page as high as its contents ask, the page as
// their sum. A block never shown yet keeps the sizes its layout computed
// when its frames were opened unfolded: the layouts are asked afresh.
void FitPageHeight(TfrmDescribedPage& page)
{
    int height = 0;
    int blocks = 0;
    for (const TPanelDesc& panel : page.Description().panels) {
        // Nested panels are skipped, as their height is already part of their top-level block. The
        // test is isHidden and not isVisible: a block on a page that is not on screen yet is not
        // visible, but still has to be counted.
        QWidget* block = *panel.parent ? nullptr : page.Control(QString::fromLatin1(panel.name));
        if (!block || block->isHidden())
            continue;
        for (QWidget* inner : block->findChildren<QWidget*>())
            inner->updateGeometry();
        for (QLayout* layout : block->findChildren<QLayout*>())
            layout->invalidate();
        // The minimum from an earlier fit is cleared and then replaced, so a block can shrink
        // after folding as well as grow.
        block->setMinimumHeight(0);
        const int own = block->sizeHint().height();
        block->setMinimumHeight(own);
        height += own;
        ++blocks;
    }
    const QLayout* layout = page.RzPanel1()->layout();
    const QMargins margins = layout ? layout->contentsMargins() : QMargins();
    // Spacing is added once per counted block and a negative spacing counts as none. With blocks
    // of 100, 150 and 200, margins of 4 and 4 and a spacing of 6 the height is 450 + 8 + 18 = 476.
    height += margins.top() + margins.bottom() + (layout ? std::max(layout->spacing(), 0) * blocks : 0);
    page.RzPanel1()->setMinimumHeight(height);
    page.setMinimumHeight(height);
}

// Holds no state, so one instance serves all pages using it. The static casts below are unchecked:
// these rules may be attached only to TfrmTrzt_PgInstToDeliver2 and its descendants.
class TInstToDeliverEvents final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmTrzt_PgInstToDeliver2&>(described);
        if (event == TControlEvent::Clicked) {
            ClickedHook(described, control);
            return;
        }
        // Values are copied into the body only for a choice on an open, editable page. A
        // dictionary refresh or the opening itself also reports a chosen code, and copying then
        // would change a record nobody has edited.
        const bool chosen = event == TControlEvent::CodeChosen && circumstances != ccOnAfterRefreshDictionary
                            && !page.OpeningBody() && !page.OrderReadOnly();
        if (control == QLatin1String("ceIssuerCode")) {
            // The lookup is bound anew whenever the field is entered, because the receiver it
            // depends on can change between two visits.
            if (event == TControlEvent::Entered)
                SetBoundLookup(*page.ceIssuerCode, InstToDeliverIssuers(Receiver(page)));
            else if (chosen && page.ceIssuerCode->Found() && page.ceIssuerCode->isVisible())
                page.SyncField(QStringLiteral("issuer_name"), LookupText_InstToDeliver(*page.ceIssuerCode, "name"));
        } else if (control == QLatin1String("ceSecurity")) {
            if (event == TControlEvent::Entered) {
                // Securities are narrowed to the issuer only if its code was really found; a
                // half-typed or unknown code passes an empty issuer instead.
                const bool issuerFound = page.ceIssuerCode->Found() && !page.ceIssuerCode->Text().isEmpty();
                SetBoundLookup(*page.ceSecurity,
                               InstToDeliverSecurities(issuerFound ? page.ceIssuerCode->Text() : QString()));
            } else if (chosen) {
                // Unlike the other codes this one does not ask for Found(), so a code missing from
                // the lookup goes through SecurityChosen too.
                page.SecurityChosen();
            }
        } else if (control == QLatin1String("ceIssCodeFCDR13") && page.ceIssCodeFCDR13) {
            if (event == TControlEvent::Entered)
                SetBoundLookup(*page.ceIssCodeFCDR13, InstToDeliverCompanies(Receiver(page)));
            else if (chosen && page.ceIssCodeFCDR13->Found() && page.ceIssCodeFCDR13->isVisible()) {
                // This control and ceIssuerCode both write issuer_name. The visibility test in
                // each branch keeps the block not in use from overwriting the name that belongs to
                // the block shown.
                WriteShownCode(*page.ceIssCodeFCDR13);
                page.SyncField(QStringLiteral("ogrn_code"), LookupText_InstToDeliver(*page.ceIssCodeFCDR13, "ogrn"));
                page.SyncField(QStringLiteral("issuer_name"), LookupText_InstToDeliver(*page.ceIssCodeFCDR13, "name"));
                page.SyncField(QStringLiteral("issuer_code"),
                               LookupText_InstToDeliver(*page.ceIssCodeFCDR13, "person_code"));
            }
        } else if (control == QLatin1String("cePifRegNum") && page.cePifRegNum) {
            if (event == TControlEvent::Entered) {
                SetBoundLookup(*page.cePifRegNum, InstToDeliverFunds(page.ceIssCodeFCDR13->Text().trimmed(),
                                                                     page.BodyText(QStringLiteral("ogrn_code"))));
            } else if (event == TControlEvent::CodeChosen) {
                if (chosen && page.cePifRegNum->Found() && page.cePifRegNum->isVisible()) {
                    WriteShownCode(*page.cePifRegNum);
                    page.SyncField(QStringLiteral("pif_name"), LookupText_InstToDeliver(*page.cePifRegNum, "pif_name"));
                }
                // Marking follows any CodeChosen, even one that copied nothing, since the required
                // colour depends on the text now in the field. MarkPifFields makes its own
                // read-only test.
                page.MarkPifFields();
            }
        }
    }

    void PageEntered(TfrmDescribedPage& described) const override
    {
        // The choice of issuer block is applied again on entry; it also recomputes the page
        // height.
        static_cast<TfrmTrzt_PgInstToDeliver2&>(described).ShowIssuerBlock();
    }

    void ClickedHook(TfrmDescribedPage& described, const QString& control) const
    {
        if (control == QLatin1String("cbBlockIndicator"))
            static_cast<TfrmTrzt_PgInstToDeliver2&>(described).BlockIndicatorClicked();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmTrzt_PgInstToDeliver2&>(described);
        // The issuer name is required in every version but V2, and V02_2 asks for the operation's
        // base code besides. OpenFrames calls SetChecks again once the issuer block is known.
        if (page.Version() != TInstToDeliverVersion::V2)
            page.AddRequiredCheck(QStringLiteral("issuer_name"), QStringLiteral("Полное наименование эмитента"));
        if (page.Version() == TInstToDeliverVersion::V02_2)
            page.AddRequiredCheck(QStringLiteral("code_base_transactions"), QStringLiteral("Код основания операции"));
    }
};

} // namespace

const IPageRules& InstToDeliverEvents()
{
    // The local static is built at the first call and lives until the program ends, so pages may
    // keep the reference.
    static const TInstToDeliverEvents events;
    return events;
}

TInstToDeliverVersion InstToDeliverVersionOf(const QString& pageId)
{
    // The whole id is compared without regard to case, so "PG_InstToDeliverV02_2" gives V02_2 and
    // is not taken for V02. An id that matches none of the four becomes V2 without any report.
    const QString id = pageId.toLower();
    if (id == QLatin1String("pg_insttodeliver3"))
        return TInstToDeliverVersion::V3;
    if (id == QLatin1String("pg_insttodeliverv02"))
        return TInstToDeliverVersion::V02;
    if (id == QLatin1String("pg_insttodeliverv02_2"))
        return TInstToDeliverVersion::V02_2;
    if (id == QLatin1String("pg_insttodeliver"))
        return TInstToDeliverVersion::V1;
    return TInstToDeliverVersion::V2;
}

// The version is taken from Description() and not from the parameter, which has already been moved
// into the base by then.
TfrmTrzt_PgInstToDeliver2::TfrmTrzt_PgInstToDeliver2(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
    , FVersion(InstToDeliverVersionOf(Description().id))
    , FIndexList(std::make_unique<TIndexList>())
    , FBasedInfo(std::make_unique<TKVBBatchQuery>())
{
    ceIssuerCode = Control<TDBCodeEdit>(QStringLiteral("ceIssuerCode"));
    ceSecurity = Control<TDBCodeEdit>(QStringLiteral("ceSecurity"));
    mmSecurity = Control<QPlainTextEdit>(QStringLiteral("mmSecurity"));
    DBSum = Control<TkvbDBEdit>(QStringLiteral("DBSum"));
    edCurrency = Control<TDBCodeEdit>(QStringLiteral("edCurrency"));
    edNumerator = Control<TkvbDBEdit>(QStringLiteral("edNumerator"));
    edDenominator = Control<TkvbDBEdit>(QStringLiteral("edDenominator"));
    cbBlockIndicator = Control<TDBCheckBox>(QStringLiteral("cbBlockIndicator"));
    mAddInfo = Control<TDBMemo>(QStringLiteral("mAddInfo"));
    frmSender = Control<TfrmPg_AuthorizationDoc2>(QStringLiteral("frmSender"));
    frmReceiver = Control<TfrmPg_AuthorizationDoc2>(QStringLiteral("frmReceiver"));
    frmBasedInfo = Control<TfrmBasedInfo>(QStringLiteral("frmBasedInfo"));
    // The last three controls may be absent from a version's description and are tested for null
    // where they are used. Those above, apart from cbBlockIndicator, are used further down without
    // a test, so a description for this class must contain them.
    ceIssCodeFCDR13 = Control<TDBCodeEdit>(QStringLiteral("ceIssCodeFCDR13"));
    cePifRegNum = Control<TDBCodeEdit>(QStringLiteral("cePifRegNum"));
    edPifName = Control<TkvbDBEdit>(QStringLiteral("edPifName"));

    InitSecurityCodeEdit(*ceSecurity, false, QString(), 0);
    ceSecurity->SetDataSource(nullptr, QStringLiteral("issue_code"));
    mmSecurity->setReadOnly(true);
    mmSecurity->setMaximumHeight(60);

    for (QLineEdit* edit : {static_cast<QLineEdit*>(DBSum), static_cast<QLineEdit*>(edNumerator),
                            static_cast<QLineEdit*>(edDenominator)})
        connect(edit, &QLineEdit::textChanged, this, [this] { PaintPairs(); });
    // This callback captures the page, which is why the destructor takes it back before anything
    // else can change the currency field.
    edCurrency->SetOnChange([this] { PaintPairs(); });
    if (edPifName)
        connect(edPifName, &QLineEdit::textChanged, this, [this] { MarkPifFields(); });
    // A party folded or unfolded: the page takes the height of its parts again.
    for (TfrmPg_AuthorizationDoc2* party : {frmSender, frmReceiver})
        connect(party->CollapsePanel, &TCollapsePanel::Resized, this, [this] { FitHeight(); });
}

TfrmTrzt_PgInstToDeliver2::~TfrmTrzt_PgInstToDeliver2()
{
    // Events are cut off first, then the based-info frame lets go of its query, since the query is
    // a member and goes before the base class deletes its child widgets. CloseData called from
    // here runs this class's version, not a descendant's, so descendants close their own queries
    // in their destructors.
    Unhook();
    edCurrency->SetOnChange(nullptr);
    frmBasedInfo->SetDataSet(nullptr);
    // An exception leaving a destructor would end the program, so a failure to close stops here.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Returns an empty text for a closed body, a body without a row and a column the table lacks, so
// callers can ask for fields that exist only in some versions.
QString TfrmTrzt_PgInstToDeliver2::BodyText(const QString& field) const
{
    const TDataSet& body = tblOrder();
    if (!body.Active() || body.IsEmpty())
        return QString();
    const TField* f = body.FindField(field);
    return f ? f->AsString() : QString();
}

void TfrmTrzt_PgInstToDeliver2::SyncField(const QString& field, const QString& value)
{
    // An equal value is left alone before an edit is begun; otherwise choosing the same code again
    // would turn an untouched record into a modified one. If the body cannot be put into edit,
    // nothing is written.
    if (BodyText(field) == value || !BeginEditBody())
        return;
    tblOrder().FieldByName(field).SetAsString(value);
}

QString TfrmTrzt_PgInstToDeliver2::SetSqlOrder()
{
    // The transit id is an integer compared as one.
    return QStringLiteral("select * from pg_InstToDeliver where Tranzit_Doc_id = %1").arg(FTranzitDocId);
}

void TfrmTrzt_PgInstToDeliver2::OpenBodyOrder(int ADocID)
{
    // SetSqlOrder builds the body's select from FTranzitDocId, so the id is resolved before the
    // base opening.
    FTranzitDocId = PageTranzitDocId(DocParamStore, ADocID);
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TfrmTrzt_PgInstToDeliver2::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    // The transit id is given only to a new row that has none; an existing link is not
    // overwritten. It is set before the base class fills in its own defaults.
    if (body.State() == dsInsert && body.FieldByName(kTranzitDocId_InstToDeliver).IsNull())
        body.FieldByName(kTranzitDocId_InstToDeliver).SetAsInteger(FTranzitDocId);
    TfrmDescribedPage::SetDefaultValue();
}

// Runs with FTranzitDocId already set. The parties and the based-info rows are opened first, then
// the issuer block is chosen, and at the end the texts, colours and height are derived from what
// was loaded.
void TfrmTrzt_PgInstToDeliver2::OpenFrames(int ADocID)
{
    const bool readOnly = OrderReadOnly();
    // Both parties use the same frame class and differ in the role letter, S for the sender and R
    // for the receiver, and in the message shown when no registration document is entered.
    const struct
    {
        TfrmPg_AuthorizationDoc2* frame;
        const char* role;
        const char* minimum;
    } parties[] = {
        {frmSender, "S", "Для лица передающего ценные бумаги необходимо указать как минимум 1 регистрационный документ"},
        {frmReceiver, "R", "Для лица принимающего ценные бумаги необходимо указать как минимум 1 регистрационный документ"},
    };
    for (const auto& party : parties) {
        party.frame->OpenBodyOrder(FTranzitDocId, readOnly, QString::fromLatin1(party.role));
        party.frame->frmPersonRegDocs->SetMinEntries(1);
        // The message is Cyrillic in a narrow literal and has to be read as UTF-8; fromLatin1,
        // good enough for the role letter, would garble it.
        party.frame->frmPersonRegDocs->SetMinEtriesConstraintViolatedMsg(QString::fromUtf8(party.minimum));
    }

    // The index list carries the transit id to the frames' rows. The based-info frame and the
    // descendants' lists get a pointer to this same object, so it must hold the new id before they
    // are bound.
    FIndexList->SetIndex(kTranzitDocId_InstToDeliver, FTranzitDocId);
    TKVBBatchQuery& bases = *FBasedInfo;
    // The query object is kept between openings, so it is closed before its connection, text and
    // lock type are set again.
    bases.Close();
    bases.SetConnection(ThreadDU().prior());
    bases.SetSQLText(QStringLiteral("select * from pg_based_info where tranzit_doc_id = :P0"));
    bases.ParamByName(QStringLiteral("P0")).Value = FTranzitDocId;
    // With the batch lock, changes stay in memory until UpdateEdit calls UpdateBatch; a read-only
    // page takes a lock that UpdateEdit skips.
    bases.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    bases.Open();
    frmBasedInfo->SetReadOnly(readOnly);
    frmBasedInfo->SetIndexList(FIndexList.get());
    frmBasedInfo->SetDataSet(&bases);

    // V2 has a single form of the issuer fields. The other versions choose by the format version,
    // from the parameter store if it is there, else from the document's XML.
    if (FVersion != TInstToDeliverVersion::V2) {
        QString version = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Version")) : QString();
        if (version.isEmpty())
            version = GetDocXmlVersion(ADocID);
        FCompanyBlock = UsesCompanyBlock(version);
        // The required issuer name is marked on the block in use.
        SetChecks();
    }
    ShowIssuerBlock();
    ShowSecurityInfo();
    PaintPairs();
    MarkPifFields();
    FitHeight();
}

// The single issuer panel and the company and fund panels exclude each other, and V2 keeps the
// first whatever FCompanyBlock says. Panels that a description lacks are passed over. What is
// hidden here also stops writing to the body, because ControlEvent asks isVisible.
void TfrmTrzt_PgInstToDeliver2::ShowIssuerBlock()
{
    const bool block = FVersion != TInstToDeliverVersion::V2 && FCompanyBlock;
    for (const char* panel : {"pnIssuer"})
        if (QWidget* w = Control(QString::fromLatin1(panel)))
            w->setVisible(!block);
    for (const char* panel : {"pnCompany", "pnFund"})
        if (QWidget* w = Control(QString::fromLatin1(panel)))
            w->setVisible(block);
    FitHeight();
}

void TfrmTrzt_PgInstToDeliver2::FitHeight()
{
    FitPageHeight(*this);
}

void TfrmTrzt_PgInstToDeliver2::LoadSecurityAttributes()
{
    const TBoundSql lookup = InstToDeliverSecurityAttributes(ceSecurity->Text());
    const std::unique_ptr<TKVBQuery> security =
        OpenParamQuery(lookup.sql, QVariantList(lookup.values.begin(), lookup.values.end()));
    // A code without a row in the lookup ends here, and the body keeps the attributes it had.
    if (security->IsEmpty())
        return;
    const char* const fields[] = {"state_reg_num", "nominal_value", "nom_currency_code", "security_type",
                                  "issue_category", "state_reg_date", "isin_code", "sec_type_name"};
    std::vector<std::pair<QString, QString>> pairs;
    // Each pair holds the looked-up value and the body's value as text. If none differs, the body
    // is not put into edit, so confirming the same security leaves the page unmodified.
    for (const char* field : fields)
        pairs.emplace_back(security->FieldByName(QLatin1String(field)).AsString(), BodyText(QLatin1String(field)));
    if (!SecurityAttributesDiffer(pairs) || !BeginEditBody())
        return;
    TKVBBatchQuery& body = tblOrder();
    // Once one attribute differs all eight are written, so the body does not mix two securities.
    // The field's value is copied and not its text, so dates and amounts are not converted.
    for (const char* field : fields)
        body.FieldByName(QLatin1String(field)).SetValue(security->FieldByName(QLatin1String(field)).Value());
}

// The text is built from the body record and not from the lookup, so it shows what will be saved
// and works on opening too, when no lookup has run.
void TfrmTrzt_PgInstToDeliver2::ShowSecurityInfo()
{
    TInstToDeliverSecurity security;
    security.securityType = BodyText(QStringLiteral("security_type"));
    security.issueCategory = BodyText(QStringLiteral("issue_category"));
    security.secTypeName = BodyText(QStringLiteral("sec_type_name"));
    security.stateRegNum = BodyText(QStringLiteral("state_reg_num"));
    const TDataSet& body = tblOrder();
    // The date and the nominal are read as typed fields, which needs an open body with a row.
    // Without one they keep the structure's defaults, and a null date is left out as well.
    if (body.Active() && !body.IsEmpty()) {
        const TField& date = body.FieldByName(QStringLiteral("state_reg_date"));
        if (!date.IsNull())
            security.stateRegDate = date.AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
        security.nominal = body.FieldByName(QStringLiteral("nominal_value")).AsFloat();
    }
    security.isinCode = BodyText(QStringLiteral("isin_code"));
    security.nominalCurrency = BodyText(QStringLiteral("nom_currency_code"));
    mmSecurity->setPlainText(InstToDeliverSecurityInfo(security));
}

void TfrmTrzt_PgInstToDeliver2::SecurityChosen()
{
    // The order matters: the attributes are loaded into the body before ShowSecurityInfo reads
    // them from there.
    WriteShownCode(*ceSecurity);
    LoadSecurityAttributes();
    ShowSecurityInfo();
    // The parties' accounts are offered for this security.
    frmSender->SecurityCode = ceSecurity->Text();
    frmReceiver->SecurityCode = ceSecurity->Text();
}

void TfrmTrzt_PgInstToDeliver2::PaintPairs()
{
    if (OrderReadOnly())
        return;
    // Amount and currency form one pair, numerator and denominator another. PairPainted decides
    // once per pair and both halves get the same mark, so they cannot disagree. A read-only page
    // is not painted.
    const bool amount = PairPainted(DBSum->text(), edCurrency->Text());
    SetRequiredColor(DBSum, amount);
    edCurrency->SetRequired(amount);
    const bool fraction = PairPainted(edNumerator->text(), edDenominator->text());
    SetRequiredColor(edNumerator, fraction);
    SetRequiredColor(edDenominator, fraction);
}

void TfrmTrzt_PgInstToDeliver2::MarkPifFields()
{
    // Versions without the fund fields come here as well, from OpenFrames, and leave at this test.
    if (!cePifRegNum || !edPifName || OrderReadOnly())
        return;
    const bool painted = FundPairPainted(cePifRegNum->Text(), edPifName->text());
    cePifRegNum->SetRequired(painted);
    SetRequiredColor(edPifName, painted);
}

// Gathers into one value what InstToDeliverFindings needs, so the rules themselves work without
// the page. Fields the user types in are mostly read from their controls, the others from the body
// record.
TInstToDeliverValues TfrmTrzt_PgInstToDeliver2::CheckedValues()
{
    TInstToDeliverValues v;
    v.version = FVersion;
    v.hasBasis = FBasedInfo->Active() && !FBasedInfo->IsEmpty();
    v.amount = DBSum->text();
    v.currency = edCurrency->Text();
    v.numerator = edNumerator->text();
    v.denominator = edDenominator->text();
    v.blockIndicator = BodyText(QStringLiteral("block_indicator"));
    v.addInfo = mAddInfo->toPlainText();
    v.companyBlock = FVersion != TInstToDeliverVersion::V2 && FCompanyBlock;
    const TStandardTranzitValues header = ReadStandardTranzitPage(BodyList, DocParamStore);
    // The issuer check for a transfer agent is made only if the header page was found and names
    // such a contract.
    v.transferAgent = header.present && header.transferAgentContract;
    if (v.transferAgent) {
        // The issuer's code is taken from where the block in use keeps it: the fcsm_code column
        // for the company block, the issuer code field otherwise.
        const QString issuer = v.companyBlock ? BodyText(QStringLiteral("fcsm_code")) : ceIssuerCode->Text();
        v.transferAgentError =
            TransferAgentIssuerError(header.recipient, issuer, BodyText(QStringLiteral("issuer_name")), header.createDate);
    }
    v.securityCode = ceSecurity->Text().trimmed();
    // The nominee kind is looked up only for a security that was entered; with an empty code
    // nomineeKindAccepted keeps its default.
    if (!v.securityCode.isEmpty())
        v.nomineeKindAccepted = NomineeKindAccepted(FVersion, v.securityCode, GetSecurityNDKind(v.securityCode));
    v.orderType = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
    v.fundRulesNumber = BodyText(QStringLiteral("pif_reg_num"));
    v.fundName = BodyText(QStringLiteral("pif_name"));
    v.issuerName = BodyText(QStringLiteral("issuer_name"));
    v.fcsmCode = BodyText(QStringLiteral("fcsm_code"));
    v.ogrn = BodyText(QStringLiteral("ogrn_code"));
    return v;
}

TErrorType TfrmTrzt_PgInstToDeliver2::SyntaxCheck(int ADocID)
{
    // The base result is not needed here: its errors stay in the shared checker, whose overall
    // result is returned at the end.
    TfrmDescribedPage::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The frames report without a page: their findings are this page's.
    checker.RememberErrorIndex();
    frmSender->SyntaxCheck();
    frmReceiver->SyntaxCheck();
    frmBasedInfo->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // The findings are added after the bracket is closed because they bring their own page index,
    // which ChangePageIndex would otherwise replace with this page's.
    for (const TInstToDeliverFinding& finding : InstToDeliverFindings(CheckedValues())) {
        QWidget* control = Control(finding.control);
        // A finding names its control by text. For the based-info frame the error is tied to the
        // grid inside it and not to the frame.
        if (finding.control == QLatin1String("frmBasedInfo"))
            control = frmBasedInfo->GetGrid();
        checker.AddErrorInList(finding.type, finding.text, finding.pageIndex, control);
    }
    return checker.CheckResult();
}

void TfrmTrzt_PgInstToDeliver2::UpdateEdit()
{
    // The parties and the based-info rows are applied before the page's own body. A read-only page
    // skips them and goes straight to the base class.
    if (!OrderReadOnly()) {
        frmReceiver->UpdateEdit();
        frmSender->UpdateEdit();
        if (FBasedInfo->Active() && FBasedInfo->LockType() != ltReadOnly)
            FBasedInfo->UpdateBatch();
        // The frame keeps a modified flag apart from its query's batch; left set, IsModified would
        // report changes after a save.
        frmBasedInfo->SetModified(false);
    }
    TfrmDescribedPage::UpdateEdit();
}

void TfrmTrzt_PgInstToDeliver2::CancelEdit()
{
    TfrmDescribedPage::CancelEdit();
    if (FBasedInfo->Active()) {
        // The row in edit is cancelled first, then the batch of posted rows. The frame's flag is
        // cleared below even when the query is closed.
        FBasedInfo->Cancel();
        FBasedInfo->CancelBatch();
    }
    frmBasedInfo->SetModified(false);
}

bool TfrmTrzt_PgInstToDeliver2::IsModified()
{
    // The frame's flag and the query's pending batch are both asked, as either may hold a change
    // the other does not show.
    return TfrmDescribedPage::IsModified() || frmSender->IsModified() || frmReceiver->IsModified()
           || frmBasedInfo->Modified() || (FBasedInfo->Active() && FBasedInfo->HasPendingChanges());
}

void TfrmTrzt_PgInstToDeliver2::CloseData()
{
    // Also called from the destructor, where the frame has already been unbound. The based-info
    // query is closed only if open, so a second call does no harm.
    TfrmDescribedPage::CloseData();
    if (FBasedInfo && FBasedInfo->Active())
        FBasedInfo->Close();
}

// --- the first version ---

namespace {

// Separate rules for the first version, whose page class does not derive from
// TfrmTrzt_PgInstToDeliver2; the cast below would be wrong for the other pages.
class TInstToDeliverV1Events final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmTrzt_PgInstToDeliver&>(described);
        // The whole handler stops on a read-only or opening page, so here the lookups are not
        // rebound either, while the later versions' rules still bind them.
        if (page.OrderReadOnly() || page.OpeningBody())
            return;
        if (control == QLatin1String("ceIssuerCode")) {
            if (event == TControlEvent::Entered)
                SetBoundLookup(*page.ceIssuerCode, InstToDeliverIssuersV1(Receiver(page)));
            else if (event == TControlEvent::CodeChosen && circumstances == ccDueToFastFind)
                SyncNameFromCodeEdit(*page.ceIssuerCode, page.tblOrder(), QStringLiteral("issuer_name"));
        } else if (control == QLatin1String("ceSecurity")) {
            if (event == TControlEvent::Entered) {
                SetBoundLookup(*page.ceSecurity, InstToDeliverSecuritiesV1(page.ceIssuerCode->Text().trimmed()));
            } else if (event == TControlEvent::CodeChosen && circumstances != ccOnAfterRefreshDictionary) {
                WriteShownCode(*page.ceSecurity);
                page.LoadSecurityAttributes();
                page.ShowSecurityInfo();
            }
        } else if (control == QLatin1String("ceBaseType") && event == TControlEvent::CodeChosen) {
            // The circumstances are passed on because a fast find bears on whether the free text
            // is cleared.
            page.BaseTypeChanged(circumstances);
        }
    }
};

} // namespace

const IPageRules& InstToDeliverV1Events()
{
    static const TInstToDeliverV1Events events;
    return events;
}

// The controls are used further down without a null test, so the description must contain them.
// The digit limit hangs on textEdited, which Qt emits for typing and not for setText, so loading
// an amount does not trigger it.
TfrmTrzt_PgInstToDeliver::TfrmTrzt_PgInstToDeliver(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    ceIssuerCode = Control<TDBCodeEdit>(QStringLiteral("ceIssuerCode"));
    ceSecurity = Control<TDBCodeEdit>(QStringLiteral("ceSecurity"));
    mmSecurity = Control<QPlainTextEdit>(QStringLiteral("mmSecurity"));
    DBSum = Control<TkvbDBEdit>(QStringLiteral("DBSum"));
    ceBaseType = Control<TDBCodeEdit>(QStringLiteral("ceBaseType"));
    edBaseTypeStr = Control<TkvbDBEdit>(QStringLiteral("edBaseTypeStr"));
    frmSender = Control<TfrmPg_AuthorizationDoc>(QStringLiteral("frmSender"));
    frmSenderClients = Control<TfrmPgClientInfo>(QStringLiteral("frmSenderClients"));
    frmReceiver = Control<TfrmPg_AuthorizationDoc>(QStringLiteral("frmReceiver"));
    frmReceiverClients = Control<TfrmPgClientInfo>(QStringLiteral("frmReceiverClients"));
    mmSecurity->setReadOnly(true);
    mmSecurity->setMaximumHeight(60);
    // The amount keeps 13 digits before the separator and 2 after it.
    connect(DBSum, &QLineEdit::textEdited, this, [this] { LimitNumberEditDigits(DBSum, 13, 2); });
}

TfrmTrzt_PgInstToDeliver::~TfrmTrzt_PgInstToDeliver()
{
    Unhook();
}

QString TfrmTrzt_PgInstToDeliver::SetSqlOrder()
{
    // The transit id is an integer compared as one.
    return QStringLiteral("select * from pg_InstToDeliver where Tranzit_Doc_id = %1").arg(FTranzitDocId);
}

void TfrmTrzt_PgInstToDeliver::OpenBodyOrder(int ADocID)
{
    // The id is found first because SetSqlOrder puts it into the body's select; it is written to
    // the parameter store once the body has opened.
    FTranzitDocId = GetCurrentTranzitDocId(ADocID);
    TfrmDescribedPage::OpenBodyOrder(ADocID);
    if (DocParamStore)
        DocParamStore->SetPBNI(QStringLiteral("TranzitDocID"), FTranzitDocId);
}

void TfrmTrzt_PgInstToDeliver::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    if (body.State() == dsInsert && body.FieldByName(kTranzitDocId_InstToDeliver).IsNull())
        body.FieldByName(kTranzitDocId_InstToDeliver).SetAsInteger(FTranzitDocId);
    TfrmDescribedPage::SetDefaultValue();
}

void TfrmTrzt_PgInstToDeliver::OpenFrames(int)
{
    const bool readOnly = OrderReadOnly();
    // The body is open by now, so the field holds the stored security code; both parties are given
    // that same code.
    const QString security = ceSecurity->Text();
    frmSender->OpenBodyOrder(FTranzitDocId, security, PgContragent, readOnly, QStringLiteral("S"));
    frmReceiver->OpenBodyOrder(FTranzitDocId, security, PgContragent, readOnly, QStringLiteral("R"));
    frmSenderClients->OpenBodyOrder(FTranzitDocId, readOnly, QStringLiteral("S"));
    frmReceiverClients->OpenBodyOrder(FTranzitDocId, readOnly, QStringLiteral("R"));
    ShowSecurityInfo();
    // Called as on leaving the field, not as a fast find, to bring the free-text field into line
    // with the loaded base type.
    BaseTypeChanged(ccOnExit);
    ApplyVariantChecks(QStringLiteral("1"));
    FitPageHeight(*this);
}

void TfrmTrzt_PgInstToDeliver::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    // The initiator is read at each entry, since it may have changed while another page was shown;
    // without a store it is empty. The height is fitted after the parties have reacted to it.
    const QString initiator = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
    frmReceiver->OnPageEnter(initiator);
    frmSender->OnPageEnter(initiator);
    FitPageHeight(*this);
}

void TfrmTrzt_PgInstToDeliver::LoadSecurityAttributes()
{
    const TBoundSql lookup = InstToDeliverSecurityAttributesV1(ceSecurity->Text());
    const std::unique_ptr<TKVBQuery> security =
        OpenParamQuery(lookup.sql, QVariantList(lookup.values.begin(), lookup.values.end()));
    // The empty result is tested first, so an unknown code does not put the body into edit. There
    // is no comparison with the old values here: a code that is found rewrites all four fields.
    if (security->IsEmpty() || !BeginEditBody())
        return;
    for (const char* field : {"security_type", "state_reg_num", "nominal_value", "nom_currency_code"})
        tblOrder().FieldByName(QLatin1String(field)).SetValue(security->FieldByName(QLatin1String(field)).Value());
}

void TfrmTrzt_PgInstToDeliver::ShowSecurityInfo()
{
    const TDataSet& body = tblOrder();
    // Without an open body and a row the text is made from empty strings and a nominal of 0.
    const bool row = body.Active() && !body.IsEmpty();
    mmSecurity->setPlainText(InstToDeliverSecurityInfoV1(
        row ? body.FieldByName(QStringLiteral("security_type")).AsString() : QString(),
        row ? body.FieldByName(QStringLiteral("state_reg_num")).AsString() : QString(),
        row ? body.FieldByName(QStringLiteral("nominal_value")).AsFloat() : 0));
}

void TfrmTrzt_PgInstToDeliver::BaseTypeChanged(TChangeCircumstances circumstances)
{
    if (OrderReadOnly())
        return;
    const QString kind = ceBaseType->Text().trimmed();
    // The base type alone decides whether the free text may be typed; the field's read-only and
    // enabled states are set together from that one answer.
    const bool enabled = ContractFreeTextEnabled(kind);
    edBaseTypeStr->setReadOnly(!enabled);
    edBaseTypeStr->setEnabled(enabled);
    SetRequiredColor(edBaseTypeStr, false);
    TKVBBatchQuery& body = tblOrder();
    const QString text = body.Active() && !body.IsEmpty()
                             ? body.FieldByName(QStringLiteral("based_type_str")).AsString()
                             : QString();
    // Clearing is decided from the kind, the present text, whether a fast find caused the change
    // and whether the body is in edit or insert. The last counts because a field can be written
    // only in those states.
    if (ContractFreeTextCleared(kind, text, circumstances == ccDueToFastFind,
                                body.Active() && (body.State() == dsEdit || body.State() == dsInsert)))
        body.FieldByName(QStringLiteral("based_type_str")).Clear();
}

void TfrmTrzt_PgInstToDeliver::UpdateEdit()
{
    // Both parties and both client frames are applied before the page's own body; on a read-only
    // page only the base class runs.
    if (!OrderReadOnly()) {
        frmReceiver->UpdateEdit();
        frmSender->UpdateEdit();
        frmReceiverClients->UpdateEdit();
        frmSenderClients->UpdateEdit();
    }
    TfrmDescribedPage::UpdateEdit();
}

bool TfrmTrzt_PgInstToDeliver::IsModified()
{
    // Five sources are asked in turn and the first with a change ends the search.
    return TfrmDescribedPage::IsModified() || frmSender->IsModified() || frmReceiver->IsModified()
           || frmSenderClients->IsModified() || frmReceiverClients->IsModified();
}

// --- the central depository's instruction ---

TfrmTrzt_PgInstToDeliverV02::TfrmTrzt_PgInstToDeliverV02(TPageDescription description, QWidget* parent)
    : TfrmTrzt_PgInstToDeliver2(std::move(description), parent), FOwners(std::make_unique<TKVBBatchQuery>())
{
    frmOwners = Control<TfrmPgOwnersList>(QStringLiteral("frmOwners"));
    // The table has no key of its own: a row is its document's owner of that id.
    FOwners->SetName(QStringLiteral("pg_owners"));
    // The pair is the key because id alone may repeat between documents: row 1 of document 10 and
    // row 1 of document 11 are different owners.
    FOwners->SetKeyFields(QStringLiteral("tranzit_doc_id;id"));
}

TfrmTrzt_PgInstToDeliverV02::~TfrmTrzt_PgInstToDeliverV02()
{
    // The list is unbound before its query goes with this class. The closing is done here because
    // the base destructor's CloseData no longer reaches this class's override.
    frmOwners->SetDataSet(nullptr);
    if (FOwners->Active())
        FOwners->Close();
}

void TfrmTrzt_PgInstToDeliverV02::OpenFrames(int ADocID)
{
    // The base comes first: it puts the transit id into the index list, which the owners' list is
    // then given for its new rows.
    TfrmTrzt_PgInstToDeliver2::OpenFrames(ADocID);
    const bool readOnly = OrderReadOnly();
    TKVBBatchQuery& owners = *FOwners;
    owners.Close();
    owners.SetConnection(ThreadDU().prior());
    // Both key columns, id and tranzit_doc_id, must stay in the select, as SetKeyFields names them
    // to identify a row.
    owners.SetSQLText(QStringLiteral("select id, owner, tranzit_doc_id from pg_owners where tranzit_doc_id = :P0"));
    owners.ParamByName(QStringLiteral("P0")).Value = TranzitDocId();
    owners.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    owners.Open();
    frmOwners->SetReadOnly(readOnly);
    frmOwners->SetIndexList(IndexList());
    frmOwners->SetDataSet(&owners);
    // The base fitted the height before the owners were bound, so it is measured again.
    FitHeight();
}

void TfrmTrzt_PgInstToDeliverV02::UpdateEdit()
{
    // The base saves the parties, the based-info rows and the body first; the owners follow if
    // their query is open and editable.
    TfrmTrzt_PgInstToDeliver2::UpdateEdit();
    if (!OrderReadOnly() && FOwners->Active() && FOwners->LockType() != ltReadOnly)
        FOwners->UpdateBatch();
    frmOwners->SetModified(false);
}

void TfrmTrzt_PgInstToDeliverV02::CancelEdit()
{
    TfrmTrzt_PgInstToDeliver2::CancelEdit();
    if (FOwners->Active()) {
        // Owners are dropped like the based-info rows: first the row in edit, then the posted
        // batch.
        FOwners->Cancel();
        FOwners->CancelBatch();
    }
    frmOwners->SetModified(false);
}

bool TfrmTrzt_PgInstToDeliverV02::IsModified()
{
    // Owners count as modified through the list's flag or through rows waiting in the batch.
    return TfrmTrzt_PgInstToDeliver2::IsModified() || frmOwners->Modified()
           || (FOwners->Active() && FOwners->HasPendingChanges());
}

void TfrmTrzt_PgInstToDeliverV02::CloseData()
{
    // The owners' query is closed after the base has closed the body; the destructor repeats the
    // closing for itself.
    TfrmTrzt_PgInstToDeliver2::CloseData();
    if (FOwners && FOwners->Active())
        FOwners->Close();
}

// --- the central depository's instruction of the later formats ---

namespace {

// One name in three uses: the key of the encumbrances, the column that ties identity documents to
// them, and the counter that numbers new rows.
const QString kBlockTypeId = QStringLiteral("ol_block_type_id");

} // namespace

TfrmTrzt_PgInstToDeliverV02_2::TfrmTrzt_PgInstToDeliverV02_2(TPageDescription description, QWidget* parent)
    : TfrmTrzt_PgInstToDeliverV02(std::move(description), parent)
    , FBlockTypes(std::make_unique<TKVBBatchQuery>())
    , FIdentDocs(std::make_unique<TKVBBatchQuery>())
{
    ceBaseCode = Control<TDBCodeEdit>(QStringLiteral("ceBaseCode"));
    frmBlockTypes = Control<TBlockTypeListFrame>(QStringLiteral("frmBlockTypes"));
    FBlockTypes->SetName(QStringLiteral("block_type"));
    // Encumbrances and identity documents are kept in two batch queries with keys of their own, so
    // a document can change without its encumbrance changing.
    FBlockTypes->SetKeyFields(kBlockTypeId);
    FIdentDocs->SetName(QStringLiteral("pg_ident_docs"));
    FIdentDocs->SetKeyFields(QStringLiteral("ident_doc_id"));
    // The documents are read under the encumbrance's key and written under their own column.
    FIdentDocs->SetFieldColumn(kBlockTypeId, QStringLiteral("ol_blocked_id"));
}

TfrmTrzt_PgInstToDeliverV02_2::~TfrmTrzt_PgInstToDeliverV02_2()
{
    // A list never bound has no format, and nothing to let go of.
    if (!frmBlockTypes->DocVersion().isEmpty())
        frmBlockTypes->SetDataSet(nullptr);
    // The frame holds a plain pointer to a query owned by this page, so it is cleared before the
    // query is destroyed.
    frmBlockTypes->IdentDocsDataSet = nullptr;
    for (TKVBBatchQuery* rows : {FBlockTypes.get(), FIdentDocs.get()})
        if (rows->Active())
            rows->Close();
}

void TfrmTrzt_PgInstToDeliverV02_2::OpenFrames(int ADocID)
{
    TfrmTrzt_PgInstToDeliverV02::OpenFrames(ADocID);
    const bool readOnly = OrderReadOnly();
    const int docId = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("DocID"), ADocID) : ADocID;
    // The format version is taken from the store, else from the document's XML. It must be known
    // before the code edit is set up and before the encumbrance dialog is chosen below.
    FDocVersion = DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("Version")) : QString();
    if (FDocVersion.isEmpty())
        FDocVersion = GetDocXmlVersion(docId);
    SetupPartadCodeEdit(*ceBaseCode, Control<QLineEdit>(QStringLiteral("edBaseCodeName")),
                        QStringLiteral("Код основания операции"), QStringLiteral("BACO"), 0, QStringLiteral("PARTAD"),
                        FDocVersion, QString(), pctPartadCode, false, 4);

    TKVBBatchQuery& blocks = *FBlockTypes;
    blocks.Close();
    blocks.SetConnection(ThreadDU().prior());
    blocks.SetSQLText(QStringLiteral("select * from block_type where tranzit_doc_id = :P0"));
    blocks.ParamByName(QStringLiteral("P0")).Value = TranzitDocId();
    blocks.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    blocks.Open();
    // One query reads the identity documents of all the document's encumbrances through the
    // subselect. The alias gives the link column the name of the encumbrance's key, so both sets
    // share one field name.
    TKVBBatchQuery& documents = *FIdentDocs;
    documents.Close();
    documents.SetConnection(ThreadDU().prior());
    documents.SetSQLText(QStringLiteral("select ol_blocked_id as ol_block_type_id, ident_doc_id, doc_id, id_type, "
                                        "narrative, doc_date, org, doc_type_name, doc_ser, doc_place from pg_ident_docs "
                                        "where ol_blocked_id in (select ol_block_type_id from block_type where "
                                        "tranzit_doc_id = :P0)"));
    documents.ParamByName(QStringLiteral("P0")).Value = TranzitDocId();
    documents.SetLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
    documents.Open();

    // The documents, index list, key, counter, dialog and version are all given to the list before
    // SetDataSet binds it. The destructor takes an empty version as the sign of a list not yet
    // bound, so SetDocVersion must come before the binding.
    frmBlockTypes->IdentDocsDataSet = &documents;
    frmBlockTypes->SetIndexList(IndexList());
    frmBlockTypes->SetIDFieldName(kBlockTypeId);
    frmBlockTypes->SetCounterId(kBlockTypeId);
    // The dialog follows the format version: btdVer12_02 gets its own form, any other kind the
    // 13_01 form.
    frmBlockTypes->SetEditDialogClass(BlockTypeDialogKindOf(PartadVersionFromText(FDocVersion)) == btdVer12_02
                                          ? DirectoryItemClassOf<TBlockTypeVer12_02Form>()
                                          : DirectoryItemClassOf<TBlockTypeVer13_01Form>());
    frmBlockTypes->SetDocVersion(FDocVersion);
    frmBlockTypes->SetDataSet(&blocks);
    // The stored field decides here, not the check box; any text other than exactly "Yes" disables
    // the list.
    SetBlockTypesEnabled(BodyText(QStringLiteral("block_indicator")) == QLatin1String("Yes"));
    FitHeight();
}

void TfrmTrzt_PgInstToDeliverV02_2::SetBlockTypesEnabled(bool ticked)
{
    // A ticked indicator asks for at least one encumbrance; unticked, the list is locked and
    // greyed and the minimum falls to 0, so an empty list passes. On a read-only page a ticked
    // list is enabled for viewing but stays locked.
    frmBlockTypes->SetReadOnly(!ticked || OrderReadOnly());
    frmBlockTypes->setEnabled(ticked);
    frmBlockTypes->SetMinEntries(ticked ? 1 : 0);
}

void TfrmTrzt_PgInstToDeliverV02_2::BlockIndicatorClicked()
{
    TKVBBatchQuery& body = tblOrder();
    // Outside edit or insert the click changes no data, so neither the question nor the list's
    // state is touched.
    if (!body.Active() || (body.State() != dsEdit && body.State() != dsInsert))
        return;
    const bool ticked = cbBlockIndicator->isChecked();
    // The answer is needed before anything is deleted: a yes empties both sets, a no restores the
    // tick.
    if (AsksToDeleteEncumbrances(ticked, FBlockTypes->RecordCount())) {
        if (MsgYesNo(kDeleteEncumbrancesQuestion, this)) {
            // Each encumbrance goes with all its identity documents.
            for (FIdentDocs->First(); !FIdentDocs->IsEmpty();)
                FIdentDocs->Delete();
            for (FBlockTypes->First(); !FBlockTypes->IsEmpty();)
                FBlockTypes->Delete();
            // The rows were deleted through the queries and not through the list, so its modified
            // flag is set by hand.
            frmBlockTypes->SetModified(true);
        } else {
            // The box is ticked again without coming back here.
            const QSignalBlocker quiet(cbBlockIndicator);
            // With signals blocked the tick does not start this handler again, and it cannot carry
            // the value to the body either, so the field is set explicitly on the next line.
            cbBlockIndicator->setChecked(true);
            body.FieldByName(QStringLiteral("block_indicator")).SetAsString(QStringLiteral("Yes"));
        }
    }
    // The box is read again instead of using ticked, because a refused deletion has just ticked it
    // back.
    SetBlockTypesEnabled(cbBlockIndicator->isChecked());
}

TErrorType TfrmTrzt_PgInstToDeliverV02_2::SyntaxCheck(int ADocID)
{
    TfrmTrzt_PgInstToDeliverV02::SyntaxCheck(ADocID);
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // The base has already closed its own bracket, so the encumbrance errors need another one to
    // be put under this page.
    checker.RememberErrorIndex();
    frmBlockTypes->SyntaxCheck();
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    return checker.CheckResult();
}

void TfrmTrzt_PgInstToDeliverV02_2::UpdateEdit()
{
    // The encumbrances are applied before the identity documents that refer to them, after the
    // base has saved its part.
    TfrmTrzt_PgInstToDeliverV02::UpdateEdit();
    if (!OrderReadOnly())
        for (TKVBBatchQuery* rows : {FBlockTypes.get(), FIdentDocs.get()})
            if (rows->Active() && rows->LockType() != ltReadOnly)
                rows->UpdateBatch();
    frmBlockTypes->SetModified(false);
}

void TfrmTrzt_PgInstToDeliverV02_2::CancelEdit()
{
    TfrmTrzt_PgInstToDeliverV02::CancelEdit();
    // Dropped in the reverse order of saving: documents first, then the encumbrances they belong
    // to.
    for (TKVBBatchQuery* rows : {FIdentDocs.get(), FBlockTypes.get()})
        if (rows->Active()) {
            rows->Cancel();
            rows->CancelBatch();
        }
    frmBlockTypes->SetModified(false);
}

bool TfrmTrzt_PgInstToDeliverV02_2::IsModified()
{
    // Either query's batch is enough to report a change, so an edited identity document counts
    // even if its encumbrance is untouched.
    return TfrmTrzt_PgInstToDeliverV02::IsModified() || frmBlockTypes->Modified()
           || (FBlockTypes->Active() && FBlockTypes->HasPendingChanges())
           || (FIdentDocs->Active() && FIdentDocs->HasPendingChanges());
}

void TfrmTrzt_PgInstToDeliverV02_2::CloseData()
{
    TfrmTrzt_PgInstToDeliverV02::CloseData();
    // The loop goes over pointers to the unique_ptr members, since these cannot be copied into the
    // list; an empty or closed one is passed over.
    for (const auto* rows : {&FBlockTypes, &FIdentDocs})
        if (*rows && (*rows)->Active())
            (*rows)->Close();
}
