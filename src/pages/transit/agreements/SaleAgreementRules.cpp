/*
 * Fills and reads the columns of one sale agreement row and builds the status and requisites texts
 * shown for it, with no window involved. Column names are made from a party stem plus a suffix, so
 * the same functions serve the seller and the buyer. The party functions go through IAgreementRow
 * and leave a row that is not writable untouched. The representative chosen for a party decides
 * its account columns and its guarantor columns, and CounterpartyToCheck and RequisitesParty later
 * read these back. The remaining functions work on their arguments alone and return a text, a flag
 * or a section number.
 */
#include "pages/transit/agreements/SaleAgreementRules.h"

#include "core/Exceptions.h"
#include "core/data/DataSet.h"

#include <QStringList>
#include <QVariant>

namespace {

QString Col(const QString& stem, const char* suffix)
{
    return stem + QLatin1String(suffix);
}

// A code that names somebody other than the participant itself.
bool OtherThanOwn(const QString& code, const QString& ownCode)
{
    // An empty code counts as nobody, so it never passes for another participant.
    return !code.isEmpty() && code != ownCode;
}

// One numbered piece of a requisites text: its pattern after the prefix, whether
// it names the role's caption, and the columns filling its "%s" in turn.
struct TRequisitesPiece
{
    const char* pattern;
    bool withCaption;
    // Filled from the front, nullptr ending the list. The pattern needs one "%s" for each column
    // named, because BankPropsText replaces at the position it finds without testing it.
    const char* columns[2];
};

// The line ends are part of the patterns: the INN piece ends in a space, so the bank's code
// continues on its line, and the last piece has no break, so the text ends without an empty line.
const TRequisitesPiece kRublePieces[] = {
    {".1 Полное наименование: %s\r\n", false, {"pay_name", nullptr}},
    {".2 ИНН %c: %s ", true, {"inn", nullptr}},
    {".3 БИК банка: %s\r\n", false, {"bank_bic", nullptr}},
    {".4 Расчетный банк: %s\r\n", false, {"bank_name", nullptr}},
    {".5 Адрес Банка: %s\r\n", false, {"bank_city", nullptr}},
    {".6 Номер счета %c: %s\r\n", true, {"pay_accoun", nullptr}},
    {".7 Корсчет банка: %s", false, {"bank_corr", nullptr}},
};

// Two columns under one number are halves of one long value and are joined with nothing between
// them.
const TRequisitesPiece kCurrencyPieces[] = {
    {".1 Полное наименование: %s%s\r\n", false, {"ow_acc_n1", "ow_acc_n2"}},
    {".2 Адрес: %s%s\r\n", false, {"ow_addr1", "ow_addr2"}},
    {".3 ИНН %c: %s ", true, {"owner_inn", nullptr}},
    {".4 BIC %c: %s\r\n", true, {"ow_swift", nullptr}},
    {".5 Номер счета: %s\r\n", false, {"ow_acc", nullptr}},
    {".6 Расчетный банк: %s%s\r\n", false, {"ow_bn_n1", "ow_bn_n2"}},
    {".7 Адрес банка: %s%s\r\n", false, {"ow_bn_a1", "ow_bn_a2"}},
    {".8 BIC банка: %s\r\n", false, {"ow_b_swift", nullptr}},
    {".9 БИК банка: %s\r\n", false, {"ow_b_bic", nullptr}},
    {".10 Номер счета банка в банке-посреднике: %s\r\n", false, {"bank_acc_c", nullptr}},
    {".11 Банк-посредник: %s%s\r\n", false, {"md_bn_n1", "md_bn_n2"}},
    {".12 Адрес банка-посредника: %s%s\r\n", false, {"md_bn_a1", "md_bn_a2"}},
    {".13 BIC банка-посредника: %s\r\n", false, {"md_b_swift", nullptr}},
    {".14 БИК банка-посредника: %s", false, {"md_b_bic", nullptr}},
};

} // namespace

QString TDataSetAgreementRow::Value(const QString& column) const
{
    // A column the dataset lacks reads as empty, and so does a value of blanks, since the text is
    // trimmed.
    const TField* field = m_dataSet.FindField(column);
    return field ? field->AsString().trimmed() : QString();
}

void TDataSetAgreementRow::SetValue(const QString& column, const QString& value)
{
    TField& field = m_dataSet.FieldByName(column);
    if (value.isEmpty())
        field.SetValue(QVariant());
    else
        field.SetAsString(value);
}

