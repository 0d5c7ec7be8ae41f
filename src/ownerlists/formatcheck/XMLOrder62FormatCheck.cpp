/*
 * Reads an advice document's field rules from the database into one check collection per kind of
 * person, then serves them in two ways: to the editor's frames as checks, and to callers as lists
 * of unused field names. Both ways first derive the kind from a row's entity and tax codes. The
 * collections reflect the document last given to InitializeOrder62Format, so that call has to come
 * before the others.
 */
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/DataSet.h"
#include "core/log/ZeltLogFile.h"
#include "editing/checks/CheckCollection.h"
#include "editing/forms/FrameBaseTypeF.h"

namespace {

QString RowText(const TDataSet& row, const char* field)
{
    // A missing column reads as empty text. Without the entity column the kind is therefore
    // unknown and no field counts as unused; without the tax column the person counts as resident.
    const TField* found = row.FindField(QLatin1String(field));
    return found ? found->AsString() : QString();
}

} // namespace

TXMLOrder62FormatCheck::TXMLOrder62FormatCheck()
{
    // The array also has a slot for ptUnknown, which is filled and cleared like the others
    // although Checks() refuses to hand it out.
    for (auto& checks : FChecks)
        checks = std::make_unique<TCheckCollection>();
}

TXMLOrder62FormatCheck::~TXMLOrder62FormatCheck() = default;

TPersonType TXMLOrder62FormatCheck::GetPersonType(const QString& individualOrEntity, const QString& taxStatusCode)
{
    return PersonTypeOf(individualOrEntity, taxStatusCode);
}

void TXMLOrder62FormatCheck::Clear()
{
    for (auto& checks : FChecks)
        checks->Clear();
}

void TXMLOrder62FormatCheck::InitializeOrder62Format(int adviceDocId)
{
    // An id of -1, given for a list without a corporate action, equals the starting value, so on a
    // new object no query runs and the collections stay empty.
    if (adviceDocId == FAdviceDocId)
        return;
    FAdviceDocId = adviceDocId;
    Clear();
    // A path that more than one kind of order maps to the same column is one rule.
    const std::unique_ptr<TKVBQuery> rules = OpenParamQuery(
        QStringLiteral("select distinct af.ol_field_id, af.block_name, af.reg_field_, xf.field_name, af.jury_res, "
                       "af.pers_res, af.jury_nres, af.pers_nres from ol_advice_fields as af "
                       "inner join xmlpath_rel_field as xf on af.block_name = xf.xml_path "
                       "where af.doc_id = :P0 order by af.ol_field_id, xf.field_name"),
        {adviceDocId}, {ftInteger});
    for (; !rules->Eof(); rules->Next()) {
        const QString field = rules->FBNS(QStringLiteral("field_name")).trimmed();
        const QString caption = rules->FBNS(QStringLiteral("reg_field_")).trimmed();
        // One row of the query adds a check to all four ruled kinds. With the codes "M", "M", "N"
        // and an empty one, the field becomes required for both resident kinds, disabled for the
        // non-resident legal entity and enabled for the non-resident individual. The loop leaves
        // out ptUnknown, for which FormatCodeColumn gives null and Checks() raises.
        for (const TPersonType kind : kRuledPersonTypes) {
            const QString code = rules->FBNS(QLatin1String(FormatCodeColumn(kind))).trimmed();
            bool known = false;
            const TCustomCheckType check = FormatCodeCheckType(code, &known);
            // An empty code is a rule not given, no unknown one.
            if (!known && !code.isEmpty())
                LogMsg(QStringLiteral("Неизвестный тип формата поля [%1]").arg(code));
            Checks(kind).AddCheck(field, caption, check);
        }
    }
}

TCheckCollection& TXMLOrder62FormatCheck::Checks(TPersonType kind)
{
    if (kind == TPersonType::ptUnknown)
        throw Exception(QStringLiteral("Формат неопределенного типа лица неопределен."));
    return *FChecks[int(kind)];
}

