/*
 * Edits one party of a transit document: its person row, its account and its registration
 * documents, with a lookup that can fill them from the counterparties' directory. The constructor
 * builds the controls with field names that still lack the role, so OpenBodyOrder has to run
 * before the frame can show or check data. It stores the role, opens both queries and binds the
 * controls. From then on, edits arrive through the handlers connected in the constructor: they
 * change the open queries and readjust the checks to the person's kind and address. Changes stay
 * in the two batch queries until UpdateEdit applies them, and a read-only frame applies nothing.
 */
#include "editing/frames/PgAuthorizationDoc2.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckCollection.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/PgAuthorizationDoc2Rules.h"
#include "editing/frames/PgAuthorizationDocRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// These two values do triple duty: they are stored in firm_or_person, returned by the radio group
// and passed to the documents frame as its kind. The comparisons between the three work only while
// all use the same strings.
const QString kLegl_PgAuthorizationDoc2 = QStringLiteral("LEGL");
const QString kIndv_PgAuthorizationDoc2 = QStringLiteral("INDV");
const QString kPersonDtlId_PgAuthorizationDoc2 = QStringLiteral("person_dtl_id");

// Keeps only the characters a postal index takes; a key of another drops.
class TPostalIndexValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // The answer is Invalid, not Intermediate, so the line edit refuses the keystroke at once.
    // Empty input skips the loop and is Acceptable, which lets the user clear the index; length is
    // left to the edit.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (!PostalIndexCharAllowed(c))
                return Invalid;
        return Acceptable;
    }
};