bool TDataSetAgreementRow::Writable() const
{
    return m_dataSet.State() == dsEdit || m_dataSet.State() == dsInsert;
}

void SetIfDiffers(IAgreementRow& row, const QString& column, const QString& value)
{
    // Value may return trimmed text, as the dataset row does, so a stored value differing only in
    // outer blanks counts as equal and is not rewritten.
    if (row.Value(column) != value)
        row.SetValue(column, value);
}

// --- the parties ---

QString SellerOrBuyerStem(TRoleType role)
{
    if (role != rtSeller && role != rtBuyer)
        throw Exception(QStringLiteral("Неизвестный тип роли!"));
    return RoleTypeTag(role);
}

TRoleType AccountHolderRole(TRoleType role)
{
    // Any role but rtSeller gets the buyer's answer; there is no check here as in
    // SellerOrBuyerStem.
    return role == rtSeller ? rtSellerRepr : rtBuyerRepr;
}

TPartyDetails PartyCodeChanged(IAgreementRow& row, const QString& stem, const QString& code,
                               const std::optional<TFoundPerson>& person, bool readOnly, bool formReadOnly)
{
    // Nothing is written for an empty code: the INN and name already in the row stay as the
    // starting point for typing.
    if (code.isEmpty())
        return formReadOnly ? TPartyDetails::Unchanged : TPartyDetails::Editable;
    if (!readOnly && row.Writable()) {
        // With no participant found, both values are empty, so the details of the previous code do
        // not remain beside the new one. The edits are locked even when the write is skipped.
        const TFoundPerson found = person.value_or(TFoundPerson{});
        SetIfDiffers(row, Col(stem, "_inn"), found.inn);
        SetIfDiffers(row, Col(stem, "_deponent_fullname"), found.name);
    }
    return TPartyDetails::Locked;
}

bool PartyInnChanged(IAgreementRow& row, const QString& stem, const QString& code, const QString& inn,
                     const std::optional<QString>& counterpartyName, bool readOnly)
{
    // A code takes precedence over the INN, because PartyCodeChanged has then set the name. An INN
    // without a known counterparty leaves the typed name alone.
    if (!code.isEmpty() || inn.isEmpty() || readOnly || !counterpartyName || !row.Writable())
        return false;
    row.SetValue(Col(stem, "_deponent_fullname"), *counterpartyName);
    return true;
}

TRepresentativeState UpdateRepresentative(IAgreementRow& row, const QString& stem, bool guarantorTicked,
                                          const QString& representativeName)
{
    TRepresentativeState state;
    if (!row.Writable())
        return state;
    // For stem "with" this gives "with_repr_inn" and "with_repr_deponent_fullname", while the
    // account's code is in "with_represent" and the representative's own code in
    // "with_represent_code".
    const QString accountStem = stem + QStringLiteral("_repr");
    const QString representative = row.Value(Col(stem, "_represent_code"));
    const QString party = row.Value(Col(stem, "_deponent_code"));
    if (representative.isEmpty()) {
        SetIfDiffers(row, Col(stem, "_represent"), QString());
        SetIfDiffers(row, Col(accountStem, "_inn"), QString());
        SetIfDiffers(row, Col(accountStem, "_deponent_fullname"), QString());
        state.guarantorTicked = false;
    } else if (representative != party) {
        // With party "A1" and representative "B2", "_represent" becomes "A1" and the party's INN
        // and name are copied beside it. If the party's code is still empty, the account code is
        // emptied too. The copy is made only when this runs, so it must be called again after the
        // party changes.
        SetIfDiffers(row, Col(stem, "_represent"), party);
        SetIfDiffers(row, Col(accountStem, "_inn"), row.Value(Col(stem, "_inn")));
        SetIfDiffers(row, Col(accountStem, "_deponent_fullname"), row.Value(Col(stem, "_deponent_fullname")));
        state.guarantorEnabled = true;
        state.guarantorTicked = guarantorTicked;
    } else {
        // The account columns are not touched here: a third person typed earlier stays, and so
        // does the party's own data copied by the branch above.
        state.accountEditable = true;
        state.guarantorEnabled = true;
        state.guarantorTicked = guarantorTicked;
    }
    // Called last because it needs the tick as the branches settled it; without a representative
    // the tick is off and both guarantor columns are emptied.
    ApplyGuarantor(row, stem, state.guarantorTicked, representative.isEmpty() ? QString() : representativeName,
                   representative);
    return state;
}

