/*
 * Shows and edits one party of a transit document: its code, name, account and registration or
 * identity data, held in one row of pg_person_dtl_info. OpenBodyOrder must come first, as it
 * stores the role and opens or creates the row; OnPageEnter then sets captions and lookup by that
 * role and shows the requisites. A change of the person code copies the directory's data into the
 * row, and the text below is built from the row. Changes stay in the batch query until UpdateEdit
 * applies them.
 */
#include "editing/frames/PgAuthorizationDoc.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/locks/CounterList.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PartadCodeEdits.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/OrderDocBase.h"
#include "editing/frames/OrderDocBaseRules.h"
#include "editing/ports/OpenDocParam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

const QString kPersonName = QStringLiteral("person_name");
const QString kAccountNumber = QStringLiteral("account_number");
const QString kFirmOrPerson = QStringLiteral("firm_or_person");
const QString kNotFound_PgAuthorizationDoc = QStringLiteral("Код не найден в справочнике");

// The role names the columns it prefixes: quoted, it stays a name whatever it holds.
QString QuotedAlias(const QString& alias)
{
    // A quote inside the name is doubled, as SQL asks: A"B becomes "A""B".
    return QLatin1Char('"') + QString(alias).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool Editing_PgAuthorizationDoc(const TDataSet& dataSet)
{
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

} // namespace

TPgPartyKind PgPartyKind(TPgRoleType kind, const QString& role)
{
    const QString receiver = QStringLiteral("Получатель");
    const QString sender = QStringLiteral("Отправитель");
    const QString receiverGroup = QStringLiteral(" Сведения о получателе ");
    const QString senderGroup = QStringLiteral(" Сведения об отправителе ");
    switch (kind) {
    case pgRegistrator:
        return {receiver, receiverGroup, QStringLiteral("select * from q_Registrators"), QStringLiteral("Регистраторы")};
    case pgEntrustor:
        return {sender, senderGroup, QStringLiteral("select * from q_entrustors_own"),
                QStringLiteral("Доверители и филиалы")};
    case pgRegPerson:
        return {QStringLiteral("Наименование"), QStringLiteral(" Сведения о зарегистрированном лице "),
                QStringLiteral("select * from contragents where person_code = :p0"),
                QStringLiteral("Зарегистрированное лицо")};
    // A counterparty leaves the switch, because its captions depend on the role as well: "S" makes
    // it the sender, "R" the receiver, and another role leaves both captions empty while the
    // lookup stays the same.
    case PgContragent:
        break;
    }
    const bool isSender = role == QLatin1String("S");
    const bool isReceiver = role == QLatin1String("R");
    return {isSender ? sender : isReceiver ? receiver : QString(),
            isSender ? senderGroup : isReceiver ? receiverGroup : QString(), QStringLiteral("select * from contragents"),
            QStringLiteral("Контрагенты в реестрах/депозитариях")};
}

std::pair<QString, QString> PartyRequisitesText(const TPartyRequisites& p)
{
    // The values go into one call of arg, which replaces all markers in a single pass; chained
    // calls would also replace a "%2" that happens to stand inside a value.
    if (p.firmOrPerson == QLatin1String("firm"))
        return {QStringLiteral("Номер свидетельства о регистрации: %1\r\nДата регистрации: %2\r\nДата внесения в единый "
                               "государственный реестр: %3\r\nНаименование органа, осуществившего регистрацию: %4")
                    .arg(p.regNum, p.dateOfIncorporation, p.dateOfRegistration, p.regOrg),
                QStringLiteral(" Информация о регистрации ")};
    if (p.firmOrPerson == QLatin1String("person"))
        return {QStringLiteral("Тип документа: %1\r\nСерия: %2\r\nНомер документа: %3\r\nКем выдан: %4\r\nКогда выдан: %5\r\n")
                    .arg(p.docType, p.docPart, p.docNum, p.whoROut, p.ratODate),
                QStringLiteral(" Документ удостоверяющий личность ")};
    // Neither firm nor person, for instance a new row without a code yet: a fixed text and no
    // group title.
    return {QStringLiteral("Нет данных."), QString()};
}

QString FirmOrPersonOf(const QString& directoryKind, const QString& current)
{
    // Blanks and case do not matter: " j " gives "firm", "indv" gives "person". An unknown or
    // empty kind returns the current value, so it does not wipe what the row holds.
    const QString kind = directoryKind.trimmed().toUpper();
    if (kind == QLatin1String("I") || kind == QLatin1String("INDV"))
        return QStringLiteral("person");
    if (kind == QLatin1String("J") || kind == QLatin1String("LEGL"))
        return QStringLiteral("firm");
    return current;
}

void SyncNameFromCodeEdit(TCodeEdit& edit, TDataSet& dataSet, const QString& fieldName)
{
    // A hidden edit leaves the row alone.
    if (!edit.isVisible() || !dataSet.Active())
        return;
    TField& field = dataSet.FieldByName(fieldName);
    QString wanted;
    if (edit.Found()) {
        const TDataSet* dictionary = edit.DictionarySQL();
        const TField* name = dictionary ? dictionary->FindField(QStringLiteral("name")) : nullptr;
        // The code was found but its dictionary has no name column: the name in the row is kept
        // rather than replaced by the text for an unknown code.
        if (!name)
            return;
        wanted = name->AsString();
    } else {
        wanted = kNotFound_PgAuthorizationDoc;
    }
    // Compared before the row is put into edit, so that a name already right does not turn an
    // untouched row into an edited one.
    if (field.AsString() == wanted)
        return;
    if (!Editing_PgAuthorizationDoc(dataSet) && !TryEdit(dataSet))
        return;
    field.SetAsString(wanted);
}

TfrmPg_AuthorizationDoc::TfrmPg_AuthorizationDoc(QWidget* parent)
    : TFrame(parent), FPersonDtl(std::make_unique<TKVBBatchQuery>()), m_ds(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPg_AuthorizationDoc"));
    FPersonDtl->SetName(QStringLiteral("qPersonDtl"));
    // Edits are gathered in the query and written by UpdateEdit; the key field lets the written
    // row be identified.
    FPersonDtl->SetLockType(ltBatchOptimistic);
    FPersonDtl->SetKeyFields(QStringLiteral("person_dtl_id"));
    m_ds->SetDataSet(FPersonDtl.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rgbType = new QGroupBox(this);
    rgbType->setObjectName(QStringLiteral("rgbType"));
    auto* grid = new QGridLayout(rgbType);

    cePersonCode = new TDBCodeEdit(rgbType);
    cePersonCode->setObjectName(QStringLiteral("cePersonCode"));
    cePersonCode->SetMaxLength(12);
    cePersonCode->SetFieldCode(QStringLiteral("person_code"));
    cePersonCode->SetFieldName(QStringLiteral("short_name"));
    lbType = new QLabel(rgbType);
    lbType->setObjectName(QStringLiteral("lbType"));
    lbType->setBuddy(cePersonCode);
    DBMemo1 = new TDBMemo(rgbType);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // The name and the account number have fixed column names and are bound here. The person code
    // and the owner type carry the role in their field names and are bound in OpenBodyOrder.
    DBMemo1->SetDataSource(FPersonDtl.get(), kPersonName);
    DBMemo1->setMaximumHeight(48);
    edAccNumber = new TkvbDBEdit(rgbType);
    edAccNumber->setObjectName(QStringLiteral("edAccNumber"));
    edAccNumber->SetDataSource(FPersonDtl.get(), kAccountNumber);
    edAccNumber->setMaxLength(35);
    lbAccNumber = new QLabel(QStringLiteral("Номер лицевого счета"), rgbType);
    lbAccNumber->setBuddy(edAccNumber);
    edOwnerType = new TDBCodeEdit(rgbType);
    edOwnerType->setObjectName(QStringLiteral("edOwnerType"));
    edOwnerTypeName = new QLineEdit(rgbType);
    edOwnerTypeName->setObjectName(QStringLiteral("edOwnerTypeName"));
    edOwnerTypeName->setReadOnly(true);
    lbOwnerType = new QLabel(QStringLiteral("Тип счета"), rgbType);
    lbOwnerType->setBuddy(edOwnerType);

    grid->addWidget(lbType, 0, 0);
    grid->addWidget(cePersonCode, 0, 1);
    grid->addWidget(DBMemo1, 0, 2, 2, 1);
    grid->addWidget(lbAccNumber, 2, 0);
    grid->addWidget(edAccNumber, 2, 1, 1, 2);
    grid->addWidget(lbOwnerType, 3, 0);
    grid->addWidget(edOwnerType, 3, 1);
    grid->addWidget(edOwnerTypeName, 3, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(rgbType);

    rgbRekvName = new QGroupBox(this);
    rgbRekvName->setObjectName(QStringLiteral("rgbRekvName"));
    auto* rekvLayout = new QVBoxLayout(rgbRekvName);
    mmRekv = new QPlainTextEdit(rgbRekvName);
    mmRekv->setObjectName(QStringLiteral("mmRekv"));
    mmRekv->setReadOnly(true);
    rekvLayout->addWidget(mmRekv);
    layout->addWidget(rgbRekvName, 1);

    cePersonCode->OnCodeChange = [this](QObject*, TChangeCircumstances circumstances) {
        cePersonCodeChange(circumstances);
    };
}

TfrmPg_AuthorizationDoc::~TfrmPg_AuthorizationDoc()
{
    // The handler refers to this frame and to its query, so it goes before anything else is taken
    // apart, including the unbinding below.
    cePersonCode->OnCodeChange = nullptr;
    // The controls are child widgets and outlive the members: the query and the source are
    // destroyed first, the widgets later by the QWidget destructor. Unbinding them here keeps them
    // from reaching a deleted dataset.
    for (TFieldDataControl* control :
         std::initializer_list<TFieldDataControl*>{cePersonCode, DBMemo1, edAccNumber, edOwnerType})
        control->SetDataSource(nullptr, QString());
    m_ds->SetDataSet(nullptr);
}

QString TfrmPg_AuthorizationDoc::PrefixedField(const char* column) const
{
    // Role "R" and column "person_code" give "R_person_code".
    return FRole + QLatin1Char('_') + QString::fromLatin1(column);
}

void TfrmPg_AuthorizationDoc::OpenBodyOrder(int TranzitDocID, const QString& Security, TPgRoleType pgRoleType,
                                            bool ReadOnly, const QString& Role)
{
    TOpenDocParam& params = GetOpenDocParam();
    SetupPartadCodeEdit(*edOwnerType, edOwnerTypeName, QStringLiteral("Тип счета Получателя"), QStringLiteral("ACCT"), 3,
                        params.GetPBNS(QStringLiteral("SchemaType")), params.GetPBNS(QStringLiteral("Version")),
                        QString(), pctPartadCode, false, 12);

    FSecurity = Security;
    FReadOnly = ReadOnly;
    FpgRoleType = pgRoleType;
    // Must be set before the first PrefixedField below, which builds the field names from it.
    FRole = Role;
    for (TCodeEdit* edit : {static_cast<TCodeEdit*>(cePersonCode), static_cast<TCodeEdit*>(edOwnerType)})
        edit->SetReadOnly(ReadOnly);
    edAccNumber->SetReadOnly(ReadOnly);

    // The table is keyed by person_dtl_id: the row is read with it so that it
    // can be written back.
    const QString code = PrefixedField("person_code");
    const QString ownerType = PrefixedField("owner_type");
    // Closed before the statement changes, as the aliases in it differ from role to role.
    FPersonDtl->Close();
    FPersonDtl->SetConnection(ThreadDU().prior());
    FPersonDtl->SetSQLText(
        QStringLiteral("select person_dtl_id, person_code as %1, owner_type as %2, tranzit_doc_id, person_type, "
                       "account_number, person_name, depo_account, firm_or_person, reg_org, reg_num, "
                       "date_of_incorporation, date_of_registration, reg_doc_type, doc_type, doc_part, doc_num, "
                       "who_r_out, rat_o_date from pg_person_dtl_info where Tranzit_Doc_id = :tranzit_doc_id and "
                       "person_type = :person_type")
            .arg(QuotedAlias(code), QuotedAlias(ownerType)));
    // Ties the aliased fields to their real columns, since the table has person_code and not, say,
    // R_person_code.
    FPersonDtl->SetFieldColumn(code, QStringLiteral("person_code"));
    FPersonDtl->SetFieldColumn(ownerType, QStringLiteral("owner_type"));
    FPersonDtl->ParamByName(QStringLiteral("tranzit_doc_id")).Value = TranzitDocID;
    FPersonDtl->ParamByName(QStringLiteral("person_type")).Value = Role;
    FPersonDtl->Open();
    cePersonCode->SetDataSource(FPersonDtl.get(), code);
    edOwnerType->SetDataSource(FPersonDtl.get(), ownerType);
    // The document has no row for this role yet. The new one takes its key from the counter, and
    // the same document and role that the query selects by, so once saved it is found at the next
    // opening.
    if (FPersonDtl->IsEmpty()) {
        FPersonDtl->Append();
        FPersonDtl->FieldByName(QStringLiteral("person_dtl_id"))
            .SetAsInteger(GetCounterList()->GetNextID(QStringLiteral("person_dtl_id")));
        FPersonDtl->FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(TranzitDocID);
        FPersonDtl->FieldByName(QStringLiteral("person_type")).SetAsString(Role);
    }
}

void TfrmPg_AuthorizationDoc::OnPageEnter(const QString& Initiator)
{
    const TPgPartyKind kind = PgPartyKind(FpgRoleType, FRole);
    lbType->setText(kind.typeCaption);
    rgbType->setTitle(kind.groupCaption);
    cePersonCode->CaptionDialog = kind.dialogCaption;
    // The registered person's statement is the one with a parameter: Initiator becomes :p0 and
    // limits the choice to that person. The others take no values, so Initiator has no effect on
    // them.
    if (FpgRoleType == pgRegPerson)
        SetBoundLookup(*cePersonCode, TBoundSql{kind.lookupSql, {Initiator}});
    else
        SetBoundLookup(*cePersonCode, TBoundSql{kind.lookupSql, {}});
    // Follows the lookup, so that the own code is set while the edit already works over the
    // entrustors.
    if (FpgRoleType == pgEntrustor)
        cePersonCode->SetText(GetOwnCode());
    // Needed even when the code did not change. In read-only mode it is the one call that fills
    // the text, because cePersonCodeChange returns before its own.
    ShowPartyRequisites();
}

void TfrmPg_AuthorizationDoc::UpdateEdit()
{
    // A query that was never opened has nothing to apply.
    if (FPersonDtl->Active())
        ApplyUpdatesInOrder({FPersonDtl.get()});
}

bool TfrmPg_AuthorizationDoc::IsModified() const
{
    // A new party row counts until it is saved; an existing one once changed.
    const TKVBBatchQuery& row = *FPersonDtl;
    // Being in edit is not enough, since showing the requisites can put the row into edit; the row
    // must also be modified. Insert state counts by itself.
    return row.Active()
        && (row.HasPendingChanges() || row.State() == dsInsert || (row.State() == dsEdit && row.Modified()));
}

void TfrmPg_AuthorizationDoc::cePersonCodeChange(int circumstances)
{
    TKVBBatchQuery& row = *FPersonDtl;
    if (!row.Active())
        return;
    if (!FReadOnly)
        WriteShownCode(*cePersonCode);
    // Account number and type come from the directory only while both are
    // still empty and the row is being edited.
    if (!FReadOnly && Editing_PgAuthorizationDoc(row)) {
        // One value already present keeps both, so an account number entered by hand is not paired
        // with a type from another account.
        if (row.FieldByName(PrefixedField("owner_type")).AsString().isEmpty()
            && row.FieldByName(kAccountNumber).AsString().isEmpty()) {
            // Looks the account up by the person and the security given to OpenBodyOrder. Without
            // a match both fields stay empty.
            const auto accounts = OpenParamQuery(
                QStringLiteral("select account_code as account_number, account_type from ContragentAccounts "
                               "where person_code = :p0 and security_c = :p1"),
                {cePersonCode->Text(), FSecurity});
            if (!accounts->IsEmpty()) {
                row.FieldByName(kAccountNumber).SetValue(accounts->FieldByName(kAccountNumber).Value());
                row.FieldByName(PrefixedField("owner_type"))
                    .SetValue(accounts->FieldByName(QStringLiteral("account_type")).Value());
            }
        }
    }
    if (FReadOnly)
        return;
    // Runs before the name is synchronised, as the requisites query does not bring person_name.
    ShowPartyRequisites();
    if (circumstances == ccDueToFastFind)
        SyncNameFromCodeEdit(*cePersonCode, row, kPersonName);
}

void TfrmPg_AuthorizationDoc::ShowPartyRequisites()
{
    TKVBBatchQuery& row = *FPersonDtl;
    if (!row.Active())
        return;
    const QString code = cePersonCode->Text();
    // TryEdit stands last because it changes the state of the row: it is reached only for a found,
    // non-empty code outside read-only mode. If it fails, the text is still built below from what
    // the row holds.
    if (!FReadOnly && cePersonCode->Found() && !code.isEmpty() && (Editing_PgAuthorizationDoc(row) || TryEdit(row))) {
        // The aliases are the field names of the row, and the loop below relies on that to copy by
        // name; a column added here under another name would be passed over.
        const auto party = OpenParamQuery(
            QStringLiteral("select c.docum_type as doc_type, description as reg_doc_type, docum_ser as doc_part, "
                           "docum_num as doc_num, who_r_out, RAT_O_DATE, registr_num as reg_num, incorporation_dat as "
                           "date_of_incorporation, regist_dat as date_of_registration, regist_org as reg_org, f_or_p "
                           "from contragents c left outer join docum_types dt on c.docum_type = dt.docum_type "
                           "where person_code = :p0 "),
            {code});
        if (!party->IsEmpty()) {
            for (int i = 0; i < party->FieldCount(); ++i) {
                const TField& source = party->Fields(i);
                // The directory's kind is coded differently from firm_or_person, so it is
                // translated after the loop instead of copied.
                if (source.FieldName().compare(QLatin1String("f_or_p"), Qt::CaseInsensitive) == 0)
                    continue;
                // Empty directory values are copied too, so data of the party chosen before does
                // not linger.
                if (TField* target = row.FindField(source.FieldName()))
                    target->SetValue(source.Value());
            }
            TField& kind = row.FieldByName(kFirmOrPerson);
            const QString current = kind.AsString();
            const QString next = FirmOrPersonOf(party->FieldByName(QStringLiteral("f_or_p")).AsString(), current);
            // With "J" in the directory and "firm" in the row nothing is written; with "person" in
            // the row it becomes "firm".
            if (next != current)
                kind.SetAsString(next);
        }
    }
    // The text is read from the row and not from the directory, so a saved document shows the data
    // stored with it when nothing was copied above.
    auto text = [&row](const char* name) { return row.FieldByName(QString::fromLatin1(name)).AsString(); };
    // The values are matched by position, so their order must follow the members of
    // TPartyRequisites.
    const auto [memo, caption] = PartyRequisitesText({text("firm_or_person"), text("reg_num"),
                                                      text("date_of_incorporation"), text("date_of_registration"),
                                                      text("reg_org"), text("doc_type"), text("doc_part"),
                                                      text("doc_num"), text("who_r_out"), text("rat_o_date")});
    mmRekv->setPlainText(memo);
    rgbRekvName->setTitle(caption);
}