// Gives the field's trimmed text, or an empty string when the dataset is closed, has no row or
// lacks the field. Callers can therefore use isEmpty() as their single test for "nothing there",
// and a value of blanks counts as empty too.
QString Text_PgAuthorizationDoc2(const TDataSet& row, const QString& field)
{
    const TField* f = row.Active() && !row.IsEmpty() ? row.FindField(field) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TfrmPg_AuthorizationDoc2::TfrmPg_AuthorizationDoc2(QWidget* parent)
    : TFrameBaseTypeF(parent)
    , FPersonDtl(std::make_unique<TKVBBatchQuery>())
    , FPersonRegDocs(std::make_unique<TKVBBatchQuery>())
    , FIndexList(std::make_unique<TIndexList>())
{
    setObjectName(QStringLiteral("frmPg_AuthorizationDoc2"));
    // Both queries hold their changes as a batch, which is what lets UpdateEdit write them
    // together and IsModified ask for pending updates.
    for (TKVBBatchQuery* query : {FPersonDtl.get(), FPersonRegDocs.get()})
        query->SetLockType(ltBatchOptimistic);
    FPersonDtl->SetKeyFields(kPersonDtlId_PgAuthorizationDoc2);
    FPersonRegDocs->SetKeyFields(QStringLiteral("person_reg_doc_id"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rgbType = new QGroupBox(this);
    rgbType->setObjectName(QStringLiteral("rgbType"));
    auto* head = new QGridLayout(rgbType);
    // The fields hold "%s" for the role until the frame is opened.
    edPersonCode = PageBuilder::BareCodeEdit(rgbType, QStringLiteral("edPersonCode"), QStringLiteral("%s_person_code"), 12);
    // The directory's column names differ from the row's: the code is looked up in person_code,
    // while the edit itself is bound to the role-prefixed field.
    edPersonCode->SetFieldCode(QStringLiteral("person_code"));
    edPersonCode->SetFieldName(QStringLiteral("short_name"));
    edPersonCode->CaptionDialog = QStringLiteral("Контрагенты в реестрах/депозитариях");
    edPersonCode->NameNotFoundStr = QStringLiteral("Значение в справочнике не найдено");
    mName = PageBuilder::Memo(rgbType, QStringLiteral("mName"), QStringLiteral("%s_person_name"));
    mName->setMaximumHeight(48);
    mShortName = PageBuilder::TextEdit(rgbType, QStringLiteral("mShortName"), QStringLiteral("%s_short_name"), 254);
    mShortName->setVisible(false);
    edAccountType = PageBuilder::BareCodeEdit(rgbType, QStringLiteral("edAccountType"), QStringLiteral("%s_account_type"), 2);
    edAccountTypeName = PageBuilder::NameEdit(rgbType, QStringLiteral("edAccountTypeName"), edAccountType);
    edAccNumber = PageBuilder::BareCodeEdit(rgbType, QStringLiteral("edAccNumber"), QStringLiteral("account_number"), 35);
    edAccNumber->SetFieldCode(QStringLiteral("account_code"));
    edAccNumber->SetFieldName(QStringLiteral("account_type"));
    edAccNumber->CaptionDialog = QStringLiteral("Cчета контрагента");
    PageBuilder::GridRow(*head, QStringLiteral("Зарегистрированное лицо"), edPersonCode);
    PageBuilder::GridRow(*head, QStringLiteral("Полное наименование"), mName);
    PageBuilder::GridRow(*head, QStringLiteral("Тип счета"), edAccountType, edAccountTypeName);
    PageBuilder::GridRow(*head, QStringLiteral("Номер лицевого счета"), edAccNumber);
    layout->addWidget(rgbType);

    CollapsePanel = new TCollapsePanel(this);
    CollapsePanel->setObjectName(QStringLiteral("CollapsePanel"));
    QWidget* content = CollapsePanel->Content();
    rgPersonType = new TDBRadioGroup(content);
    rgPersonType->setObjectName(QStringLiteral("rgPersonType"));
    // Only the field name is given here; the dataset arrives later, through SetDataSet in
    // OpenBodyOrder.
    rgPersonType->SetDataSource(nullptr, QStringLiteral("firm_or_person"));
    // Captions and stored values pair by position, so a reordering of one list needs the same
    // reordering of the other.
    rgPersonType->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                           {kLegl_PgAuthorizationDoc2, kIndv_PgAuthorizationDoc2});
    CollapsePanel->ContentLayout()->addWidget(rgPersonType);
    auto* details = new QWidget(content);
    auto* grid = new QGridLayout(details);
    grid->setContentsMargins(0, 0, 0, 0);
    edCountry = PageBuilder::BareCodeEdit(details, QStringLiteral("edCountry"), QStringLiteral("%s_country"), 2);
    edCountry->SetSQL({QStringLiteral("select country_code, short_name as russian_name"), QStringLiteral("from countries"),
                       QStringLiteral("order by country_code")});
    edCountry->SetFieldCode(QStringLiteral("country_code"));
    edCountry->SetFieldName(QStringLiteral("russian_name"));
    edCountry->CaptionDialog = QStringLiteral("Страны");
    edCountry->NameNotFoundStr = QStringLiteral("Страна не определена");
    edAddress = PageBuilder::TextEdit(details, QStringLiteral("edAddress"), QStringLiteral("%s_address"), 254);
    edIndex = PageBuilder::TextEdit(details, QStringLiteral("edIndex"), QStringLiteral("postal_index"), 16);
    edIndex->setValidator(new TPostalIndexValidator(edIndex));
    edOGRN = PageBuilder::TextEdit(details, QStringLiteral("edOGRN"), QStringLiteral("ogrn"), 13);
    PageBuilder::GridRow(*grid, QStringLiteral("Страна"), edCountry, PageBuilder::NameEdit(details, QStringLiteral("edCountryName"), edCountry));
    PageBuilder::GridRow(*grid, QStringLiteral("Индекс"), edIndex);
    PageBuilder::GridRow(*grid, QStringLiteral("Адрес"), edAddress);
    PageBuilder::GridRow(*grid, QStringLiteral("ОГРН"), edOGRN);
    CollapsePanel->ContentLayout()->addWidget(details);
    frmPersonRegDocs = new TfrmPersonRegDocs(content);
    CollapsePanel->ContentLayout()->addWidget(frmPersonRegDocs);
    layout->addWidget(CollapsePanel);

    // These handlers are live before a role is known, which is why UpdateAddressChecks returns
    // early while FRole is empty.
    edPersonCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) { PersonCodeChanged(circumstances); };
    edAccNumber->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) { AccountNumberChanged(circumstances); };
    connect(edAccNumber, &TCodeEdit::Entered, this, [this] { AccountNumberEntered(); });
    edCountry->OnCodeChange = [this](QObject*, TChangeCircumstances) { UpdateAddressChecks(); };
    for (TkvbDBEdit* edit : {edIndex, edAddress})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateAddressChecks(); });
    // A button tells of its click before the group writes the field: the
    // documents list may still refuse the kind then.
    for (QRadioButton* button : rgPersonType->findChildren<QRadioButton*>())
        connect(button, &QAbstractButton::clicked, this, [this] { PersonTypeClicked(); });
}

