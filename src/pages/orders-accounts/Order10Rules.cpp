/*
 * Decides, from plain strings and flags, which depositor dictionary applies, which final-party
 * columns are required or disabled, and how an identifier, an account and a section limit each
 * other. Nothing here touches a control or the database: callers pass in texts and get back column
 * names, flags or messages to apply. The final-party functions share the field order set in
 * FinalPartyFields.
 */
#include "pages/orders-accounts/Order10Rules.h"

TOrder10DepositorSource Order10DepositorSource(const QString& receiver)
{
    // Only an exact match picks the q_contrag view; any other receiver, an empty one included,
    // gets q_clients with the initiator's defaults.
    if (receiver == kDepositoryReceiver)
        return {QStringLiteral("q_contrag"), QStringLiteral("Код депонента (Доверители)"), false};
    return {QStringLiteral("q_clients"), QStringLiteral("Код депонента (Клиенты и инвесторы)"), true};
}

bool IsForeignDepositorySection(const QString& sectionCode)
{
    // The comparison is case-sensitive: "DR01" matches, "dr01" and an empty code do not.
    return sectionCode.startsWith(QLatin1String("DR"));
}

const std::vector<TFinalPartyField>& FinalPartyFields()
{
    // Built once, on the first call. The order is a contract: ExcludedFinalPartyColumns walks the
    // list in threes and matches texts to it by position, so a field added or moved alone would
    // shift the blocks after it.
    static const std::vector<TFinalPartyField> fields{
        {QStringLiteral("decu_acc"), QStringLiteral("Номер счета депозитария конечного отправителя")},
        {QStringLiteral("decu_bic"), QStringLiteral("BIC депозитария конечного отправителя")},
        {QStringLiteral("decu_name"), QStringLiteral("Наименование депозитария конечного отправителя")},
        {QStringLiteral("sell_acc"), QStringLiteral("Номер счета конечного отправителя")},
        {QStringLiteral("sell_bic"), QStringLiteral("BIC конечного отправителя")},
        {QStringLiteral("sell_name"), QStringLiteral("Наименование конечного отправителя")},
        {QStringLiteral("recu_acc"), QStringLiteral("Номер счета депозитария конечного получателя")},
        {QStringLiteral("recu_bic"), QStringLiteral("BIC депозитария конечного получателя")},
        {QStringLiteral("recu_name"), QStringLiteral("Наименование депозитария конечного получателя")},
        {QStringLiteral("buyr_acc"), QStringLiteral("Номер счета конечного получателя")},
        {QStringLiteral("buyr_bic"), QStringLiteral("BIC конечного получателя")},
        {QStringLiteral("buyr_name"), QStringLiteral("Наименование конечного получателя")},
    };
    return fields;
}

QStringList RequiredFinalPartyColumns(const QString& sourceSection, const QString& targetSection)
{
    QStringList columns;
    // The target is tested first, so a transfer between two "DR" sections requires all the
    // columns, not just buyr_name.
    if (IsForeignDepositorySection(targetSection)) {
        for (const TFinalPartyField& field : FinalPartyFields())
            columns << field.column;
    } else if (IsForeignDepositorySection(sourceSection)) {
        columns << QStringLiteral("buyr_name");
    }
    return columns;
}

QStringList ExcludedFinalPartyColumns(const QStringList& texts)
{
    const std::vector<TFinalPartyField>& fields = FinalPartyFields();
    QStringList columns;
    // Each block is account, BIC, name.
    for (size_t block = 0; block + 2 < fields.size(); block += 3) {
        // For the second block (block = 3) these are 4 and 5, sell_bic and sell_name. With text 4
        // filled and text 5 empty the result gets sell_name. QStringList::value gives an empty
        // string past the end, so a short list reads as empty fields.
        const qsizetype bic = qsizetype(block + 1);
        const qsizetype name = qsizetype(block + 2);
        const bool hasBic = !texts.value(bic).isEmpty();
        const bool hasName = !texts.value(name).isEmpty();
        // A row holding both keeps both: disabling either would wipe it
        // unseen, so the user is left to clear the one not wanted.
        if (hasBic && !hasName)
            columns << fields[size_t(name)].column;
        if (hasName && !hasBic)
            columns << fields[size_t(bic)].column;
    }
    return columns;
}

TFinalPartyFaults FinalPartySideFaults(const TFinalPartySide& side)
{
    // A block counts as filled with an account plus either a BIC or a name; an account alone is
    // not enough.
    const auto filled = [](const QString& acc, const QString& bic, const QString& name) {
        return !acc.isEmpty() && (!bic.isEmpty() || !name.isEmpty());
    };
    TFinalPartyFaults faults;
    // Both faults can be set together: with the depository block filled and only the party's
    // account given, the party block is not filled and its BIC and name are missing as well.
    faults.partyBlockMissing =
        filled(side.depoAcc, side.depoBic, side.depoName) && !filled(side.acc, side.bic, side.name);
    faults.bicOrNameMissing = !side.acc.isEmpty() && side.bic.isEmpty() && side.name.isEmpty();
    return faults;
}

QString FinalPartyBlockMessage(const QString& blockName)
{
    return QStringLiteral("Поля подблока \"%1\" должны быть заполнены").arg(blockName);
}

QString FinalPartyBicOrNameMessage(const QString& blockName)
{
    return QStringLiteral("При заполнении поля «Номер счета» в блоке \"%1\" обязательно должно быть заполнено "
                          "либо поле «BIC», либо поле «Наименование»")
        .arg(blockName);
}

TSectionSideRules SectionSideRules(bool accountFilled, bool identifierFilled)
{
    TSectionSideRules rules;
    if (accountFilled && identifierFilled) {
        // Only a stored row holds both (each disables the other's edit):
        // disabling would empty both unseen, so both stay for the user to
        // keep one.
        rules.sectionRequired = true;
        return rules;
    }
    // From here at most one of the two is filled. An account alone gives identifierDisabled and
    // sectionRequired; with neither, only the section is disabled, since it has no account to
    // belong to.
    if (accountFilled) {
        rules.identifierDisabled = true;
        rules.sectionRequired = true;
    } else {
        rules.sectionDisabled = true;
    }
    // An identifier alone has already passed through the else branch above, so this adds
    // accountDisabled and leaves just the identifier open.
    if (identifierFilled) {
        rules.accountDisabled = true;
        rules.sectionDisabled = true;
    }
    return rules;
}

QString SectionSideEmptyMessage()
{
    return QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
}