void TXMLOrder62FormatCheck::ApplyChecksToFrames(const QString& individualOrEntity, const QString& taxStatusCode,
                                                 const QString& payType, bool paymentFromNominee,
                                                 TFrameBaseTypeF* frameFiz, TFrameBaseTypeF* frameUr,
                                                 TFrameBaseTypeF* frameAnketa, TFrameBaseTypeF* frameBankRR,
                                                 TFrameBaseTypeF* frameBank, TFrameBaseTypeF* frameAccount,
                                                 TFrameBaseTypeF* frameDornel, bool mustMarkEdit)
{
    Q_UNUSED(payType);
    Q_UNUSED(paymentFromNominee);
    const TPersonType kind = GetPersonType(individualOrEntity, taxStatusCode);
    if (kind == TPersonType::ptUnknown) {
        for (TFrameBaseTypeF* frame :
             {frameFiz, frameUr, frameAnketa, frameBankRR, frameBank, frameAccount, frameDornel})
            if (frame)
                frame->ClearChecks(mustMarkEdit);
        return;
    }
    TCheckCollection& checks = Checks(kind);
    // The unknown kind has returned above, so anything other than INDV is LEGL here.
    const bool individual = individualOrEntity.trimmed() == QLatin1String("INDV");
    TFrameBaseTypeF* shown = individual ? frameFiz : frameUr;
    TFrameBaseTypeF* hidden = individual ? frameUr : frameFiz;
    if (hidden) {
        hidden->setVisible(false);
        hidden->ClearChecks(false);
    }
    if (shown) {
        shown->setVisible(true);
        shown->AssignOwnChecks(checks, mustMarkEdit);
    }
    // Switched off before the loop below assigns the checks, so that the assignment already runs
    // with this setting.
    if (frameAnketa)
        frameAnketa->Checks().MarkInnerFrames = false;
    for (TFrameBaseTypeF* frame : {frameAnketa, frameAccount, frameDornel})
        if (frame)
            frame->AssignOwnChecks(checks, mustMarkEdit);
    for (TFrameBaseTypeF* frame : {frameBank, frameBankRR})
        if (frame) {
            // The bank frames drop the checks they hold before taking the kind's; the other frames
            // are assigned to directly.
            frame->ClearChecks(false);
            frame->AssignOwnChecks(checks, mustMarkEdit);
        }
}

void TXMLOrder62FormatCheck::DisabledFields(TPersonType kind, QStringList& disabledFieldList)
{
    // The caller's list is replaced, not extended. The return for an unknown kind must stay ahead
    // of Checks(), which would raise.
    disabledFieldList.clear();
    if (kind == TPersonType::ptUnknown)
        return;
    const TCheckCollection& checks = Checks(kind);
    // Entries of the collection that are not TCustomCheckItem are passed over. Names are compared
    // without regard to case, so a field that appears as both "Name" and "NAME" is listed once.
    for (int i = 0; i < checks.Count(); ++i)
        if (const auto* item = dynamic_cast<const TCustomCheckItem*>(checks.GetCheck(i));
            item && item->CheckType == ctDisabled && !disabledFieldList.contains(item->FieldName(), Qt::CaseInsensitive))
            disabledFieldList << item->FieldName();
}

void TXMLOrder62FormatCheck::GetDisabledFieldListShareholder(const TDataSet& tblShareholder,
                                                             QStringList& disabledFieldList)
{
    DisabledFields(GetPersonType(RowText(tblShareholder, "individual_or_entity"),
                                 RowText(tblShareholder, "tax_status_code")),
                   disabledFieldList);
}

void TXMLOrder62FormatCheck::GetDisabledFieldListOwnerList(const TDataSet& tblOwnerList, QStringList& disabledFieldList)
{
    DisabledFields(GetPersonType(RowText(tblOwnerList, "person_type"), RowText(tblOwnerList, "tax_category")),
                   disabledFieldList);
}

bool TXMLOrder62FormatCheck::GetDisabledAddInfo(const TDataSet& tblShareholder)
{
    QStringList disabled;
    GetDisabledFieldListShareholder(tblShareholder, disabled);
    return disabled.contains(QStringLiteral("add_info"), Qt::CaseInsensitive);
}