// The child widgets are destroyed by the base class, after this class's members are gone. The
// handlers capture this and the documents frame points at FPersonRegDocs, so both links are cut
// here, while the members still exist.
TfrmPg_AuthorizationDoc2::~TfrmPg_AuthorizationDoc2()
{
    for (TCodeEdit* edit : {static_cast<TCodeEdit*>(edPersonCode), static_cast<TCodeEdit*>(edAccNumber),
                            static_cast<TCodeEdit*>(edCountry)})
        edit->OnCodeChange = nullptr;
    frmPersonRegDocs->SetDataSet(nullptr);
}

// Must yield the same names that OpenBodyOrder gives the controls when it replaces "%s" with the
// role, because values, controls and checks are all matched by field name.
QString TfrmPg_AuthorizationDoc2::Field(const char* column) const
{
    return RolePrefixed(FRole, QString::fromLatin1(column));
}

QString TfrmPg_AuthorizationDoc2::Caption() const
{
    return rgbType->title();
}

bool TfrmPg_AuthorizationDoc2::Editing() const
{
    return FPersonDtl->Active() && (FPersonDtl->State() == dsEdit || FPersonDtl->State() == dsInsert);
}

// Only "INDV" counts as an individual; an empty or unknown kind is treated as a legal entity.
bool TfrmPg_AuthorizationDoc2::IsIndividual() const
{
    return Text_PgAuthorizationDoc2(*FPersonDtl, QStringLiteral("firm_or_person")) == kIndv_PgAuthorizationDoc2;
}

// Without the header the user has no handle to open the panel, so turning the feature off also
// expands it. OpenBodyOrder reads the flag at its end to choose the starting state.
void TfrmPg_AuthorizationDoc2::SetUseExpand(bool use)
{
    FUseExpand = use;
    CollapsePanel->Header()->setVisible(use);
    if (!use)
        CollapsePanel->SetCollapsed(false);
}

QString TfrmPg_AuthorizationDoc2::GetPersonDtlSQLText() const
{
    return PersonDtlSqlText(FRole);
}