void ApplyGuarantor(IAgreementRow& row, const QString& stem, bool ticked, const QString& representativeName,
                    const QString& representativeCode)
{
    if (!row.Writable())
        return;
    SetIfDiffers(row, Col(stem, "_rep_deponent_name"), ticked ? representativeName : QString());
    SetIfDiffers(row, Col(stem, "_rep_deponent_code"), ticked ? representativeCode : QString());
}

// --- the agreement text ---

TAgreementStatus DirectoryStatus(bool hasFile, const std::optional<QString>& directoryName, const QString& code)
{
    if (!hasFile)
        return {};
    // No name means the text was not matched to a directory entry, which is the only case that
    // warns.
    if (!directoryName)
        return {QStringLiteral("Текст в справочнике и документе расходится"), true};
    return {QStringLiteral("Соответствует эталону \"%1\"").arg(code), false};
}

QString TextFileCaption(bool included, const std::optional<QString>& directoryName)
{
    if (!included)
        return QString::fromUtf8(kTextNotIncluded);
    return directoryName ? *directoryName : QString::fromUtf8(kUnknownText);
}

// The first match wins, seller before buyer and guarantor before represented party. With own code
// "B1", no seller guarantor, representative "B2" and seller "C3", the answer is "C3". If the
// seller's code were empty, the choice would be uncheckable and the buyer would not be looked at.
TCounterpartyChoice CounterpartyToCheck(const IAgreementRow& row, const QString& ownCode,
                                        const QString& contragentCode, const QString& recipientCode)
{
    const auto represented = [&row](const char* column) {
        const QString code = row.Value(QString::fromLatin1(column));
        return TCounterpartyChoice{code, !code.isEmpty()};
    };
    const QString sellerGuarantor = row.Value(QStringLiteral("with_rep_deponent_code"));
    if (OtherThanOwn(sellerGuarantor, ownCode))
        return {sellerGuarantor};
    if (OtherThanOwn(row.Value(QStringLiteral("with_represent_code")), ownCode))
        return represented("with_deponent_code");
    const QString buyerGuarantor = row.Value(QStringLiteral("dep_rep_deponent_code"));
    if (OtherThanOwn(buyerGuarantor, ownCode))
        return {buyerGuarantor};
    if (OtherThanOwn(row.Value(QStringLiteral("dep_represent_code")), ownCode))
        return represented("dep_deponent_code");
    // Neither side is acted for by another participant, so the header's codes decide. This choice
    // stays checkable even when both are empty.
    return {contragentCode.isEmpty() ? recipientCode : contragentCode};
}

TAgreementStatus CounterpartyStatus(const QString& agreementCode, const TCounterpartyChoice& choice, bool listed)
{
    // The order matters: without an agreement nothing is shown, and listed has meaning only for a
    // checkable choice.
    if (agreementCode.isEmpty())
        return {};
    if (!choice.checkable)
        return {QStringLiteral("Соответствие клиенту не проверяется"), true};
    if (listed)
        return {QStringLiteral("Соглашение допустимо для контрагента %1").arg(choice.code), false};
    return {QStringLiteral("Контрагент %1 отсутствует в списке участников соглашения").arg(choice.code), true};
}

bool DepositoryText(const QString& agreementCode)
{
    return !agreementCode.isEmpty() && agreementCode.front().isDigit();
}

// --- the subject ---

bool RubleSaleType(const QString& orderType)
{
    return orderType == QLatin1String("2SELL_RU") || orderType == QLatin1String("2SELL4RU");
}

void EnterSubjectDefaults(IAgreementRow& row, bool ruble, const QString& originatorCode, const QString& recipientCode)
{
    if (!row.Writable())
        return;
    if (row.Value(QStringLiteral("prop_curr")).isEmpty())
        row.SetValue(QStringLiteral("prop_curr"), BankPropTypeToCode(ruble ? bptRuble : bptCurrency));
    // Unlike the other defaults, the currencies follow the sale type on each call and replace a
    // different stored value.
    const QString currency = ruble ? QStringLiteral("RUB") : QStringLiteral("USD");
    SetIfDiffers(row, QStringLiteral("currency_settle"), currency);
    SetIfDiffers(row, QStringLiteral("currency_deal"), currency);
    if (row.Value(QStringLiteral("qty_type")).isEmpty())
        row.SetValue(QStringLiteral("qty_type"), QStringLiteral("UNIT"));
    if (row.Value(QStringLiteral("price_type")).isEmpty())
        row.SetValue(QStringLiteral("price_type"), QStringLiteral("ACTU"));
    // The name decides, not the code: a party known by name and INN alone keeps its empty code,
    // while a stored code without a name is replaced.
    if (!originatorCode.isEmpty() && row.Value(QStringLiteral("with_deponent_fullname")).isEmpty())
        row.SetValue(QStringLiteral("with_deponent_code"), originatorCode);
    if (!recipientCode.isEmpty() && row.Value(QStringLiteral("dep_deponent_fullname")).isEmpty())
        row.SetValue(QStringLiteral("dep_deponent_code"), recipientCode);
}