// The order of steps matters: the role comes first because the statement and the field names
// depend on it, the person row precedes the documents because they are selected by its id, and the
// checks follow once the data is bound.
void TfrmPg_AuthorizationDoc2::OpenBodyOrder(int TranzitDocID, bool ReadOnly, const QString& Role)
{
    TOpenDocParam& params = GetOpenDocParam();
    SetupPartadCodeEdit(*edAccountType, edAccountTypeName, QStringLiteral("Тип счета"), QStringLiteral("ACCT"), 3,
                        params.GetPBNS(QStringLiteral("SchemaType")), params.GetPBNS(QStringLiteral("Version")),
                        QString(), pctPartadCode, false, 2);
    FRole = Role;
    Checks().MarkInnerFrames = false;
    SetReadOnly(ReadOnly);
    const QString sql = GetPersonDtlSQLText();

    // The role-prefixed fields, read and written under their columns.
    for (const QString& column : PersonRolePrefixedColumns())
        FPersonDtl->SetFieldColumn(RolePrefixed(Role, column), column);
    // Puts the role into the bound names: with the role "S", "%s_country" becomes "S_country". The
    // account number, index and ОГРН fields carry no prefix and so are not in the list.
    for (TFieldDataControl* control : std::initializer_list<TFieldDataControl*>{edPersonCode, mName, mShortName,
                                                                                  edAccountType, edCountry, edAddress})
        control->SetDataSource(nullptr, QString(control->DataField()).replace(QStringLiteral("%s"), Role));
    ReopenParamQuery(*FPersonDtl, sql, {TranzitDocID});
    // With no stored row, one is appended with a fresh id, so the code below can read its fields
    // and key the documents to it. This happens in a read-only frame too, where the row stays
    // unsaved because UpdateEdit returns early.
    if (FPersonDtl->IsEmpty()) {
        FPersonDtl->Append();
        FPersonDtl->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(TranzitDocID);
        FPersonDtl->FieldByName(kPersonDtlId_PgAuthorizationDoc2)
            .SetAsInteger(GetCounterList()->GetNextID(kPersonDtlId_PgAuthorizationDoc2));
        FPersonDtl->FieldByName(QStringLiteral("person_type")).SetAsString(Role);
        FPersonDtl->FieldByName(QStringLiteral("firm_or_person")).SetAsString(kLegl_PgAuthorizationDoc2);
        FPersonDtl->Post();
    }
    // Leaves the row in edit state from the start; Editing() depends on this, and through it the
    // account type takeover and the clearing of ОГРН.
    if (!ReadOnly)
        FPersonDtl->Edit();
    // Remembers the code to put back if the user declines to take over another counterparty's
    // data.
    FPersonCodeOld = FPersonDtl->FieldByName(Field("person_code")).AsString();
    // A stored row without a kind becomes an individual, unlike the new row above, which starts as
    // a legal entity. The assignment needs the edit state set just before.
    if (Text_PgAuthorizationDoc2(*FPersonDtl, QStringLiteral("firm_or_person")).isEmpty() && !ReadOnly)
        FPersonDtl->FieldByName(QStringLiteral("firm_or_person")).SetAsString(kIndv_PgAuthorizationDoc2);

    // The documents, keyed to the person row under the role.
    const int personDtlId = FPersonDtl->FieldByName(kPersonDtlId_PgAuthorizationDoc2).AsInteger();
    // The same id is registered under both names, because the documents show the key as
    // person_dtl_id while their table stores it as person_id.
    FIndexList->SetIndex(kPersonDtlId_PgAuthorizationDoc2, personDtlId);
    FIndexList->SetIndex(QStringLiteral("person_id"), personDtlId);
    // The query below selects person_id under the alias person_dtl_id; this mapping sends writes
    // to that field back to the real column.
    FPersonRegDocs->SetFieldColumn(kPersonDtlId_PgAuthorizationDoc2, QStringLiteral("person_id"));
    ReopenParamQuery(*FPersonRegDocs,
                     QStringLiteral("select person_reg_doc_id, person_id as person_dtl_id, person_type, doc_type, doc_num, "
                                    "doc_ser, doc_date, org, doc_place, doc_type_name from person_reg_docs "
                                    "where person_type = :P0 and person_id = :P1"),
                     {Role, personDtlId});
    // The mode is switched only for the document type TRANZIT, compared without regard to case;
    // otherwise the documents frame keeps the mode it has.
    if (params.GetPBNS(QStringLiteral("DocType")).compare(QLatin1String("TRANZIT"), Qt::CaseInsensitive) == 0)
        frmPersonRegDocs->SetMode(pemForPeredat);
    frmPersonRegDocs->SetPersonType(Role);
    frmPersonRegDocs->SetIndexList(FIndexList.get());
    frmPersonRegDocs->SetReadOnly(ReadOnly);
    frmPersonRegDocs->SetDataSet(FPersonRegDocs.get());

    rgbType->setTitle(PersonRoleCaption(Role));
    edPersonCode->SetSQLText(QStringLiteral("select * from contragents"));
    SetDataSet(FPersonDtl.get());
    AddCheck(Field("person_name"), QStringLiteral("Наименование зарегистрированного лица"), ctRequired);
    AddCheck(Field("account_type"), QStringLiteral("Тип счета"), ctRequired);
    // Both calls need the dataset bound and the role set: the first reads the kind from the row,
    // the second reads the texts from the edits.
    ApplyPersonType();
    UpdateAddressChecks();

    // Collapsed at first: the code, the name and the account stay in sight.
    CollapsePanel->SetCollapsed(false);
    // The height is taken while the panel is expanded, so that FHeight covers the full frame; only
    // then is the panel folded, if expanding is in use.
    FHeight = rgbType->sizeHint().height() + CollapsePanel->PanelHeight();
    CollapsePanel->SetCollapsed(FUseExpand);
}

// Both checks run before their results are combined. Joining the calls directly with && would skip
// the frame's own check whenever the documents failed.
bool TfrmPg_AuthorizationDoc2::SyntaxCheck()
{
    const bool documents = frmPersonRegDocs->SyntaxCheck();
    const bool own = TFrameBaseTypeF::SyntaxCheck();
    return documents && own;
}

void TfrmPg_AuthorizationDoc2::FullExpand()
{
    TFrameBaseTypeF::FullExpand();
    if (CollapsePanel->Collapsed())
        CollapsePanel->SetCollapsed(false);
}

void TfrmPg_AuthorizationDoc2::UpdateEdit()
{
    if (ReadOnly())
        return;
    // The person row is listed before the documents, since they carry its id.
    ApplyUpdatesInOrder({FPersonDtl.get(), FPersonRegDocs.get()});
}

bool TfrmPg_AuthorizationDoc2::IsModified() const
{
    if (ReadOnly() || !FPersonDtl->Active())
        return false;
    // Pending updates cover what has been posted to the batches, and the second part covers typing
    // not yet posted. The edit state alone proves nothing, as OpenBodyOrder leaves the row in it.
    return HasPendingUpdates({FPersonDtl.get(), FPersonRegDocs.get()}) || (Editing() && FPersonDtl->Modified());
}

// Reacts to a code that was found by fast find, then either takes over the counterparty's data or
// restores the previous code. Other circumstances, codes not found and a closed row change nothing
// here.
void TfrmPg_AuthorizationDoc2::PersonCodeChanged(int circumstances)
{
    // The old code put back is no choice of the user's.
    if (FCancelEdit || circumstances != ccDueToFastFind)
        return;
    if (!edPersonCode->Found() || !FPersonDtl->Active())
        return;
    // Any one of country, address, index or a registration document is enough to count as data
    // that a takeover would overwrite. TakeOverOf weighs this together with the edit state to
    // keep, ask or proceed.
    const bool holdsData = !Text_PgAuthorizationDoc2(*FPersonDtl, Field("country")).isEmpty()
                           || !Text_PgAuthorizationDoc2(*FPersonDtl, Field("address")).isEmpty()
                           || !Text_PgAuthorizationDoc2(*FPersonDtl, QStringLiteral("postal_index")).isEmpty()
                           || (FPersonRegDocs->Active() && !FPersonRegDocs->IsEmpty());
    const TTakeOver takeOver = TakeOverOf(holdsData, Editing());
    if (takeOver == TTakeOver::Keep
        || (takeOver == TTakeOver::Ask && !MsgYesNo(QStringLiteral("Извлечь данные из справочника?"), this))) {
        // The old code back, without asking again.
        FCancelEdit = true;
        // FCancelEdit is raised around these writes because setting the code can call this handler
        // again, which would repeat the question.
        TryEdit(*FPersonDtl);
        FPersonDtl->FieldByName(Field("person_code")).SetAsString(FPersonCodeOld);
        edPersonCode->SetText(FPersonCodeOld);
        FCancelEdit = false;
        return;
    }
    TakeOverContragent(edPersonCode->Text().trimmed());
}