// --- the requisites ---

QString RequisitesSectionPrefix(bool laterForm, TBankPropType type, TRoleType role)
{
    // Ruble blocks start at 7. The later form has five roles, 7 to 11, so its currency blocks
    // start at 12; the earlier form has three, 7 to 9, so they start at 10. The buyer's currency
    // block is thus 14 or 12.
    int first = 0;
    if (type == bptRuble)
        first = 7;
    else if (type == bptCurrency)
        first = laterForm ? 12 : 10;
    else
        return QString();
    // Stays -1 for a role that has no block in this form, which gives an empty prefix.
    int offset = -1;
    switch (role) {
    case rtClearing: offset = 0; break;
    case rtSeller: offset = 1; break;
    case rtBuyer: offset = 2; break;
    case rtSellerRepresent: offset = laterForm ? 3 : -1; break;
    case rtBuyerRepresent: offset = laterForm ? 4 : -1; break;
    default: break;
    }
    return offset < 0 ? QString() : QString::number(first + offset);
}

QString BankPropsText(TBankPropType type, const QString& prefix, const QString& caption, const QString& code,
                      const std::function<QString(const QString&)>& column)
{
    if (code.isEmpty())
        return QStringLiteral("Реквизиты не указаны");
    QString text;
    const auto add = [&](const TRequisitesPiece& piece) {
        QString part = prefix + QString::fromUtf8(piece.pattern);
        // The caption goes in before the values, so a "%c" inside a value is left as it is.
        if (piece.withCaption)
            part.replace(QStringLiteral("%c"), caption);
        // Each value goes in as it stands: a "%" in it is never read as a place.
        qsizetype from = 0;
        for (const char* name : piece.columns) {
            if (!name)
                break;
            const qsizetype at = part.indexOf(QStringLiteral("%s"), from);
            const QString value = column(QString::fromLatin1(name));
            part.replace(at, 2, value);
            // Searching on from the end of the inserted value puts "B" after "A%s" as "A%sB"
            // instead of inside it.
            from = at + value.size();
        }
        text += part;
    };
    // Any type other than bptCurrency gets the ruble layout.
    if (type == bptCurrency)
        for (const TRequisitesPiece& piece : kCurrencyPieces)
            add(piece);
    else
        for (const TRequisitesPiece& piece : kRublePieces)
            add(piece);
    return text;
}

TAgreementStatus DirectoryStateText(bool codeEmpty, bool equalsDirectory, const QString& personCode,
                                    const QString& inn)
{
    // Without a code there is no directory entry to differ from, so the comparison is ignored and
    // the label names the client.
    if (!codeEmpty && !equalsDirectory)
        return {QStringLiteral("Реквизиты не совпадают со справочником "), true};
    return {QStringLiteral("Реквизиты по ") +
                (inn.isEmpty() ? QStringLiteral("коду ") + personCode : QStringLiteral("клиенту ") + inn),
            false};
}

QString SaveRequisitesPrompt(bool entryExists, const QString& code)
{
    const QString ask = QStringLiteral("Введите код для сохранения реквизитов");
    return entryExists ? QStringLiteral("В справочнике уже есть реквизиты под кодом '%1'\r").arg(code) + ask : ask;
}

TRequisitesParty RequisitesParty(const IAgreementRow& row, const QString& stem)
{
    const QString account = row.Value(Col(stem, "_represent"));
    const QString accountInn = row.Value(Col(stem, "_repr_inn"));
    // Code and INN are taken as a pair: an account holder known by INN alone is returned with an
    // empty code, never mixed with the party's code.
    if (!account.isEmpty() || !accountInn.isEmpty())
        return {account, accountInn};
    return {row.Value(Col(stem, "_deponent_code")), row.Value(Col(stem, "_inn"))};
}