// Overwrites the party's particulars and replaces its documents with those of the given code. The
// code is remembered first, so a later refusal returns to this counterparty and not to the one
// before it.
void TfrmPg_AuthorizationDoc2::TakeOverContragent(const QString& code)
{
    FPersonCodeOld = code;
    TryEdit(*FPersonDtl);
    TKVBBatchQuery& row = *FPersonDtl;
    row.FieldByName(Field("person_code")).SetAsString(code);
    const std::unique_ptr<TKVBQuery> party = OpenParamQuery(
        QStringLiteral("select c.f_or_p as firm_or_person, country_code, c.postal_index, c.postal_address, name, ogrn "
                       "from contragents c where c.person_code = :P0 "),
        {code});
    // When the directory has no such code, the particulars stay as they were, but the documents
    // below are still replaced.
    if (!party->IsEmpty()) {
        // Each pair names the directory's column and the row's field. The values are copied as
        // they are, so an empty directory value also replaces what the row held.
        const std::pair<const char*, QString> fills[] = {{"firm_or_person", QStringLiteral("firm_or_person")},
                                                         {"country_code", Field("country")},
                                                         {"postal_index", QStringLiteral("postal_index")},
                                                         {"postal_address", Field("address")},
                                                         {"name", Field("person_name")},
                                                         {"ogrn", QStringLiteral("ogrn")}};
        for (const auto& [from, to] : fills)
            row.FieldByName(to).SetValue(party->FieldByName(QString::fromLatin1(from)).Value());
    }
    // The counterparty's registration documents, copied with ids of their own.
    DeleteAllRecords(*FPersonRegDocs);
    const int personDtlId = row.FieldByName(kPersonDtlId_PgAuthorizationDoc2).AsInteger();
    const std::unique_ptr<TKVBQuery> docs = OpenContragentRegDocs(code);
    static const char* const copied[] = {"doc_type", "doc_num", "doc_ser", "doc_date", "org", "doc_place",
                                         "doc_type_name"};
    // Each copy gets a new id from the counter, plus this row's id and the role, the two values by
    // which OpenBodyOrder selects the documents again.
    for (docs->First(); !docs->Eof(); docs->Next()) {
        FPersonRegDocs->Append();
        FPersonRegDocs->FieldByName(QStringLiteral("person_reg_doc_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id")));
        FPersonRegDocs->FieldByName(kPersonDtlId_PgAuthorizationDoc2).SetAsInteger(personDtlId);
        FPersonRegDocs->FieldByName(QStringLiteral("person_type")).SetAsString(FRole);
        for (const char* field : copied)
            FPersonRegDocs->FieldByName(QString::fromLatin1(field))
                .SetValue(docs->FieldByName(QString::fromLatin1(field)).Value());
        FPersonRegDocs->Post();
    }
    // Runs after the fill because the kind may have changed with it. For example, if the directory
    // gives "INDV" along with an ОГРН, the number just copied is cleared again while the row is
    // being edited.
    ApplyPersonType();
    UpdateAddressChecks();
}

// The group already shows the new choice, while the row still holds the old one. If the documents
// are of kind "LEGL", "INDV" is clicked and the documents frame refuses, the group is set back to
// "LEGL" and the row is never touched. A click on the kind already in force skips the question.
void TfrmPg_AuthorizationDoc2::PersonTypeClicked()
{
    const QString chosen = rgPersonType->Value();
    if (chosen != frmPersonRegDocs->RegDocType() && !frmPersonRegDocs->CanChangeLeglOrIndv(chosen)) {
        // Keeps the group's own signals quiet while the old choice is put back, so the reversal is
        // not taken for another change.
        const QSignalBlocker blocker(rgPersonType);
        rgPersonType->SetValue(chosen == kIndv_PgAuthorizationDoc2 ? kLegl_PgAuthorizationDoc2 : kIndv_PgAuthorizationDoc2);
        return;
    }
    TryEdit(*FPersonDtl);
    FPersonDtl->FieldByName(QStringLiteral("firm_or_person")).SetAsString(chosen);
    ApplyPersonType();
}

// Brings the documents frame and the ОГРН check into line with the kind stored in the row. It
// reads the row and not the radio group, so callers have to write firm_or_person first.
void TfrmPg_AuthorizationDoc2::ApplyPersonType()
{
    const bool individual = IsIndividual();
    const QString kind = individual ? kIndv_PgAuthorizationDoc2 : kLegl_PgAuthorizationDoc2;
    if (frmPersonRegDocs->RegDocType() != kind)
        frmPersonRegDocs->SetRegDocType(kind);
    // The old check is removed first, so repeated calls do not pile up duplicates and a change to
    // a legal entity lifts the ban.
    Checks().DelChecks(QStringLiteral("ogrn"), ctDisabled);
    if (individual) {
        AddCheck(QStringLiteral("ogrn"), QStringLiteral("ОГРН"), ctDisabled);
        // The field is cleared only when the row can be edited and holds a value, so an already
        // empty ОГРН causes no change.
        if (Editing() && !FPersonDtl->FieldByName(QStringLiteral("ogrn")).IsNull())
            FPersonDtl->FieldByName(QStringLiteral("ogrn")).Clear();
    }
    MarkEdits();
}

// Rebuilds the account lookup each time the edit is entered, so it follows the current party and
// account type. The values must stand in the order code, type, security, and each optional one is
// added under the same condition that is passed to the statement. With no type but a security
// code, two values are bound: the person code and the security code.
void TfrmPg_AuthorizationDoc2::AccountNumberEntered()
{
    const QString type = edAccountType->Text().trimmed();
    QVariantList values{edPersonCode->Text().trimmed()};
    if (!type.isEmpty())
        values << type;
    if (!SecurityCode.isEmpty())
        values << SecurityCode;
    edAccNumber->SetBoundLookup(ContragentAccountsSql(!type.isEmpty(), !SecurityCode.isEmpty()),
                                std::vector<QVariant>(values.begin(), values.end()));
}

void TfrmPg_AuthorizationDoc2::AccountNumberChanged(int circumstances)
{
    // Only an account picked in the dialog sets the account type; a number typed by hand leaves it
    // alone.
    if (circumstances != ccAfterDialog || !edAccNumber->Found() || !Editing())
        return;
    const TDataSet* account = edAccNumber->DictionarySQL();
    const TField* type = account ? account->FindField(QStringLiteral("account_type")) : nullptr;
    // The types are compared without regard to case, so a difference in case alone does not
    // rewrite the field.
    if (type && type->AsString().trimmed().compare(edAccountType->Text().trimmed(), Qt::CaseInsensitive) != 0)
        FPersonDtl->FieldByName(Field("account_type")).SetAsString(type->AsString().trimmed());
}

// Uses the texts in the edits, so the requirement follows typing before the row receives it.
void TfrmPg_AuthorizationDoc2::UpdateAddressChecks()
{
    if (FRole.isEmpty())
        return;
    const bool required = PersonAddressRequired(edIndex->text(), edCountry->Text(), edAddress->text());
    // The country's check stands for both, which holds because the two are added and removed
    // together. Comparing it with the new need lets most keystrokes end here, without marking the
    // edits anew.
    const bool declared = Checks().CheckIsDefine(Field("country"), ctRequired);
    if (required == declared)
        return;
    if (required) {
        AddCheck(Field("country"), QStringLiteral("Страна"), ctRequired);
        AddCheck(Field("address"), QStringLiteral("Адрес"), ctRequired);
    } else {
        Checks().DelChecks(Field("country"), ctRequired);
        Checks().DelChecks(Field("address"), ctRequired);
    }
    MarkEdits();
}
